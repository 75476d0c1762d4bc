/*
 * Assembles INI text in one growing string, passing every name, key and value through Clean so
 * that none can break the line structure.
 */
#include "config/KIniWriter.h"

namespace {

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// The tab test must come before IsControl, which would drop it: "a<tab>b" becomes "a b".
std::string Clean(std::string_view text, std::string_view alsoDropped)
{
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (c == '\t')
            clean += ' ';
        else if (!IsControl(c) && alsoDropped.find(c) == std::string_view::npos)
            clean += c;
    }
    return clean;
}

} // namespace

std::string KIniWriter::CleanValue(std::string_view text) { return Clean(text, {}); }

// "a:b=c" is written as "abc".
std::string KIniWriter::CleanKey(std::string_view text) { return Clean(text, ":="); }

std::string KIniWriter::CleanSection(std::string_view text) { return Clean(text, "]"); }

void KIniWriter::Section(std::string_view name)
{
    // Entry sets AnyWritten too, so a first header that follows global entries still gets its
    // empty line.
    if (AnyWritten)
        Output += "\r\n";
    Output += '[';
    Output += CleanSection(name);
    Output += "]\r\n";
    AnyWritten = true;
}

void KIniWriter::Entry(std::string_view key, std::string_view value)
{
    Output += CleanKey(key);
    Output += ": ";
    Output += CleanValue(value);
    Output += "\r\n";
    AnyWritten = true;
}
