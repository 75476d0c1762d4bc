/*
 * Turns each three input bytes into four characters, padding a short last group with '='.
 */
#include "base/KBase64.h"

#include <cstdint>

std::string KBase64Encode(std::string_view bytes)
{
    static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Rounds up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        size_t count = bytes.size() - i < 3 ? bytes.size() - i : 3;
        // Without the uint8_t cast a negative char would sign-extend across the group.
        uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
        if (count > 1)
            group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (count > 2)
            group |= uint32_t(uint8_t(bytes[i + 2]));
        text += Alphabet[(group >> 18) & 63];
        text += Alphabet[(group >> 12) & 63];
        text += count > 1 ? Alphabet[(group >> 6) & 63] : '=';
        text += count > 2 ? Alphabet[group & 63] : '=';
    }
    return text;
}
