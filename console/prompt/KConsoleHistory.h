#pragma once
// KConsoleHistory: the last 24 distinct lines entered, and their file.
//
// Slot 23 always holds the newest line. Entering a line already present
// (ignoring case) moves it to the end instead of keeping it twice; when every
// slot is used the oldest is dropped. Browsing walks the slots from Index,
// skipping empty ones and wrapping around.
//
// The file is an INI document of "MemoryLineNN" keys in its global section,
// saved with consecutive numbers from 00, in that order, and replaced
// atomically, owner-only: typed lines can name settings and values the player
// keeps to themselves. The file is the player's, so it is written back only
// when it was read: one that could not be read at start-up (too large, no
// permission, not a regular file) is kept as it is, and so is a symbolic link
// whose target was not a history file when it was read (a link into someone's
// dotfiles is written through; a link to any other file is never emptied).
// Either way the session's lines go nowhere, and the console says so.
#include "platform/KPlatformReplaceGuard.h"

#include <cstdint>
#include <string>
#include <string_view>

class KIniFile;

class KConsoleHistory {
public:
    static constexpr int32_t SlotCount = 24;
    static constexpr int32_t MaxLength = 64;
    // Twenty-four lines take about two kilobytes; anything far larger is not
    // a history the console wrote.
    static constexpr uint64_t MaxFileBytes = 64 * 1024;

    void Remember(const char* line);
    // The slot the walk ends on, towards older (Up) or newer (Down) lines;
    // its text may be empty when the history is.
    const char* BrowseUp();
    const char* BrowseDown();

    // A missing file leaves the history empty; lines longer than MaxLength are
    // cut, and lines holding the secret setting are dropped.
    void Load(const char* path);
    // The same from a document already read.
    void Load(const KIniFile& file);
    // False, with a console line, when the file was not written: it is kept
    // (see above), or the system refused.
    bool Save(const char* path) const;
    // The document Save writes.
    std::string ToText() const;
    void Clear();

    // Whether text holds nothing but numbered memory lines, blank lines aside:
    // what Save writes.
    static bool IsHistoryText(std::string_view text);

    const char* GetSlot(int32_t slot) const { return Slots[slot]; }
    // The browsing position: -1 when not browsing.
    int32_t Index = -1;

private:
    const char* Browse(int32_t step, int32_t stopWhenNotBrowsing);
    void Store(int32_t slot, const char* text);
    void Keep(const char* path, const char* reason);

    char Slots[SlotCount][MaxLength + 1] = {};
    // Whether Save may replace the file Load read.
    KPlatform::KReplaceGuard Guard;
};
