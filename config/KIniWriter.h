#pragma once
// KIniWriter: builds INI text that reads back as it was meant.
//
// Every INI file the engine writes goes through here, so no caller has to
// remember what the reader makes of a stray byte. A CR, LF or NUL inside a
// value would end its line (or the whole text) and let whatever follows be
// read as a new section or entry: a controller's name could rewrite the
// video settings. So every control character (0x00-0x1F and DEL) is taken
// out of sections, keys and values; a tab becomes a space, keeping the words
// it separated apart. A key also loses ':' and '=' (the first of them ends the
// key on reading) and a section name loses ']' (it ends the name).
//
// Headers are "[Name]" with an empty line before every section but the first
// written; entries are "Key: Value"; lines end in CR LF.
#include <string>
#include <string_view>

class KIniWriter {
public:
    void Section(std::string_view name);
    void Entry(std::string_view key, std::string_view value);

    const std::string& Text() const { return Output; }
    std::string Take() { return std::move(Output); }

    // The text as written: control characters out, tabs as spaces.
    static std::string CleanValue(std::string_view text);
    static std::string CleanKey(std::string_view text);
    static std::string CleanSection(std::string_view text);

private:
    std::string Output;
    bool AnyWritten = false;
};
