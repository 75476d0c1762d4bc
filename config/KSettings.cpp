/*
 * Binds fields of the application to sections and keys, and moves their values between text and
 * memory. Append files a record for each Register call with an untyped pointer to the field, and
 * the Type beside it decides the later casts. Console text and file entries meet in Apply, which
 * lets Assign parse and check by type and then runs the callback; ValueText goes the other way for
 * GetText, ToText and the range messages. Registration has to come before Load: an entry without a
 * variable is passed over, and a missing file is written from what is registered by then.
 */
#include "config/KSettings.h"

#include "config/KIniParser.h"
#include "config/KIniWriter.h"
#include "console/KConsole.h"
#include "base/KText.h"
#include "platform/KPlatformAtomicFile.h"
#include "platform/KPlatformFiles.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The same characters as isspace in the C locale, but defined for negative char values too.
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
    // Words on neither list are read as numbers: "1" gives true, "0" gives false.
    return KParseLeadingInt(text) != 0;
}

// Reads "%f,%f,%f,%f" the way the C scanner does: a number may follow blanks,
// each comma must follow its number at once, and missing components stay 0.
void ParseFloat4(const char* text, float* out)
{
    // "1, 2,3" gives 1, 2, 3, 0, but "1 ,2" gives 1, 0, 0, 0, because the blank before the comma
    // ends the reading.
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    const char* end = text + strlen(text);
    const char* at = text;
    for (int i = 0; i < 4; ++i) {
        // from_chars skips no blanks itself, and ValueText writes one after each comma, so reading
        // saved values back depends on this loop.
        while (at < end && IsBlank(*at))
            ++at;
        // from_chars takes a minus sign but no plus.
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

// What a text setting holds is what Config.ini reads back: the writer takes
// control characters out, the reader trims and cuts.
std::string StorableText(const char* text)
{
    std::string clean = KIniWriter::CleanValue(text);
    // Leading blanks go before the cut, so they use up none of the KIniMaxValue characters.
    size_t first = 0;
    while (first < clean.size() && IsBlank(clean[first]))
        ++first;
    clean.erase(0, first);
    if (clean.size() > KIniMaxValue)
        clean.resize(KIniMaxValue);
    // Trailing blanks go last, because the cut can leave a new one at the end, which the reader
    // would trim away.
    while (!clean.empty() && IsBlank(clean.back()))
        clean.pop_back();
    return clean;
}

} // namespace

KSettings& KSettings::Instance()
{
    // Built on the first call, and once even if several threads arrive together; the registry
    // itself takes no lock.
    static KSettings settings;
    return settings;
}

KSettings::Section* KSettings::FindSection(KNameId name)
{
    // The pointer returned is good only until Sections grows or is cleared.
    for (Section& section : Sections)
        if (section.Name == name)
            return &section;
    return nullptr;
}

const KSettings::Section* KSettings::FindSection(KNameId name) const
{
    return const_cast<KSettings*>(this)->FindSection(name);
}


// Files a variable under its section, creating the section on first use. Nothing looks for an
// earlier variable with the same key: both stay, Apply and ResetVariable act on both, and GetText
// answers with the first.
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
    // The key and section texts are kept as pointers, not copied, so both strings must live as
    // long as the variable, as literals do.
    variable.KeyText = key;
    // Null for a global key, which tells ReportOutOfRange to leave out the section part.
    variable.SectionText = owner->IsGlobal ? nullptr : owner->NameText;
    variable.Type = type;
    variable.Target = target;
    variable.Callback = callback;
    owner->Variables.push_back(variable);
    // This reference lasts until the next variable joins the same section, so the Register methods
    // use it at once and do not keep it.
    return owner->Variables.back();
}

void KSettings::RegisterInt(const char* section, const char* key, int32_t* target, int32_t value,
                            KSettingCallback callback, KSettingRange range)
{
    Variable& variable = Append(section, key, KSettingType::Int, target, callback);
    // The default goes in untested against the range, here and in RestoreDefault, so the caller
    // has to pass one the range accepts.
    variable.Default.Int = value;
    variable.Range = range;
    *target = value;
    // The field is set first, so the callback sees the new value; settings registered later do not
    // have their defaults yet at this point.
    if (callback)
        callback();
}

void KSettings::RegisterFloat(const char* section, const char* key, float* target, float value,
                              KSettingCallback callback, KSettingRange range)
{
    Variable& variable = Append(section, key, KSettingType::Float, target, callback);
    variable.Default.Float = value;
    variable.Range = range;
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
    // The union keeps the bare number of the name, from which RestoreDefault builds the KNameId
    // again.
    Append(section, key, KSettingType::Name, target, nullptr).Default.Name = value.Value;
    *target = value;
}

