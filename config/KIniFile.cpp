/*
 * Keeps an INI document as a two-level map that is filled from disk, the stream manager or memory,
 * then queried, changed and written back. Every source ends in ParseIni, which hands its entries
 * to StoreEntry, and that stores them through Set like any other caller. Writing goes the other
 * way: ToText renders the whole map through a KIniWriter, and only then is the file replaced.
 */
#include "config/KIniFile.h"

#include "config/KIniParser.h"
#include "config/KIniWriter.h"
#include "console/KConsole.h"
#include "content/KStreamMgr.h"
#include "platform/KPlatformAtomicFile.h"
#include "platform/KPlatformFiles.h"

#include <vector>

namespace {

// The context is the document being filled. A key that turns up twice in one section keeps its
// last value, because Set overwrites.
void StoreEntry(const char* section, const char* key, const char* value, void* context)
{
    auto* document = static_cast<KIniFile*>(context);
    document->Set(section ? KName(section) : KEmptyName(), KName(key), value);
}

void AppendSection(KIniWriter& writer, KNameId section, const std::map<KNameId, std::string>& keys)
{
    if (section != KEmptyName())
        writer.Section(KNameText(section));
    for (const auto& [key, value] : keys)
        writer.Entry(KNameText(key), value);
}

} // namespace

bool KIniFile::Read(const char* path, bool fromDisk)
{
    // Clearing comes before the first check, so a failed read leaves an empty document, not the
    // previous one.
    Sections.clear();
    if (!fromDisk) {
        // A missing content document is the caller's to report: ask quietly first.
        KStreamMgr& streams = KStreamMgr::Instance();
        if (streams.FindSource(path, false) < 0)
            return false;
        // The size is tested before ReadFile is asked for the content, so an oversized document is
        // refused without being loaded.
        if (streams.GetFileSize(path) > int64_t(KIniMaxFileBytes)) {
            KConsole::Print("INI document %s is not read: it is too large", path);
            return false;
        }
        std::unique_ptr<char[]> buffer;
        int64_t size = -1;
        if (!streams.ReadFile(path, KStreamMgr::AnySource, buffer, size))
            return false;
        ParseIni(buffer.get(), size_t(size), StoreEntry, this);
        return true;
    }
    std::vector<char> bytes;
    KPlatform::KReadResult result = KPlatform::ReadWholeFile(path, bytes, KIniMaxFileBytes);
    if (result != KPlatform::KReadResult::Read) {
        // A missing file shows only in the false result; other failures also print their reason.
        if (result != KPlatform::KReadResult::Missing)
            KConsole::Print("INI document %s is not read: %s", path, KPlatform::ReadResultText(result));
        return false;
    }
    ParseIni(bytes.data(), bytes.size(), StoreEntry, this);
    return true;
}

void KIniFile::Parse(const char* text, size_t length)
{
    Sections.clear();
    ParseIni(text, length, StoreEntry, this);
}

// Leaves text untouched when the section or key is absent.
bool KIniFile::Get(KNameId section, KNameId key, std::string& text) const
{
    auto found = Sections.find(section);
    if (found == Sections.end())
        return false;
    auto entry = found->second.find(key);
    if (entry == found->second.end())
        return false;
    text = entry->second;
    return true;
}

std::string KIniFile::GetOr(KNameId section, KNameId key, const char* fallback) const
{
    std::string text;
    return Get(section, key, text) ? text : std::string(fallback);
}

// Creates the section on its first key.
void KIniFile::Set(KNameId section, KNameId key, const std::string& text) { Sections[section][key] = text; }

std::string KIniFile::ToText() const
{
    KIniWriter writer;
    auto global = Sections.find(KEmptyName());
    if (global != Sections.end())
        AppendSection(writer, global->first, global->second);
    // The global section is skipped here because it was written above; under a header, its keys
    // would read back as that section's.
    for (const auto& [section, keys] : Sections)
        if (section != KEmptyName())
            AppendSection(writer, section, keys);
    return writer.Take();
}

bool KIniFile::Write(const char* path, bool ownerOnly) const
{
    std::string text = ToText();
    KPlatform::KWriteResult result = KPlatform::WriteFileAtomic(path, text.data(), text.size(), ownerOnly);
    if (result != KPlatform::KWriteResult::Written)
        KConsole::Print("INI document %s is not written: %s", path, KPlatform::WriteResultText(result));
    return result == KPlatform::KWriteResult::Written;
}
