#pragma once
// Small text helpers the whole engine shares.
//
// Case folding is ASCII-only on purpose: names, keys and commands are compared
// the same way on every machine, whatever the user's locale says about other
// letters. Bounded formatting reports a cut instead of hiding it, so callers can
// refuse a path or key that would not fit rather than use a truncated one.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline char KAsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
bool KEqualsNoCase(std::string_view a, std::string_view b);

// printf into buffer[size]; false when the text did not fit (the buffer then
// holds the cut text, zero-terminated) or the format failed.
bool KFormat(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
bool KFormatV(char* buffer, size_t size, const char* format, va_list args);
std::string KFormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string KFormatStringV(const char* format, va_list args);

// Leading-number conversions of the settings and INI values: optional blanks,
// an optional sign, then as many digits as there are. Integers saturate at the
// 32-bit limits instead of wrapping; no digits gives 0. Independent of locale.
int32_t KParseLeadingInt(std::string_view text);
float KParseLeadingFloat(std::string_view text);

// Decimal text of a float with six decimals ("%f"), always with a point.
std::string KFloatText(float value);
