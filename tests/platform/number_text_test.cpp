#include "platform/engine/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace tt {
namespace {

// The texts saves and logs hold today, so every build must write them byte for byte.
TEST(NumberTextTest, WritesTheShortestTextTheFilesHold) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0, "1"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {1797983999.0, "1797983999"},  // a save's wall-clock second
        {1797983999.25, "1797983999.25"},
        {0.30000000000000004, "0.30000000000000004"},
        {1e-3, "0.001"},  // plain on a tie with 1e-03
        {1e-4, "1e-04"},
        {1e4, "10000"},  // plain on a tie with 1e+04
        {1e5, "1e+05"},
        {123456.0, "123456"},
        {1234567.0, "1234567"},
        {1.5e22, "1.5e+22"},
        {5e-324, "5e-324"},  // the smallest subnormal
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {9007199254740993.0, "9007199254740992"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShortestText(c.value), c.text) << c.text;
}

TEST(NumberTextTest, WritesFloatsAsTheirOwnShortestText) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.85f, "0.85"},  // not the double nearest the float (0.8500000238418579)
        {1.0f / 3.0f, "0.33333334"},
        {100.0f, "100"},
        {60.0f, "60"},
        {0.6666667f, "0.6666667"},
        {3.4028235e38f, "3.4028235e+38"},
        {1e-45f, "1e-45"},
        {-0.0f, "-0"},
        {16777216.0f, "16777216"},
        {2e7f, "2e+07"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShortestText(c.value), c.text) << c.text;
}

#if defined(__cpp_lib_to_chars)
// Where the standard library has floating-point to_chars, ours must agree with it everywhere:
// random bit patterns cover every exponent, and the values next to powers of two (whose rounding
// interval is lopsided) and to powers of ten are checked on purpose.
template <class T, class Bits>
void ExpectSameAsLibrary(T value) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    ASSERT_EQ(ec, std::errc());
    Bits bits;
    std::memcpy(&bits, &value, sizeof bits);
    ASSERT_EQ(ShortestText(value), std::string(buf, end)) << "bits " << std::hex << bits;
}

TEST(NumberTextTest, AgreesWithTheLibraryOnDoubles) {
    std::mt19937_64 rng(20261222);
    for (int i = 0; i < 40000; ++i) {
        const uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v)) ExpectSameAsLibrary<double, uint64_t>(v);
    }
    for (int e = -1074; e <= 1023; ++e) {
        const double p = std::ldexp(1.0, e);
        for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY)})
            ExpectSameAsLibrary<double, uint64_t>(v);
    }
    for (int e = -323; e <= 308; ++e) {
        const double p = std::pow(10.0, e);
        for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY)})
            ExpectSameAsLibrary<double, uint64_t>(v);
    }
    for (int i = 0; i < 20000; ++i) ExpectSameAsLibrary<double, uint64_t>(i / 100.0);
}

TEST(NumberTextTest, AgreesWithTheLibraryOnFloats) {
    std::mt19937 rng(20261222);
    for (int i = 0; i < 40000; ++i) {
        const uint32_t bits = rng();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v)) ExpectSameAsLibrary<float, uint32_t>(v);
    }
    for (int e = -149; e <= 127; ++e) {
        const float p = std::ldexp(1.0f, e);
        for (float v : {p, std::nextafter(p, 0.0f), std::nextafter(p, INFINITY)})
            ExpectSameAsLibrary<float, uint32_t>(v);
    }
    for (int i = 0; i < 20000; ++i) ExpectSameAsLibrary<float, uint32_t>(static_cast<float>(i) / 100.0f);
}
#endif

// The command line reads numbers as from_chars does: a whole text or nothing.
TEST(NumberTextTest, ReadsWholeNumbersOnly) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"30", true, 30},    {"24.3", true, 24.3}, {"-1.5", true, -1.5}, {"1e3", true, 1000}, {"2.5E-1", true, 0.25},
        {".5", true, 0.5},   {"5.", true, 5},      {"0", true, 0},       {"", false, 0},      {" 1", false, 0},
        {"1 ", false, 0},    {"+1", false, 0},     {"0x10", false, 0},   {"1e", false, 0},    {"abc", false, 0},
        {"1.2.3", false, 0}, {"-", false, 0},      {".", false, 0},      {"1e999", false, 0}, {"--1", false, 0},
    };
    for (const Case& c : cases) {
        double out = -7;
        EXPECT_EQ(ParseDouble(c.text, out), c.ok) << '"' << c.text << '"';
        const double expected = c.ok ? c.value : -7;  // a refused text leaves the value alone
        EXPECT_EQ(out, expected) << c.text;
#if defined(__cpp_lib_to_chars)
        double lib = 0;
        const std::string_view t(c.text);
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), lib);
        EXPECT_EQ(ec == std::errc() && end == t.data() + t.size(), c.ok) << "the library differs on " << c.text;
#endif
    }
    double inf = 0;
    EXPECT_TRUE(ParseDouble("inf", inf));
    EXPECT_TRUE(std::isinf(inf));
}

}  // namespace
}  // namespace tt
