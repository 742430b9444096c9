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

#endif
