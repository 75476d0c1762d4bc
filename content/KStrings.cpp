/*
 * Loads string tables in two phases and answers lookups from them. RegisterTable has to run first:
 * LoadDefaults and ApplyLanguageSetting walk its list and touch only the tables of the phase they
 * are given. Defaults and translations land in two maps keyed by table name. Lookup tries the
 * translation, then the default, and masks a found text with XOut in X mode.
 */
#include "content/KStrings.h"

#include "console/KConsole.h"
#include "content/KStreamMgr.h"
#include "core/KApplication.h"
#include "core/KSessionLog.h"
#include "base/KText.h"
#include "platform/KPlatformAtomicFile.h"
#include "platform/KPlatformFiles.h"

namespace {
KStrings* g_Instance = nullptr;
} // namespace

KStrings& KStrings::Instance()
{
    if (!g_Instance)
        g_Instance = new KStrings();
    return *g_Instance;
}

bool KStrings::Exists() { return g_Instance != nullptr; }

void KStrings::Destroy()
{
    // References handed out by Instance die here; a later Instance call makes a new object with no
    // tables registered.
    delete g_Instance;
    g_Instance = nullptr;
}

void KStrings::RegisterTable(const char* fileName)
{
    std::string file = fileName ? fileName : "";
    // The table name is the file name less its last four characters, whatever they are:
    // "Startup.ini" gives "Startup", the one name that belongs to the startup phase. A shorter
    // file name gives an empty table name.
    std::string name = file.size() >= 4 ? file.substr(0, file.size() - 4) : std::string();
    Tables.push_back(Table{file, KName(name), name == "Startup"});
}

void KStrings::LoadDefaults(bool startupPhase)
{
    for (const Table& table : Tables) {
        if (table.Startup != startupPhase)
            continue;
        auto document = std::make_unique<KIniFile>();
        // The map changes only after a successful read, so a failed reload keeps the earlier
        // document.
        if (document->Read(table.FileName.c_str(), false)) {
            Defaults[table.Name] = std::move(document);
            continue;
        }
        // A missing default table is the content's fault: the stream manager's
        // box says so, once, as the table is loaded; its lookups then give the
        // file-not-found text. (Version.ini, read the same way, stays quiet.)
        KStreamMgr& streams = KStreamMgr::Instance();
        if (streams.FindSource(table.FileName.c_str(), false) < 0)
            streams.FindSource(table.FileName.c_str(), true);
    }
}

void KStrings::ApplyLanguageSetting(KNameId language, bool startupPhase)
{
    const char* text = KNameText(language);
    if (text[0] == '\0')
        return;
    if (KEqualsNoCase(text, "xxx")) {
        XMode = true;
        return;
    }
    ApplyLanguage(text, startupPhase);
}

void KStrings::ApplyLanguage(const char* language, bool startupPhase)
{
    KSessionLog& log = KSessionLog::Instance();
    log.Log("");
    log.Logf("Using localization folder %s", language);
    log.Log("");
    // Set before any file is read, so IsLocalized tells that a language was applied, not that a
    // translation exists.
    Localized = true;

    KApplication* app = KApplication::Peek();
    std::string folder = app ? app->MakeUserFolder(app->GetLocalizationFolder()) : std::string();
    if (folder.empty())
        return;
    // No separator is put in between, so the name from GetLocalizationFolder has to end in one.
    folder += language;
    folder += "\\";
    for (const Table& table : Tables) {
        if (table.Startup != startupPhase)
            continue;
        auto document = std::make_unique<KIniFile>();
        document->Read((folder + table.FileName).c_str(), true); // missing: an empty document
        Localizations[table.Name] = std::move(document);
    }
}

std::string KStrings::Lookup(KNameId table, KNameId section, KNameId key) const
{
    std::string text;
    auto localized = Localizations.find(table);
    // A table or key the translation lacks falls through to the default, so a partial translation
    // works. The bracketed texts below skip XOut and stay readable in X mode.
    if (localized != Localizations.end() && localized->second->Get(section, key, text))
        return XMode ? XOut(text) : text;
    auto found = Defaults.find(table);
    if (found == Defaults.end())
        return KFormatString("[File %s for string %s.%s not found]", KNameText(table), KNameText(section),
                             KNameText(key));
    if (!found->second->Get(section, key, text))
        return KFormatString("[String %s.%s.%s not found]", KNameText(table), KNameText(section), KNameText(key));
    return XMode ? XOut(text) : text;
}

