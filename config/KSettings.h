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
// Config.ini is written whole to a temporary file and renamed over the old
// one, owner-only, because it holds the web service credentials. The writer
// honours a read-only file and writes through a symbolic link.
#include "content/KNameTable.h"

#include <cstdint>
#include <string>
#include <vector>

using KSettingCallback = void (*)();

enum class KSettingType : int32_t { Int = 1, Float = 2, Bool = 3, Name = 4, Float4 = 5 };

class KSettings {
public:
    static KSettings& Instance();

    void RegisterInt(const char* section, const char* key, int32_t* target, int32_t value, KSettingCallback callback);
    void RegisterFloat(const char* section, const char* key, float* target, float value, KSettingCallback callback);
    void RegisterBool(const char* section, const char* key, bool* target, bool value, KSettingCallback callback);
    void RegisterName(const char* section, const char* key, KNameId* target, KNameId value);
    void RegisterFloat4(const char* section, const char* key, float* target, float x, float y, float z, float w);

    // Reads the file, or writes the current values when there is none. A file
    // that exists but cannot be read (no permission, not a regular file, too
    // large) is reported and kept: Save then leaves that path alone, so the
    // defaults never replace settings that were merely unreadable.
    void Load(const char* path);
    // False, with a console line, when nothing was written (a read-only file
    // or folder, a file Load could not read, a system failure).
    bool Save(const char* path) const;
    std::string ToText() const;

    // Assigns from text; "def" or "default" resets. False when nothing matched.
    bool SetVariable(const char* text, KNameId section, KNameId key);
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
    struct Variable {
        KNameId Key;
        const char* KeyText;
        KSettingType Type;
        void* Target;
        union {
            int32_t Int;
            float Float;
            bool Bool;
            uint32_t Name;
            float Float4[4];
        } Default;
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
    static void Assign(const Variable& variable, const char* text);
    static void RestoreDefault(const Variable& variable);
    static std::string ValueText(const Variable& variable);

    std::vector<Section> Sections;
    std::string KeptPath; // the file Load found but could not read
};
