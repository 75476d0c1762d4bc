/*
 * Walks the text once, cuts it into lines and reports each entry to the handler in the order
 * found. ParseIni finds the line bounds, ReadLine sorts out comments, headers and entries, and a
 * ParserState carries the current section from one line to the next. Names and values are copied
 * into fixed stack buffers, so a handler must copy what it wants to keep.
 */
#include "config/KIniParser.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n' || c == '\0'; }
bool IsTrimmed(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsTrimmed(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsTrimmed(text.back()))
        text.remove_suffix(1);
    return text;
}

// Copies at most limit characters and terminates; buffer holds limit + 1.
void CopyCut(char* buffer, size_t limit, std::string_view text)
{
    size_t count = std::min(limit, text.size());
    memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
}

// HasSection tells an empty header "[]", reported as an empty string, from no header yet, reported
// as null.
struct ParserState {
    char Section[KIniMaxName + 1] = {};
    bool HasSection = false;
};

void ReadSectionHeader(std::string_view line, size_t bracket, ParserState& state)
{
    std::string_view name = line.substr(bracket + 1);
    size_t close = name.find(']');
    if (close != std::string_view::npos)
        name = name.substr(0, close);
    CopyCut(state.Section, KIniMaxName, name);
    state.HasSection = true;
}

void ReadEntry(std::string_view line, const ParserState& state, KIniHandler handler, void* context)
{
    // Only the first separator splits the line: "Time = 10:30" gives key "Time" and value "10:30".
    size_t separator = line.find_first_of(":=");
    if (separator == std::string_view::npos)
        return;
    char key[KIniMaxName + 1];
    char value[KIniMaxValue + 1];
    CopyCut(key, KIniMaxName, Trim(line.substr(0, separator)));
    CopyCut(value, KIniMaxValue, Trim(line.substr(separator + 1)));
    handler(state.HasSection ? state.Section : nullptr, key, value, context);
}

void ReadLine(std::string_view line, ParserState& state, KIniHandler handler, void* context)
{
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return;
    if (line[first] == ';')
        return;
    if (line[first] == '[')
        ReadSectionHeader(line, first, state);
    // A header line gets here too: "[A:B]" first sets section "A:B", then reports key "[A" with
    // value "B]" in it.
    ReadEntry(line, state, handler, context);
}

} // namespace

void ParseIni(const char* text, size_t length, KIniHandler handler, void* context)
{
    if (!text || !handler)
        return;
    ParserState state;
    size_t position = 0;
    if (length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0)
        position = 3;
    while (position < length && text[position] != '\0') {
        size_t end = position;
        while (end < length && !IsLineEnd(text[end]))
            ++end;
        size_t kept = std::min(end - position, KIniMaxLine);
        ReadLine(std::string_view(text + position, kept), state, handler, context);
        position = end;
        while (position < length && (text[position] == '\r' || text[position] == '\n'))
            ++position;
    }
}