void KSettings::RegisterFloat4(const char* section, const char* key, float* target, float x, float y, float z,
                               float w, KSettingRange range)
{
    // target must point at four floats in a row; registration, assignment and reset each write all
    // four.
    Variable& variable = Append(section, key, KSettingType::Float4, target, nullptr);
    const float values[4] = {x, y, z, w};
    memcpy(variable.Default.Float4, values, sizeof(values));
    variable.Range = range;
    memcpy(target, values, sizeof(values));
}

void KSettings::RegisterText(const char* section, const char* key, std::string* target, const char* value)
{
    Variable& variable = Append(section, key, KSettingType::Text, target, nullptr);
    // The default passes through StorableText as well, so a default written to the file reads back
    // equal to the field.
    variable.DefaultText = StorableText(value ? value : "");
    *target = variable.DefaultText;
}

void KSettings::ReportOutOfRange(const Variable& variable, const char* text, Source source)
{
    std::string name = variable.SectionText ? KFormatString("[%s].%s", variable.SectionText, variable.KeyText)
                                            : std::string(variable.KeyText);
    const std::string range = variable.Range.Describe();
    // Read from the field, so callers report after assigning: a stored 5000 with a maximum of 1000
    // ends in "1000 is used".
    const std::string value = ValueText(variable);
    if (source == Source::Typed)
        KConsole::Print("%s: \"%s\" is out of range (%s); it stays %s", name.c_str(), text, range.c_str(),
                        value.c_str());
    else
        KConsole::Print("%s: \"%s\" is out of range (%s); %s is used", name.c_str(), text, range.c_str(),
                        value.c_str());
}

bool KSettings::AssignInt(const Variable& variable, const char* text, Source source)
{
    // A double holds each int32_t exactly, so the range test loses nothing.
    const int32_t value = KParseLeadingInt(text);
    int32_t& target = *static_cast<int32_t*>(variable.Target);
    if (variable.Range.Contains(value)) {
        target = value;
        return true;
    }
    if (source == Source::Stored)
        target = int32_t(variable.Range.Nearest(value));
    ReportOutOfRange(variable, text, source);
    // A stored integer always has a nearest value, which counts as assigned; a typed one is
    // refused.
    return source == Source::Stored;
}

// A stored value that is no number at all has no nearest one: the setting
// keeps what it has, which at load is its default.
bool KSettings::AssignFloat(const Variable& variable, const char* text, Source source)
{
    const float value = KParseLeadingFloat(text);
    float& target = *static_cast<float*>(variable.Target);
    if (variable.Range.Contains(value)) {
        target = value;
        return true;
    }
    const bool adjusted = source == Source::Stored && std::isfinite(value);
    if (adjusted)
        target = float(variable.Range.Nearest(value));
    ReportOutOfRange(variable, text, source);
    // False makes Apply skip the callback, since the field was not touched.
    return adjusted;
}

bool KSettings::AssignFloat4(const Variable& variable, const char* text, Source source)
{
    float values[4];
    ParseFloat4(text, values);
    // The four stand or fall together: one component outside the range is enough to refuse typed
    // text as a whole.
    bool inside = true, finite = true;
    for (float value : values) {
        inside = inside && variable.Range.Contains(value);
        finite = finite && std::isfinite(value);
    }
    float* target = static_cast<float*>(variable.Target);
    if (inside) {
        memcpy(target, values, sizeof(values));
        return true;
    }
    // One infinite or NaN component rejects stored text as well. Otherwise each component is
    // brought in by itself, and those already inside come back from Nearest unchanged: with a
    // range of 0 to 1, "0.5,2,0,0" becomes 0.5, 1, 0, 0.
    const bool adjusted = source == Source::Stored && finite;
    if (adjusted)
        for (int i = 0; i < 4; ++i)
            target[i] = float(variable.Range.Nearest(values[i]));
    ReportOutOfRange(variable, text, source);
    return adjusted;
}

bool KSettings::Assign(const Variable& variable, const char* text, Source source)
{
    // Target carries no type, so each cast has to agree with the pointer given to the matching
    // Register method. Only the number types can refuse; the other three take whatever text comes.
    switch (variable.Type) {
    case KSettingType::Int: return AssignInt(variable, text, source);
    case KSettingType::Float: return AssignFloat(variable, text, source);
    case KSettingType::Bool: *static_cast<bool*>(variable.Target) = ParseBool(text); return true;
    case KSettingType::Name: *static_cast<KNameId*>(variable.Target) = KName(text); return true;
    case KSettingType::Float4: return AssignFloat4(variable, text, source);
    case KSettingType::Text: *static_cast<std::string*>(variable.Target) = StorableText(text); return true;
    }
    return false;
}

