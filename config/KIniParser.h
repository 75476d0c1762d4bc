#pragma once
// INI text: the line format of Config.ini, Version.ini, the string tables and
// the matchmaking document.
//
// A line ends at CR, LF or NUL; a NUL ends the whole text. A line's first
// character that is not a space or tab decides what it is: ';' a comment, '['
// a section header (name up to the first ']' or the line's end, not trimmed),
// anything else an entry when it holds ':' or '=' (key before the first of
// them, value after it, both trimmed of spaces and 0x09..0x0D). A header line
// is also tested as an entry. Entries before any header belong to the global
// section, reported as a null section.
//
// A UTF-8 byte order mark at the very start (some editors save one) is not
// text: it is skipped, or it would become part of the first key.
//
// Limits: 319 characters a line, 63 a section name or key, 255 a value. Longer
// text is cut at the limit (the rest of the line skipped), never written past a
// buffer: the same reader parses text that arrives over the network.
#include <cstddef>
#include <cstdint>

constexpr size_t KIniMaxLine = 319;
constexpr size_t KIniMaxName = 63;
constexpr size_t KIniMaxValue = 255;
// The largest INI file read at all: the biggest string table is a few hundred
// kilobytes, and a larger file is a mistake or an attack, not text to parse.
constexpr uint64_t KIniMaxFileBytes = uint64_t(4) << 20;

// Strings are valid only during the call; section is null for the global section.
using KIniHandler = void (*)(const char* section, const char* key, const char* value, void* context);

void ParseIni(const char* text, size_t length, KIniHandler handler, void* context);
