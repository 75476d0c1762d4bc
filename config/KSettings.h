#pragma once
// KSettings: the typed settings registry behind Config.ini and the console's
// set, unset and reset.
//
// Each variable is bound to a field of the application and registered once, at
// start-up, with a section, a key, a default and an optional change callback.
// Registration stores the default in the field and runs the callback; every
// later assignment (Config.ini, console) runs it again. The order of
// registration is the order of Config.ini: the global section first, without a
// header, then every section in the order it was first named.
//
// Numbers have ranges (KSettingRange): a float setting always has one, if
// only "finite". A typed value outside it is refused with a console line and
// the setting keeps its value; a stored one is brought to the nearest accepted
// value, also with a line, so a hand-edited file never reaches the game as a
// size of 0 or an infinite speed.
//
// Names are interned and compare ignoring case; a credential must not change
// its letters on the way, so it is a text setting, kept exactly as given.
// Because Config.ini trims values and holds at most KIniMaxValue characters
// of one, a text setting is trimmed and cut the same way when assigned: what
// it holds is always what the file reads back.
//
// Config.ini is written whole to a temporary file and renamed over the old
// one, owner-only, because it holds the web service credentials. The writer
// honours a read-only file and writes through a symbolic link.
#include "config/KSettingRange.h"
#include "content/KNameTable.h"

#include <cstdint>
#include <string>
#include <vector>

using KSettingCallback = void (*)();

enum class KSettingType : int32_t { Int = 1, Float = 2, Bool = 3, Name = 4, Float4 = 5, Text = 6 };

enum class KSetResult { NotFound, Assigned, Refused };

class KSettings {
public:
    static KSettings& Instance();

    void RegisterInt(const char* section, const char* key, int32_t* target, int32_t value, KSettingCallback callback,
                     KSettingRange range = {});
    void RegisterFloat(const char* section, const char* key, float* target, float value, KSettingCallback callback,
                       KSettingRange range = {});
    void RegisterBool(const char* section, const char* key, bool* target, bool value, KSettingCallback callback);
    void RegisterName(const char* section, const char* key, KNameId* target, KNameId value);
    // Each of the four floats within the range.
    void RegisterFloat4(const char* section, const char* key, float* target, float x, float y, float z, float w,
                        KSettingRange range = {});
    void RegisterText(const char* section, const char* key, std::string* target, const char* value);

    // Reads the file, or writes the current values when there is none. A file
    // that exists but cannot be read (no permission, not a regular file, too
    // large) is reported and kept: Save then leaves that path alone, so the
    // defaults never replace settings that were merely unreadable.
    void Load(const char* path);
    // Applies Config.ini text as Load does with a file's.
    void LoadText(const char* text, size_t length);
    // False, with a console line, when nothing was written (a read-only file
    // or folder, a file Load could not read, a system failure).
    bool Save(const char* path) const;
    std::string ToText() const;

    // Assigns typed text; "def" or "default" resets. False when nothing
    // matched; a refused value matched (its console line said why).
    bool SetVariable(const char* text, KNameId section, KNameId key);
    KSetResult TrySetVariable(const char* text, KNameId section, KNameId key);
    bool ResetVariable(KNameId section, KNameId key);
    // The variable's value as Config.ini writes it; false when no variable matches.
    bool GetText(KNameId section, KNameId key, std::string& text) const;

    // Drops every variable: the owner of the bound fields is going away.
    void Clear()
    {
        Sections.clear();
        KeptPath.clear();
    }
    size_t VariableCount() const;

private:
    // Typed at the console, or stored in Config.ini.
    enum class Source { Typed, Stored };

    struct Variable {
        KNameId Key;
        const char* KeyText;
        const char* SectionText;
        KSettingType Type;
        void* Target;
        union {
            int32_t Int;
            float Float;
            bool Bool;
            uint32_t Name;
            float Float4[4];
        } Default;
        std::string DefaultText;
        KSettingRange Range;
        KSettingCallback Callback;
    };
    struct Section {
        KNameId Name;
        const char* NameText;
        bool IsGlobal;
        std::vector<Variable> Variables;
    };

    Variable& Append(const char* section, const char* key, KSettingType type, void* target, KSettingCallback callback);
    Section* FindSection(KNameId name);
    const Section* FindSection(KNameId name) const;
    KSetResult Apply(const char* text, KNameId section, KNameId key, Source source);
    static bool Assign(const Variable& variable, const char* text, Source source);
    static bool AssignInt(const Variable& variable, const char* text, Source source);
    static bool AssignFloat(const Variable& variable, const char* text, Source source);
    static bool AssignFloat4(const Variable& variable, const char* text, Source source);
    static void RestoreDefault(const Variable& variable);
    static std::string ValueText(const Variable& variable);
    static void ReportOutOfRange(const Variable& variable, const char* text, Source source);
    static void LoadEntry(const char* section, const char* key, const char* value, void* context);

    std::vector<Section> Sections;
    std::string KeptPath; // the file Load found but could not read
};