void KSettings::RestoreDefault(const Variable& variable)
{
    // Reads the union member that registration filled for this type; text has its default outside
    // the union. The callback is left to ResetVariable.
    switch (variable.Type) {
    case KSettingType::Int: *static_cast<int32_t*>(variable.Target) = variable.Default.Int; break;
    case KSettingType::Float: *static_cast<float*>(variable.Target) = variable.Default.Float; break;
    case KSettingType::Bool: *static_cast<bool*>(variable.Target) = variable.Default.Bool; break;
    case KSettingType::Name: *static_cast<KNameId*>(variable.Target) = KNameId{variable.Default.Name}; break;
    case KSettingType::Float4: memcpy(variable.Target, variable.Default.Float4, sizeof(float) * 4); break;
    case KSettingType::Text: *static_cast<std::string*>(variable.Target) = variable.DefaultText; break;
    }
}

// A refused value changes nothing, so its callback does not run.
KSetResult KSettings::Apply(const char* text, KNameId section, KNameId key, Source source)
{
    if (!text)
        text = "";
    // These words reset a setting of any type, from the file as well as the console, so a text
    // setting cannot be assigned the word itself.
    if (KEqualsNoCase(text, "def") || KEqualsNoCase(text, "default"))
        return ResetVariable(section, key) ? KSetResult::Assigned : KSetResult::NotFound;
    Section* owner = FindSection(section);
    if (!owner)
        return KSetResult::NotFound;
    KSetResult result = KSetResult::NotFound;
    // Callbacks run inside this loop, so one must not register a setting in this section or call
    // Clear: either can free the vector being walked.
    for (const Variable& variable : owner->Variables) {
        if (variable.Key != key)
            continue;
        if (!Assign(variable, text, source)) {
            result = KSetResult::Refused;
            continue;
        }
        if (variable.Callback)
            variable.Callback();
        // A refusal sticks: when two variables share the key and one refuses, the answer is
        // Refused whichever came first.
        if (result == KSetResult::NotFound)
            result = KSetResult::Assigned;
    }
    return result;
}

KSetResult KSettings::TrySetVariable(const char* text, KNameId section, KNameId key)
{
    return Apply(text, section, key, Source::Typed);
}

bool KSettings::SetVariable(const char* text, KNameId section, KNameId key)
{
    return TrySetVariable(text, section, key) != KSetResult::NotFound;
}

bool KSettings::ResetVariable(KNameId section, KNameId key)
{
    Section* owner = FindSection(section);
    if (!owner)
        return false;
    bool matched = false;
    // Goes on after a match, as a key may have several variables. The limits on callbacks in Apply
    // hold here too.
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
        // Each comma follows its number at once, as ParseFloat4 demands.
        return KFloatText(values[0]) + ", " + KFloatText(values[1]) + ", " + KFloatText(values[2]) + ", " +
               KFloatText(values[3]);
    }
    case KSettingType::Text: return *static_cast<const std::string*>(variable.Target);
    }
    return std::string();
}

bool KSettings::GetText(KNameId section, KNameId key, std::string& text) const
{
    // When nothing matches, text is left as it was.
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
    KIniWriter writer;
    // Only registered variables are written, so an entry in the file that matches none of them is
    // gone after the next Save.
    auto append = [&](const Section& section) {
        if (!section.IsGlobal)
            writer.Section(section.NameText);
        for (const Variable& variable : section.Variables)
            writer.Entry(variable.KeyText, ValueText(variable));
    };
    // Append reuses a section of the same name, so at most one section is global.
    for (const Section& section : Sections)
        if (section.IsGlobal)
            append(section);
    for (const Section& section : Sections)
        if (!section.IsGlobal)
            append(section);
    return writer.Take();
}

bool KSettings::Save(const char* path) const
{
    // The paths are compared as text, so Save has to be given the same spelling as Load. The block
    // lasts until Clear.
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

void KSettings::LoadEntry(const char* section, const char* key, const char* value, void* context)
{
    // ParseIni calls a plain function, so LoadText sends the object along as context. The result
    // of Apply is dropped: an unknown key passes silently, and a refused number has already
    // printed its line.
    auto* settings = static_cast<KSettings*>(context);
    settings->Apply(value, section ? KName(section) : KEmptyName(), KName(key), Source::Stored);
}

void KSettings::LoadText(const char* text, size_t length) { ParseIni(text, length, LoadEntry, this); }

void KSettings::Load(const char* path)
{
    std::vector<char> bytes;
    KPlatform::KReadResult result = KPlatform::ReadWholeFile(path, bytes, KIniMaxFileBytes);
    if (result == KPlatform::KReadResult::Missing) {
        // Writes the fields as they stand, which right after registration are the defaults.
        Save(path);
        return;
    }
    if (result != KPlatform::KReadResult::Read) {
        KConsole::Print("Settings file %s is not read (%s); the defaults are used and the file is kept", path,
                        KPlatform::ReadResultText(result));
        KeptPath = path;
        return;
    }
    // Entries are laid over the fields: a setting the file does not mention keeps its value, and
    // an accepted entry runs its callback.
    LoadText(bytes.data(), bytes.size());
}

size_t KSettings::VariableCount() const
{
    size_t count = 0;
    for (const Section& section : Sections)
        count += section.Variables.size();
    return count;
}
