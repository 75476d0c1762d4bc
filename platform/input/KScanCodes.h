#pragma once
// One table from the system's key positions to the DirectInput scan codes the
// engine's bindings and string tables use (Escape 1, Backspace 14, Space 57,
// Up 200, ...). Positions, not characters: a binding names the key where it
// sits, whatever the keyboard layout prints on it.
#include <cstdint>

// The DirectInput scan code of an SDL scancode, or 0 for keys without one.
uint8_t KScanCodeFromSdl(int sdlScancode);
