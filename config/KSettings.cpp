#include "config/KSettings.h"

#include "config/KIniParser.h"
#include "console/KConsole.h"
#include "base/KText.h"
#include "platform/KPlatformAtomicFile.h"
#include "platform/KPlatformFiles.h"

#include <charconv>
#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool ParseBool(const char* text)
{
    static const char* const yes[] = {"true", "t", "yes", "y", "on"};
    static const char* const no[] = {"false", "f", "no", "n", "off"};
    for (const char* word : yes)
        if (KEqualsNoCase(text, word))
            return true;
    for (const char* word : no)
        if (KEqualsNoCase(text, word))
            return false;
    return KParseLeadingInt(text) != 0;
}

// Reads "%f,%f,%f,%f" the way the C scanner does: a number may follow blanks,
// each comma must follow its number at once, and missing components stay 0.
void ParseFloat4(const char* text, float* out)
{
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    const char* end = text + strlen(text);
    const char* at = text;
    for (int i = 0; i < 4; ++i) {
        while (at < end && IsBlank(*at))
            ++at;
        if (at < end && *at == '+')
            ++at;
        double value = 0.0;
        auto result = std::from_chars(at, end, value);
        if (result.ec != std::errc())
            return;
        out[i] = float(value);
        at = result.ptr;
        if (i < 3) {
            if (at >= end || *at != ',')
                return;
            ++at;
        }
    }
}

void LoadEntry(const char* section, const char* key, const char* value, void* context)
{
    auto* settings = static_cast<KSettings*>(context);
    settings->SetVariable(value, section ? KName(section) : KEmptyName(), KName(key));
}

} // namespace

KSettings& KSettings::Instance()
{
    static KSettings settings;
    return settings;
}

KSettings::Section* KSettings::FindSection(KNameId name)
{
    for (Section& section : Sections)
        if (section.Name == name)
            return &section;
    return nullptr;
}

const KSettings::Section* KSettings::FindSection(KNameId name) const
{
    return const_cast<KSettings*>(this)->FindSection(name);
}

KSettings::Variable& KSettings::Append(const char* section, const char* key, KSettingType type, void* target,
                                       KSettingCallback callback)
{
    const char* sectionText = section ? section : "";
    KNameId sectionName = KName(sectionText);
    Section* owner = FindSection(sectionName);
    if (!owner) {
        Sections.push_back(Section{sectionName, sectionText, sectionName == KEmptyName(), {}});
        owner = &Sections.back();
    }
    Variable variable{};
    variable.Key = KName(key);
    variable.KeyText = key;
    variable.Type = type;
    variable.Target = target;
    variable.Callback = callback;
    owner->Variables.push_back(variable);
    return owner->Variables.back();
}

void KSettings::RegisterInt(const char* section, const char* key, int32_t* target, int32_t value,
                            KSettingCallback callback)
{
    Append(section, key, KSettingType::Int, target, callback).Default.Int = value;
    *target = value;
    if (callback)
        callback();
}

void KSettings::RegisterFloat(const char* section, const char* key, float* target, float value,
                              KSettingCallback callback)
{
    Append(section, key, KSettingType::Float, target, callback).Default.Float = value;
    *target = value;
    if (callback)
        callback();
}

void KSettings::RegisterBool(const char* section, const char* key, bool* target, bool value,
                             KSettingCallback callback)
{
    Append(section, key, KSettingType::Bool, target, callback).Default.Bool = value;
    *target = value;
    if (callback)
        callback();
}

void KSettings::RegisterName(const char* section, const char* key, KNameId* target, KNameId value)
{
    Append(section, key, KSettingType::Name, target, nullptr).Default.Name = value.Value;
    *target = value;
}

void KSettings::RegisterFloat4(const char* section, const char* key, float* target, float x, float y, float z,
                               float w)
{
    Variable& variable = Append(section, key, KSettingType::Float4, target, nullptr);
    const float values[4] = {x, y, z, w};
    memcpy(variable.Default.Float4, values, sizeof(values));
    memcpy(target, values, sizeof(values));
}

void KSettings::Assign(const Variable& variable, const char* text)
{
    switch (variable.Type) {
    case KSettingType::Int: *static_cast<int32_t*>(variable.Target) = KParseLeadingInt(text); break;
    case KSettingType::Float: *static_cast<float*>(variable.Target) = KParseLeadingFloat(text); break;
    case KSettingType::Bool: *static_cast<bool*>(variable.Target) = ParseBool(text); break;
    case KSettingType::Name: *static_cast<KNameId*>(variable.Target) = KName(text); break;
    case KSettingType::Float4: ParseFloat4(text, static_cast<float*>(variable.Target)); break;
    }
}

