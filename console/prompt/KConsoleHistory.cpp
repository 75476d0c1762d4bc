/*
 * Holds the entered lines in a fixed array ordered from oldest to newest, and moves them to and
 * from an INI file. Loading reads through the guard, checks the target of a link, then copies the
 * numbered keys into slots. Saving asks the same guard for a verdict before it writes, so Load has
 * to run first for the guard to know the file. Lines that mention the password setting are
 * filtered on both paths, but Remember does not test for them: its caller must.
 */
#include "console/prompt/KConsoleHistory.h"

#include "base/KText.h"
#include "config/KIniFile.h"
#include "console/KConsole.h"
#include "console/prompt/KCommandText.h"
#include "platform/KPlatformAtomicFile.h"
#include "platform/KPlatformFiles.h"
#include "platform/KPlatformReplaceGuard.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

KNameId MemoryKey(int32_t number)
{
    char key[16];
    // Zero padded to two digits, the same form ToText writes: slot 7 is MemoryLine07.
    KFormat(key, sizeof(key), "MemoryLine%02d", int(number));
    return KName(key);
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "MemoryLineNN:" (or "="), NN from 00 to 23, ignoring case and blanks.
bool IsMemoryLine(std::string_view line)
{
    constexpr std::string_view prefix = "MemoryLine";
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    if (i == line.size())
        return true;
    // The length test covers the prefix and both digits, so line[i] and line[i + 1] below stay in
    // range.
    if (line.size() < i + prefix.size() + 2 || !KEqualsNoCase(line.substr(i, prefix.size()), prefix))
        return false;
    i += prefix.size();
    if (!IsDigit(line[i]) || !IsDigit(line[i + 1]))
        return false;
    const int number = (line[i] - '0') * 10 + (line[i + 1] - '0');
    i += 2;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    // The separator must come after exactly two digits, so "MemoryLine123:" fails at the 3.
    return number < KConsoleHistory::SlotCount && i < line.size() && (line[i] == ':' || line[i] == '=');
}

} // namespace

// A line break kept in a slot would end its line in the file and start
// another there: control characters become spaces.
void KConsoleHistory::Store(int32_t slot, const char* text)
{
    const size_t length = strnlen(text, MaxLength);
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 text
    // would turn into spaces.
    for (size_t i = 0; i < length; ++i)
        Slots[slot][i] = (unsigned char)text[i] < 0x20 || text[i] == 0x7F ? ' ' : text[i];
    Slots[slot][length] = '\0';
}

void KConsoleHistory::Remember(const char* line)
{
    int32_t firstEmpty = -1, equal = -1;
    for (int32_t slot = 0; slot < SlotCount; ++slot) {
        if (firstEmpty < 0 && Slots[slot][0] == '\0')
            firstEmpty = slot;
        if (equal < 0 && KEqualsNoCase(Slots[slot], line))
            equal = slot;
    }
    // An equal line gives way first, then the first gap, then slot 0. The slots above it move down
    // by one, which frees slot 23. If slot 20 is equal, 24 - 1 - 20 = 3 slots move; if slot 23 is,
    // none do.
    const int32_t dropped = equal >= 0 ? equal : (firstEmpty >= 0 ? firstEmpty : 0);
    memmove(Slots[dropped], Slots[dropped + 1], sizeof(Slots[0]) * size_t(SlotCount - 1 - dropped));
    Store(SlotCount - 1, line);
}

const char* KConsoleHistory::Browse(int32_t step, int32_t stopWhenNotBrowsing)
{
    // The stop slot ends the walk when no other slot holds text. A first step up runs from 23 to 0
    // and a first step down from 0 to 23, so both can visit all the slots. With text in slots 0
    // and 1 only, the first step up skips 23 to 2 and lands on 1.
    const int32_t stop = Index < 0 ? stopWhenNotBrowsing : Index;
    int32_t slot = Index;
    do {
        // From -1 (not browsing) one step up lands on the newest slot, 23.
        slot += step;
        if (slot < 0)
            slot = SlotCount - 1;
        else if (slot >= SlotCount)
            slot = 0;
    } while (Slots[slot][0] == '\0' && slot != stop);
    Index = slot;
    return Slots[slot];
}

