#pragma once
// INI text as the reader hands it on: one "section|key|value" a line read,
// "<global>" for entries before the first section.
#include "config/KIniParser.h"

#include <string>
#include <vector>

inline std::vector<std::string> IniEntries(const std::string& text)
{
    std::vector<std::string> entries;
    ParseIni(
        text.data(), text.size(),
        [](const char* section, const char* key, const char* value, void* context) {
            auto* out = static_cast<std::vector<std::string>*>(context);
            out->push_back(std::string(section ? section : "<global>") + "|" + key + "|" + value);
        },
        &entries);
    return entries;
}
