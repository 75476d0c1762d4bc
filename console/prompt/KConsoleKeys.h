#pragma once
// The console's keyboard: raw DirectInput scan codes mapped to characters by a
// fixed US layout, so typing reads the same key array as every other consumer
// and never depends on the window system's text input or keymap.
#include <cstddef>
#include <cstdint>

struct KConsoleKey {
    uint8_t Code;
    char Lower;
    char Upper; // with Shift, or with Caps Lock (digits and punctuation too)
};

// The keys that type characters. Presses are typed in the order they happened;
// keys held down repeat in this order.
extern const KConsoleKey KConsoleCharacterKeys[];
extern const size_t KConsoleCharacterKeyCount;

// The character key of a scan code, or null.
const KConsoleKey* KFindConsoleKey(int code);

namespace KConsoleScan {
constexpr int Backspace = 14, Tab = 15, Enter = 28, LeftShift = 42, RightShift = 54, PadEnter = 156;
constexpr int Home = 199, Up = 200, Left = 203, Right = 205, End = 207, Down = 208, Delete = 211;
} // namespace KConsoleScan
