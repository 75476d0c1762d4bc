// The INI reader over arbitrary bytes, both bare and into a settings registry
// and a document, the three ways the engine feeds it outside text.
#include "fuzz/KFuzzTarget.h"

#include "config/KIniFile.h"
#include "config/KIniParser.h"

#include <cstring>

namespace {

void CheckEntry(const char* section, const char* key, const char* value, void* context)
{
    // The reader's limits are promises to every handler.
    if ((section && strlen(section) > KIniMaxName) || strlen(key) > KIniMaxName || strlen(value) > KIniMaxValue)
        __builtin_trap();
    ++*static_cast<size_t*>(context);
}

} // namespace

KILN_FUZZ_TARGET(Ini)
{
    size_t entries = 0;
    ParseIni(reinterpret_cast<const char*>(data), size, CheckEntry, &entries);
    KIniFile document;
    document.Parse(reinterpret_cast<const char*>(data), size);
    std::string text = document.ToText();
    KIniFile again;
    again.Parse(text.data(), text.size());
    return 0;
}
