#pragma once
// String tables: every visible text is looked up by table, section and key.
//
// The default tables are content (found through the stream manager); a
// translation is a folder of tables with the same file names under the user's
// Localization folder, named by the Language setting, and wins key by key. A
// missing text never stops the program: the lookup returns a bracketed
// not-found text naming what is missing. Language "xxx" (any case) turns every
// visible character of found texts into X, so texts that bypass the tables
// stand out.
//
// Table texts are content a translation or a mod can change. Texts used as
// formats go through FormatText, which substitutes plain text and never hands
// table text to printf.
#include "config/KIniFile.h"
#include "content/KNameTable.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class KStrings {
public:
    static KStrings& Instance();
    static bool Exists();
    static void Destroy();

    void RegisterTable(const char* fileName);
    void LoadDefaults(bool startupPhase);
    // Applies the Language setting's value for one phase: X mode for "xxx",
    // else the translation folder of that name; nothing for the empty name.
    void ApplyLanguageSetting(KNameId language, bool startupPhase);
    void ApplyLanguage(const char* language, bool startupPhase);
    std::string Lookup(KNameId table, KNameId section, KNameId key) const;
    std::string Lookup(const char* table, const char* section, const char* key) const;
    std::vector<std::string> GetRegisteredFiles() const;
    void DumpTables();

    bool IsXMode() const { return XMode; }
    bool IsLocalized() const { return Localized; }

    // The text with its first "%s" replaced by argument and every "%%" turned
    // into "%"; every other character, '%' included, is kept as it stands.
    static std::string FormatText(const std::string& format, const char* argument);

private:
    struct Table {
        std::string FileName;
        KNameId Name;
        bool Startup;
    };

    static std::string XOut(const std::string& text);

    bool XMode = false;
    bool Localized = false;
    std::vector<Table> Tables;
    std::map<KNameId, std::unique_ptr<KIniFile>> Defaults;
    std::map<KNameId, std::unique_ptr<KIniFile>> Localizations;
};
