/*
 * Compares text without regard to ASCII case, formats printf-style into a caller's buffer or a
 * string, and converts between numbers and text. The variadic functions only wrap their va_list
 * forms, which do the work. Both parsers skip blanks, read the number at the front and ignore what
 * follows, so "12px" gives 12.
 */
#include "base/KText.h"

#include <charconv>
#include <climits>
#include <limits>
#include <cstdio>
#include <vector>

bool KEqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (KAsciiLower(a[i]) != KAsciiLower(b[i]))
            return false;
    return true;
}

bool KFormatV(char* buffer, size_t size, const char* format, va_list args)
{
    if (size == 0)
        return false;
    int needed = vsnprintf(buffer, size, format, args);
    // vsnprintf returns the full text's length without the terminator, so a length equal to size
    // is already a cut: 8 characters do not fit in 8 bytes.
    return needed >= 0 && size_t(needed) < size;
}

bool KFormat(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool fits = KFormatV(buffer, size, format, args);
    va_end(args);
    return fits;
}

std::string KFormatStringV(const char* format, va_list args)
{
    // The list is read twice (measure, then write), so the first pass needs its own copy.
    va_list measure;
    va_copy(measure, args);
    int needed = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A format error and an empty result both end up as an empty string.
    if (needed <= 0)
        return std::string();
    std::string text(size_t(needed), '\0');
    // The extra byte is the string's own terminator, which vsnprintf overwrites with the same
    // zero.
    vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

std::string KFormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = KFormatStringV(format, args);
    va_end(args);
    return text;
}

namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Skips leading blanks and returns the sign-and-number part the C conversions would read.
std::string_view SkipBlanks(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return text.substr(i);
}

} // namespace

int32_t KParseLeadingInt(std::string_view text)
{
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        // The cap is one above INT_MAX so that "-2147483648" comes through exactly; without a
        // minus sign it is cut to INT_MAX below.
        if (value > int64_t(INT_MAX) + 1)
            value = int64_t(INT_MAX) + 1; // keep saturating without overflowing
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int32_t(value);
}

float KParseLeadingFloat(std::string_view text)
{
    text = SkipBlanks(text);
    // from_chars takes no leading '+'; it is still a valid sign for the reader.
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    double value = 0.0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small flushes to zero, too large saturates, as the C reader does.
        std::string_view number(text.data(), size_t(result.ptr - text.data()));
        // Overflow and underflow share one error code, so the exponent's sign tells them apart:
        // "1e-999" gives 0 and "-1e999" gives minus infinity.
        bool tiny = number.find("e-") != std::string_view::npos || number.find("E-") != std::string_view::npos;
        bool negative = !text.empty() && text[0] == '-';
        if (tiny)
            return negative ? -0.0f : 0.0f;
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    return result.ec == std::errc() ? float(value) : 0.0f;
}

std::string KFloatText(float value)
{
    // The longest finite float takes 47 characters: a sign, 39 digits, the point and 6 decimals.
    // to_chars writes no terminator, hence the explicit end below.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), double(value), std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}
