/*
 * Converts text between CP1252 and UTF-8 one character at a time, by way of Unicode code points.
 * One table for bytes 0x80..0x9F serves both directions, and whatever cannot be carried over
 * becomes a question mark instead of an error.
 */
#include "platform/KTextEncoding.h"

#include <cstdint>

namespace {

// Code points of bytes 0x80..0x9F; 0 marks the five bytes CP1252 leaves undefined.
const uint16_t kHighControls[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

uint32_t CodePointOf(uint8_t byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80] ? kHighControls[byte - 0x80] : '?';
    return byte;
}

void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        // Three bytes are enough, as the table's largest code point is 0x2122: 0x20AC becomes E2
        // 82 AC.
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

char ByteOf(uint32_t cp)
{
    // U+0000 returns here and so never matches the table's 0 entries; U+0081 matches nothing and
    // becomes '?'.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return char(cp);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == cp)
            return char(0x80 + i);
    return '?';
}

} // namespace

std::string KPlatform::Cp1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        AppendUtf8(out, CodePointOf(uint8_t(c)));
    return out;
}

std::string KPlatform::Utf8ToCp1252(std::string_view text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        uint8_t lead = uint8_t(text[i]);
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        // The last byte needed is at i + extra; without this test the loop below would read past
        // the end.
        bool truncated = extra > 0 && i + size_t(extra) >= text.size();
        if (extra < 0 || truncated) {
            out += '?';
            ++i;
            continue;
        }
        uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            uint8_t next = uint8_t(text[i + size_t(k)]);
            valid = valid && (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        out += valid ? ByteOf(cp) : '?';
        // After a bad sequence only the lead byte is skipped, so C3 41 gives '?' and then 'A'.
        i += valid ? size_t(extra) + 1 : 1;
    }
    return out;
}
