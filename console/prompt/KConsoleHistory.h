#pragma once
// KConsoleHistory: the last 24 distinct lines entered, and their file.
//
// Slot 23 always holds the newest line. Entering a line already present
// (ignoring case) moves it to the end instead of keeping it twice; when every
// slot is used the oldest is dropped. Browsing walks the slots from Index,
// skipping empty ones and wrapping around.
//
// The file is an INI document of "MemoryLineNN" keys in its global section,
// saved with consecutive numbers from 00 and replaced atomically, owner-only:
// typed lines can name settings and values the player keeps to themselves.
#include <cstdint>

class KIniFile;

class KConsoleHistory {
public:
    static constexpr int32_t SlotCount = 24;
    static constexpr int32_t MaxLength = 64;

    void Remember(const char* line);
    // The slot the walk ends on, towards older (Up) or newer (Down) lines;
    // its text may be empty when the history is.
    const char* BrowseUp();
    const char* BrowseDown();

    // A missing file leaves the history empty; lines longer than MaxLength are cut.
    void Load(const char* path);
    // The same from a document already read.
    void Load(const KIniFile& file);
    // False, with a console line, when the file could not be written.
    bool Save(const char* path) const;
    void Clear();

    const char* GetSlot(int32_t slot) const { return Slots[slot]; }
    // The browsing position: -1 when not browsing.
    int32_t Index = -1;

private:
    const char* Browse(int32_t step, int32_t stopWhenNotBrowsing);
    void Store(int32_t slot, const char* text);

    char Slots[SlotCount][MaxLength + 1] = {};
};
