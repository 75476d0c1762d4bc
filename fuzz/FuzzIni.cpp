// The INI reader over arbitrary bytes, both bare and into a settings registry
// and a document, the three ways the engine feeds it outside text; and the
// writer over arbitrary values, which must come back as one entry each.
#include "fuzz/KFuzzTarget.h"

#include "config/KIniFile.h"
#include "config/KIniParser.h"
#include "config/KIniWriter.h"
#include "config/KSettings.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

void CheckEntry(const char* section, const char* key, const char* value, void* context)
{
    // The reader's limits are promises to every handler.
    if ((section && strlen(section) > KIniMaxName) || strlen(key) > KIniMaxName || strlen(value) > KIniMaxValue)
        __builtin_trap();
    ++*static_cast<size_t*>(context);
}

struct OnlyEntry {
    size_t Count = 0;
    std::string Section, Key, Value;
};

void RecordEntry(const char* section, const char* key, const char* value, void* context)
{
    auto* only = static_cast<OnlyEntry*>(context);
    ++only->Count;
    only->Section = section ? section : "";
    only->Key = key;
    only->Value = value;
}

std::string Trimmed(std::string text)
{
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && blank(text.front()))
        text.erase(text.begin());
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    return text.substr(0, KIniMaxValue);
}

// Whatever the value, the written document holds exactly the one entry.
void CheckWrittenValue(const char* data, size_t size)
{
    const std::string value(data, std::min(size, KIniMaxValue));
    KIniFile document;
    document.Set(KName("Input"), KName("Controller"), value);
    const std::string text = document.ToText();
    OnlyEntry only;
    ParseIni(text.data(), text.size(), RecordEntry, &only);
    if (only.Count != 1 || only.Section != "Input" || only.Key != "Controller" ||
        only.Value != Trimmed(KIniWriter::CleanValue(value)))
        __builtin_trap();
}

// Stored numbers end inside their ranges, or keep their defaults.
void CheckSettingsRanges(const char* data, size_t size)
{
    KSettings settings;
    int32_t width = 0;
    float speed = 0.0f, rate = 0.0f;
    float colour[4] = {};
    std::string password;
    settings.RegisterInt("Video", "WidthWindowed", &width, 1024, nullptr, KSettingRange::AtLeast(320));
    settings.RegisterFloat("Input", "MouseScalar", &speed, 0.0f, nullptr, KSettingRange::Between(-5, 5));
    settings.RegisterFloat(nullptr, "FixedGameFPS", &rate, 0.0f, nullptr, KSettingRange::OffOrBetween(1, 1000));
    settings.RegisterFloat4("Video", "BackgroundColor", colour, 0, 0, 0, 1, KSettingRange::Between(0, 1));
    settings.RegisterText("Network", "WebServicePassword", &password, "");
    settings.LoadText(data, size);
    bool colourInside = true;
    for (float component : colour)
        colourInside = colourInside && component >= 0.0f && component <= 1.0f;
    if (width < 320 || !(speed >= -5.0f && speed <= 5.0f) || !(rate == 0.0f || (rate >= 1.0f && rate <= 1000.0f)) ||
        !colourInside || password.size() > KIniMaxValue)
        __builtin_trap();
}

} // namespace

KILN_FUZZ_TARGET(Ini)
{
    const char* text = reinterpret_cast<const char*>(data);
    size_t entries = 0;
    ParseIni(text, size, CheckEntry, &entries);
    KIniFile document;
    document.Parse(text, size);
    std::string written = document.ToText();
    KIniFile again;
    again.Parse(written.data(), written.size());
    CheckWrittenValue(text, size);
    CheckSettingsRanges(text, size);
    return 0;
}