std::string KStrings::Lookup(const char* table, const char* section, const char* key) const
{
    return Lookup(KName(table), section ? KName(section) : KEmptyName(), KName(key));
}

std::vector<std::string> KStrings::GetRegisteredFiles() const
{
    std::vector<std::string> files;
    for (const Table& table : Tables)
        files.push_back(table.FileName);
    return files;
}

// Markup is layout, not letters: a line break written as a backslash and n,
// and a glyph tag with its set and glyph names, come through X mode whole, so
// the lines and controller icons stay where a translation would have them.
std::string KStrings::XOut(const std::string& text)
{
    static const std::string tag = "<img>";
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\\' && i + 1 < out.size() && out[i + 1] == 'n') {
            ++i;
            continue;
        }
        // Opening and closing tag are the same text. In "Go <img>a,b<img>" the tags are at 3 and
        // 11, so i becomes 15, the loop goes on at 16 and the result is "XX <img>a,b<img>". A tag
        // without a partner is masked like letters.
        if (out.compare(i, tag.size(), tag) == 0) {
            const size_t close = out.find(tag, i + tag.size());
            if (close != std::string::npos) {
                i = close + tag.size() - 1;
                continue;
            }
        }
        // Masking goes byte by byte and keeps the length, so one character can become several X's.
        unsigned char byte = static_cast<unsigned char>(out[i]);
        bool kept = byte <= 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 ||
                    byte == 0x9D;
        if (!kept)
            out[i] = 'X';
    }
    return out;
}

std::string KStrings::FormatText(const std::string& format, const char* argument)
{
    std::string out;
    bool substituted = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            char next = format[i + 1];
            // Tested before "%s", so "%%s" gives a literal "%s" and leaves the argument unused.
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (next == 's' && !substituted) {
                // The argument is not scanned again, so a '%' inside it survives. With "A", "50%%
                // of %s, %s" becomes "50% of A, %s". A null argument still counts as the
                // substitution.
                out += argument ? argument : "";
                substituted = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

void KStrings::DumpTables()
{
    KApplication* app = KApplication::Peek();
    if (!app)
        return;
    std::string localization = app->MakeUserFolder(app->GetLocalizationFolder());
    std::string folder = localization + "English\\";
    // Without the empty test, folder would be just "English\" and the tables would land under the
    // current folder.
    if (localization.empty() || !KPlatform::MakeFolder(folder, false)) {
        KConsole::Print("String tables not dumped: the folder %s cannot be made", KPlatform::NativePath(folder).c_str());
        return;
    }
    KStreamMgr& streams = KStreamMgr::Instance();
    int dumped = 0;
    for (const Table& table : Tables) {
        // Asked quietly first, so a table in no source is passed over without the missing-file
        // box.
        if (streams.FindSource(table.FileName.c_str(), false) < 0)
            continue;
        std::unique_ptr<char[]> bytes;
        int64_t size = 0;
        if (!streams.ReadFile(table.FileName.c_str(), KStreamMgr::AnySource, bytes, size)) {
            KConsole::Print("String table \"%s\" not dumped: %s cannot be read", KNameText(table.Name),
                            table.FileName.c_str());
            continue;
        }
        const std::string enginePath = folder + table.FileName;
        const std::string path = KPlatform::NativePath(enginePath);
        // size leaves out the NUL that ReadFile adds, so the copy holds exactly the source's
        // bytes.
        const KPlatform::KWriteResult result = KPlatform::WriteFileAtomic(enginePath, bytes.get(), size_t(size), false);
        if (result != KPlatform::KWriteResult::Written) {
            KConsole::Print("String table \"%s\" not dumped to %s: %s", KNameText(table.Name), path.c_str(),
                            KPlatform::WriteResultText(result));
            continue;
        }
        KConsole::Print("String table \"%s\" dumped to %s", KNameText(table.Name), path.c_str());
        ++dumped;
    }
    if (dumped == 0)
        KConsole::Print("No string table was dumped");
}