const char* KConsoleHistory::BrowseUp() { return Browse(-1, 0); }
const char* KConsoleHistory::BrowseDown() { return Browse(+1, SlotCount - 1); }

void KConsoleHistory::Load(const char* path)
{
    std::vector<char> bytes;
    const KPlatform::KReadResult result = Guard.Read(path, bytes, MaxFileBytes);
    // A plain absence returns quietly, while a link without a target goes through Keep.
    if (result == KPlatform::KReadResult::Missing && !Guard.WasLink())
        return;
    if (result == KPlatform::KReadResult::Missing)
        return Keep(path, "it is a link to a file that does not exist");
    if (result != KPlatform::KReadResult::Read)
        return Keep(path, KPlatform::ReadResultText(result));
    if (Guard.WasLink() && !IsHistoryText(std::string_view(bytes.data(), bytes.size())))
        return Keep(path, "it is a link to a file that is not a console history");
    KIniFile file;
    file.Parse(bytes.data(), bytes.size());
    Load(file);
}

void KConsoleHistory::Keep(const char* path, const char* reason)
{
    Guard.Keep();
    KConsole::Print("Console history %s is not read (%s): it is kept as it is, and this session's lines will not "
                    "be saved",
                    KPlatform::NativePath(path).c_str(), reason);
}

void KConsoleHistory::Load(const KIniFile& file)
{
    std::string text;
    // The secret test sees the full text, before Store cuts it: a name crossing the 64-character
    // limit would no longer be recognised afterwards. A slot without a key keeps what it held.
    for (int32_t slot = 0; slot < SlotCount; ++slot)
        if (file.Get(KEmptyName(), MemoryKey(slot), text) && !KIsSecretCommandLine(text))
            Store(slot, text.c_str());
}

bool KConsoleHistory::IsHistoryText(std::string_view text)
{
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix(byteOrderMark.size());
    // A NUL is no part of a text file; the INI reader would stop there.
    if (text.find('\0') != std::string_view::npos)
        return false;
    // A "\r\n" pair ends one line at the '\r' and leaves an empty one before the '\n', which
    // passes as blank. Empty text passes too.
    while (!text.empty()) {
        size_t end = 0;
        while (end < text.size() && !IsLineEnd(text[end]))
            ++end;
        if (!IsMemoryLine(text.substr(0, end)))
            return false;
        text.remove_prefix(end < text.size() ? end + 1 : end);
    }
    return true;
}

std::string KConsoleHistory::ToText() const
{
    std::string text;
    int32_t number = 0;
    char key[16];
    for (int32_t slot = 0; slot < SlotCount; ++slot) {
        // A secret typed before this rule existed never reaches the file again.
        if (Slots[slot][0] == '\0' || KIsSecretCommandLine(Slots[slot]))
            continue;
        // The number advances only for lines that are written: text in slots 5 and 23 becomes 00
        // and 01. Their order survives, but after a reload they sit in slots 0 and 1.
        KFormat(key, sizeof(key), "MemoryLine%02d", int(number++));
        text.append(key).append(": ").append(Slots[slot]).append("\r\n");
    }
    return text;
}

bool KConsoleHistory::Save(const char* path) const
{
    const std::string shown = KPlatform::NativePath(path);
    const KPlatform::KReplaceVerdict verdict = Guard.MayReplace(path);
    if (verdict == KPlatform::KReplaceVerdict::Kept) {
        KConsole::Print("Console history not saved: %s could not be read at start-up and is kept as it is", shown.c_str());
        return false;
    }
    if (verdict == KPlatform::KReplaceVerdict::Moved) {
        KConsole::Print("Console history not saved: %s is a link to a file that was not read as a console history, "
                        "and it is left alone",
                        shown.c_str());
        return false;
    }
    const std::string text = ToText();
    const KPlatform::KWriteResult result = KPlatform::WriteFileAtomic(path, text.data(), text.size(), true);
    if (result != KPlatform::KWriteResult::Written)
        KConsole::Print("Console history not saved to %s: %s", shown.c_str(), KPlatform::WriteResultText(result));
    return result == KPlatform::KWriteResult::Written;
}

void KConsoleHistory::Clear()
{
    // The guard is left alone, so clearing the lines does not change whether Save may replace the
    // file.
    memset(Slots, 0, sizeof(Slots));
    Index = -1;
}
