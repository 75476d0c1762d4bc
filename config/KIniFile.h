#pragma once
// KIniFile: an untyped INI document, section -> key -> text, keyed by name
// handles and ordered by handle value. The global section is the empty name.
#include "content/KNameTable.h"

#include <map>
#include <string>

class KIniFile {
public:
    // Empties the document, then reads the file: from the disk, or through the
    // stream manager (folders and packages) when fromDisk is false. False when
    // the file cannot be found or opened; an empty file leaves the document empty.
    bool Read(const char* path, bool fromDisk);
    // Empties the document, then parses the text.
    void Parse(const char* text, size_t length);

    bool Get(KNameId section, KNameId key, std::string& text) const;
    // The value, or "" when absent.
    std::string GetOr(KNameId section, KNameId key, const char* fallback = "") const;
    void Set(KNameId section, KNameId key, const std::string& text);
    void Clear() { Sections.clear(); }
    bool IsEmpty() const { return Sections.empty(); }

    // The whole document as INI text with CRLF line ends (KIniWriter: no
    // control character of a value can start a line of its own); the global
    // section comes first, without a header, so it reads back as global.
    std::string ToText() const;
    // Replaces the file atomically; ownerOnly for documents that may hold
    // what only the player should read.
    bool Write(const char* path, bool ownerOnly = false) const;

private:
    std::map<KNameId, std::map<KNameId, std::string>> Sections;
};
