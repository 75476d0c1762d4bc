#include "console/prompt/KConsoleHistory.h"

#include "base/KText.h"
#include "config/KIniFile.h"
#include "console/KConsole.h"
#include "console/prompt/KCommandText.h"

#include <cstring>
#include <string>

namespace {

KNameId MemoryKey(int32_t number)
{
    char key[16];
    KFormat(key, sizeof(key), "MemoryLine%02d", int(number));
    return KName(key);
}

} // namespace

void KConsoleHistory::Store(int32_t slot, const char* text)
{
    const size_t length = strnlen(text, MaxLength);
    memcpy(Slots[slot], text, length);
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
    const int32_t dropped = equal >= 0 ? equal : (firstEmpty >= 0 ? firstEmpty : 0);
    memmove(Slots[dropped], Slots[dropped + 1], sizeof(Slots[0]) * size_t(SlotCount - 1 - dropped));
    Store(SlotCount - 1, line);
}

const char* KConsoleHistory::Browse(int32_t step, int32_t stopWhenNotBrowsing)
{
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
    KIniFile file;
    if (file.Read(path, true))
        Load(file);
}

void KConsoleHistory::Load(const KIniFile& file)
{
    std::string text;
    for (int32_t slot = 0; slot < SlotCount; ++slot)
        if (file.Get(KEmptyName(), MemoryKey(slot), text))
            Store(slot, text.c_str());
}

bool KConsoleHistory::Save(const char* path) const
{
    KIniFile file;
    int32_t number = 0;
    for (int32_t slot = 0; slot < SlotCount; ++slot) {
        // A secret typed before this rule existed never reaches the file again.
        if (Slots[slot][0] != '\0' && !KIsSecretCommandLine(Slots[slot]))
            file.Set(KEmptyName(), MemoryKey(number++), Slots[slot]);
    }
    return file.Write(path, true);
}

void KConsoleHistory::Clear()
{
    memset(Slots, 0, sizeof(Slots));
    Index = -1;
}
