#include "platform/engine/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tt {
namespace {

// A decimal with `digits` significant digits (no leading or trailing zeros) worth
// digits x 10^exponent.
struct Decimal {
    char digits[24] = {};
    int length = 0;
    int exponent = 0;
};

template <class T>
T ReadBack(const char* text) {
    if constexpr (sizeof(T) == sizeof(float)) return std::strtof(text, nullptr);
    else return std::strtod(text, nullptr);
}

// The decimal of `mantissa` (as text of `length` digits) x 10^exponent, for a read-back test.
template <class T>
bool RoundTrips(T value, uint64_t mantissa, int exponent) {
    char text[48];
    std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(mantissa), exponent);
    return ReadBack<T>(text) == value;
}

uint64_t Pow10(int n) {
    uint64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

Decimal FromMantissa(uint64_t mantissa, int exponent) {
    while (mantissa % 10 == 0 && mantissa != 0) {  // the shortest text keeps no trailing zeros
        mantissa /= 10;
        ++exponent;
    }
    Decimal d;
    d.length = std::snprintf(d.digits, sizeof d.digits, "%llu", static_cast<unsigned long long>(mantissa));
    d.exponent = exponent;
    return d;
}

// The fewest significant digits that read back to `value` (positive and finite). At each length
// the correctly rounded decimal is tried first; where the value sits on a power of two its
// rounding interval is lopsided, so the decimal one step away on the other side is tried too.
template <class T>
Decimal Shortest(T value, int maxDigits) {
    for (int p = 1; p <= maxDigits; ++p) {
        char text[48];
        std::snprintf(text, sizeof text, "%.*e", p - 1, static_cast<double>(value));
        const char* e = std::strchr(text, 'e');
        uint64_t mantissa = 0;
        for (const char* c = text; c < e; ++c)
            if (*c >= '0' && *c <= '9') mantissa = mantissa * 10 + static_cast<uint64_t>(*c - '0');
        const int exponent = std::atoi(e + 1) - (p - 1);
        if (RoundTrips(value, mantissa, exponent)) return FromMantissa(mantissa, exponent);
        const bool above = ReadBack<T>(text) > value;
        const uint64_t other = above ? mantissa - 1 : mantissa + 1;
        if (other >= Pow10(p - 1) && other < Pow10(p) && RoundTrips(value, other, exponent))
            return FromMantissa(other, exponent);
    }
    char text[48];  // not reached: maxDigits always read back
    std::snprintf(text, sizeof text, "%.*e", maxDigits - 1, static_cast<double>(value));
    return FromMantissa(static_cast<uint64_t>(std::strtoull(text, nullptr, 10)), 0);
}

// Plain notation of a whole number prints its exact value, not the shortest digits padded with
// zeros (8796092497920, not 8796092500000, for the float 0x54ffffff): the same length, and the
// library's choice.
void AppendFixed(std::string& out, const Decimal& d, double value) {
    const int point = d.length + d.exponent;  // digits before the decimal point
    if (d.exponent > 0) {
        char text[48];
        out.append(text, static_cast<size_t>(std::snprintf(text, sizeof text, "%.0f", value)));
    } else if (d.exponent == 0) {
        out.append(d.digits, static_cast<size_t>(d.length));
    } else if (point > 0) {
        out.append(d.digits, static_cast<size_t>(point));
        out += '.';
        out.append(d.digits + point, static_cast<size_t>(d.length - point));
    } else {
        out += "0.";
        out.append(static_cast<size_t>(-point), '0');
        out.append(d.digits, static_cast<size_t>(d.length));
    }
}

void AppendScientific(std::string& out, const Decimal& d) {
    out += d.digits[0];
    if (d.length > 1) {
        out += '.';
        out.append(d.digits + 1, static_cast<size_t>(d.length - 1));
    }
    const int e = d.exponent + d.length - 1;
    char text[16];
    std::snprintf(text, sizeof text, "e%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
    out += text;
}

// Plain notation unless exponent notation is strictly shorter. With a two-digit exponent that
// is: one digit, plain for exponents -3..4; more digits, plain for -(digits + 3)..5.
void AppendDecimal(std::string& out, const Decimal& d, double value) {
    const int lower = d.length == 1 ? -3 : -(d.length + 3);
    const int upper = d.length == 1 ? 4 : 5;
    if (d.exponent >= lower && d.exponent <= upper) AppendFixed(out, d, value);
    else AppendScientific(out, d);
}

template <class T>
void AppendAny(std::string& out, T value, int maxDigits) {
    if (std::signbit(value)) out += '-';
    if (std::isnan(value)) {
        out += "nan";
    } else if (std::isinf(value)) {
        out += "inf";
    } else if (value == 0) {
        out += '0';
    } else {
        const T magnitude = std::fabs(value);
        AppendDecimal(out, Shortest(magnitude, maxDigits), static_cast<double>(magnitude));
    }
}

bool StartsWithNoCase(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if ((text[i] | 0x20) != word[i]) return false;
    return true;
}

// The longest prefix std::from_chars accepts as a general-format number; 0 when there is none.
size_t NumberLength(std::string_view t) {
    size_t i = t.size() > 0 && t[0] == '-' ? 1 : 0;
    const std::string_view rest = t.substr(i);
    if (StartsWithNoCase(rest, "infinity")) return i + 8;
    if (StartsWithNoCase(rest, "inf") || StartsWithNoCase(rest, "nan")) return i + 3;
    const size_t start = i;
    size_t digits = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) ++digits;
    if (i < t.size() && t[i] == '.')
        for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) ++digits;
    if (digits == 0) return 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        const size_t expStart = j;
        while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
        if (j > expStart) i = j;
    }
    return i > start ? i : 0;
}

}  // namespace

void AppendShortest(std::string& out, double value) { AppendAny(out, value, 17); }
void AppendShortest(std::string& out, float value) { AppendAny(out, value, 9); }

std::string ShortestText(double value) {
    std::string out;
    AppendShortest(out, value);
    return out;
}

std::string ShortestText(float value) {
    std::string out;
    AppendShortest(out, value);
    return out;
}

bool ParseDouble(std::string_view text, double& out) {
    if (text.empty() || NumberLength(text) != text.size()) return false;
    const std::string copy(text);  // strtod needs the end of the text marked
    errno = 0;
    const double value = std::strtod(copy.c_str(), nullptr);
    if (errno == ERANGE && (std::isinf(value) || value == 0)) return false;
    out = value;
    return true;
}

}  // namespace tt