void KSettings::RestoreDefault(const Variable& variable)
{
    switch (variable.Type) {
    case KSettingType::Int: *static_cast<int32_t*>(variable.Target) = variable.Default.Int; break;
    case KSettingType::Float: *static_cast<float*>(variable.Target) = variable.Default.Float; break;
    case KSettingType::Bool: *static_cast<bool*>(variable.Target) = variable.Default.Bool; break;
    case KSettingType::Name: *static_cast<KNameId*>(variable.Target) = KNameId{variable.Default.Name}; break;
    case KSettingType::Float4: memcpy(variable.Target, variable.Default.Float4, sizeof(float) * 4); break;
    }
}

bool KSettings::SetVariable(const char* text, KNameId section, KNameId key)
{
    if (!text)
        text = "";
    if (KEqualsNoCase(text, "def") || KEqualsNoCase(text, "default"))
        return ResetVariable(section, key);
    Section* owner = FindSection(section);
    if (!owner)
        return false;
    bool matched = false;
    for (const Variable& variable : owner->Variables) {
        if (variable.Key != key)
            continue;
        Assign(variable, text);
        if (variable.Callback)
            variable.Callback();
        matched = true;
    }
    return matched;
}

bool KSettings::ResetVariable(KNameId section, KNameId key)
{
    Section* owner = FindSection(section);
    if (!owner)
        return false;
    bool matched = false;
    for (const Variable& variable : owner->Variables) {
        if (variable.Key != key)
            continue;
        RestoreDefault(variable);
        if (variable.Callback)
            variable.Callback();
        matched = true;
    }
    return matched;
}

std::string KSettings::ValueText(const Variable& variable)
{
    switch (variable.Type) {
    case KSettingType::Int: return std::to_string(*static_cast<const int32_t*>(variable.Target));
    case KSettingType::Float: return KFloatText(*static_cast<const float*>(variable.Target));
    case KSettingType::Bool: return *static_cast<const bool*>(variable.Target) ? "true" : "false";
    case KSettingType::Name: return KNameText(*static_cast<const KNameId*>(variable.Target));
    case KSettingType::Float4: {
        const float* values = static_cast<const float*>(variable.Target);
        return KFloatText(values[0]) + ", " + KFloatText(values[1]) + ", " + KFloatText(values[2]) + ", " +
               KFloatText(values[3]);
    }
    }
    return std::string();
}

bool KSettings::GetText(KNameId section, KNameId key, std::string& text) const
{
    const Section* owner = FindSection(section);
    if (!owner)
        return false;
    for (const Variable& variable : owner->Variables) {
        if (variable.Key == key) {
            text = ValueText(variable);
            return true;
        }
    }
    return false;
}

std::string KSettings::ToText() const
{
    // The global section goes first whatever the order of registration: after a
    // header its keys would read back into that section.
    std::string text;
    bool first = true;
    auto append = [&](const Section& section) {
        if (!section.IsGlobal) {
            text += first ? "[" : "\r\n[";
            text += section.NameText;
            text += "]\r\n";
        }
        first = false;
        for (const Variable& variable : section.Variables) {
            text += variable.KeyText;
            text += ": ";
            text += ValueText(variable);
            text += "\r\n";
        }
    };
    for (const Section& section : Sections)
        if (section.IsGlobal)
            append(section);
    for (const Section& section : Sections)
        if (!section.IsGlobal)
            append(section);
    return text;
}

bool KSettings::Save(const char* path) const
{
    if (!KeptPath.empty() && KeptPath == path) {
        KConsole::Print("Settings not saved: %s could not be read at start-up and is kept as it is", path);
        return false;
    }
    std::string text = ToText();
    KPlatform::KWriteResult result = KPlatform::WriteFileAtomic(path, text.data(), text.size(), true);
    if (result != KPlatform::KWriteResult::Written)
        KConsole::Print("Settings not saved to %s: %s", path, KPlatform::WriteResultText(result));
    return result == KPlatform::KWriteResult::Written;
}

void KSettings::Load(const char* path)
{
    std::vector<char> bytes;
    KPlatform::KReadResult result = KPlatform::ReadWholeFile(path, bytes, KIniMaxFileBytes);
    if (result == KPlatform::KReadResult::Missing) {
        Save(path);
        return;
    }
    if (result != KPlatform::KReadResult::Read) {
        KConsole::Print("Settings file %s is not read (%s); the defaults are used and the file is kept", path,
                        KPlatform::ReadResultText(result));
        KeptPath = path;
        return;
    }
    ParseIni(bytes.data(), bytes.size(), LoadEntry, this);
}

size_t KSettings::VariableCount() const
{
    size_t count = 0;
    for (const Section& section : Sections)
        count += section.Variables.size();
    return count;
}
