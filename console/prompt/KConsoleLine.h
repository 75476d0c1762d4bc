#pragma once
// KConsoleLine: the console's one-line input, a fixed buffer with a cursor.
// At most MaxLength characters; every edit keeps the text zero-terminated.
#include <cstdint>

class KConsoleLine {
public:
    static constexpr int32_t MaxLength = 64;

    // False when the line is full.
    bool Insert(char c);
    // False when there was nothing to remove.
    bool Backspace();
    bool Delete();
    void Left() { Cursor = Cursor > 0 ? Cursor - 1 : 0; }
    void Right() { Cursor = Cursor < Length ? Cursor + 1 : Length; }
    void Home() { Cursor = 0; }
    void End() { Cursor = Length; }
    // Replaces the text (cut to MaxLength); the cursor goes to its end.
    void Set(const char* text);
    void Clear() { Set(""); }

    const char* GetText() const { return Text; }
    int32_t GetCursor() const { return Cursor; }
    int32_t GetLength() const { return Length; }
    bool IsFull() const { return Length >= MaxLength; }

private:
    char Text[MaxLength + 1] = {};
    int32_t Cursor = 0;
    int32_t Length = 0;
};
