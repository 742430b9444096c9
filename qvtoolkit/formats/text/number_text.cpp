/*
 * Appends numbers to the caller's string as decimal text through std::to_chars, which ignores the
 * locale. The public functions share one helper, and text already in the string is kept. The
 * three-value forms call the one-value forms in order and put a single space between values, with
 * none before or after.
 */
#include "qvtoolkit/formats/text/detail/number_text.h"

#include <charconv>

namespace {

// Room for the longest fixed form of a double: 309 integer digits, sign, point, decimals.
constexpr int kMaxDecimals = 17;
constexpr std::size_t kBufferSize = 400;

template <typename... Format>
void appendChars(std::string& out, Format... format)
{
    char buffer[kBufferSize];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, format...);
    if (result.ec == std::errc()) out.append(buffer, result.ptr);
}

}  // namespace

void qv_appendFixed(std::string& out, double value, int decimals)
{
    // Clamping to 0..17 bounds the longest result at 1 + 309 + 1 + 17 = 328 characters, which fits
    // the 400-character buffer.
    if (decimals < 0) decimals = 0;
    if (decimals > kMaxDecimals) decimals = kMaxDecimals;
    appendChars(out, value, std::chars_format::fixed, decimals);
}

void qv_appendExponent3(std::string& out, double x, double y, double z)
{
    qv_appendExponent(out, x);
    out += ' ';
    qv_appendExponent(out, y);
    out += ' ';
    qv_appendExponent(out, z);
}

void qv_appendFixed3(std::string& out, double x, double y, double z, int decimals)
{
    qv_appendFixed(out, x, decimals);
    out += ' ';
    qv_appendFixed(out, y, decimals);
    out += ' ';
    qv_appendFixed(out, z, decimals);
}

void qv_appendExponent(std::string& out, double value)
{
    appendChars(out, value, std::chars_format::scientific, 6);
}

void qv_appendInteger(std::string& out, long long value) { appendChars(out, value); }
