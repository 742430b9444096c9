#ifndef QVTOOLKIT_FORMATS_TEXT_DETAIL_NUMBERS_H
#define QVTOOLKIT_FORMATS_TEXT_DETAIL_NUMBERS_H

#include <cstdint>
#include <string_view>

// The lenient number reading of every text format: leading white space (space, tab, line
// feed, vertical tab, form feed, carriage return, whatever the locale) is skipped, then an
// optional sign and digits (for reals also a decimal point and a decimal exponent); reading
// stops at the first character that does not fit, and text without a number reads as 0.
// Out of range, the standard conversions' rule: integers saturate at the 32-bit limits,
// reals beyond the double range read as infinities (and below it as 0 or a subnormal). The
// words "inf" and "nan" and hexadecimal forms are not numbers.
std::int32_t qv_lenientInteger(std::string_view text);
double qv_lenientReal(std::string_view text);

// Whether the lenient reading takes the whole text as its number: surrounding white space
// aside, nothing before or after the number and at least one digit ("4", " -0.5e3 "; not
// "x", "4x" or ""). For checks that flag a field the reading would quietly take as 0.
bool qv_isWholeInteger(std::string_view text);
bool qv_isWholeReal(std::string_view text);

#endif
