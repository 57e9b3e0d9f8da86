#pragma once
// Number text for logs, saves and the command line. The shortest text of a float or double that
// reads back to the same value, chosen and laid out exactly as std::to_chars(first, last, value)
// does (plain or exponent notation, whichever is shorter, plain on a tie), so the text is
// byte-identical on every build, including those whose standard library lacks floating-point
// to_chars. Saves and logs written by one build read the same in another.
#include <string>
#include <string_view>

namespace tt {

// Appends the shortest round-trip text of `value` ("0.85", "1e+20", "-0", "inf", "nan").
void AppendShortest(std::string& out, double value);
void AppendShortest(std::string& out, float value);

std::string ShortestText(double value);
std::string ShortestText(float value);

// Reads a whole text as std::from_chars reads a double in general format: an optional '-', digits
// with an optional point and exponent, or inf / infinity / nan; no blanks, no '+', no hex. False
// (and `out` untouched) when anything is left over or the value is out of a double's range.
bool ParseDouble(std::string_view text, double& out);

}  // namespace tt
