#pragma once
// Markup of string-table texts turned into the bytes fonts draw.
//
// A glyph tag "<img>set:glyph<img>" becomes a 9-byte escape: byte 127, then the
// name ids of the set and the glyph (4 bytes each, in memory order). "\n" written
// as two characters becomes a line feed.
#include <string>

constexpr unsigned char KGlyphEscape = 127;
constexpr size_t KGlyphEscapeSize = 9;

std::string ExpandGlyphTags(const std::string& text);
std::string ExpandLineBreaks(const std::string& text);
