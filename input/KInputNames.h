#pragma once
// Display names of inputs: every binding names a string in the string table
// "Input" by section ("Keyboard", "Mouse", "Joystick", "Xbox") and key
// ("Key57", "MB0", "JB3", "XB4096", "MouseX(+)", "XboxLSY(-)"), so menus show
// each input in the player's language.
#include "content/KNameTable.h"
#include "input/KBinding.h"

struct KInputName {
    KNameId section; // the empty name when the binding is damaged
    KNameId key;
};

KInputName GetInputName(const KBinding& binding);
// Pad buttons and pad axes, which menus draw as the pad's button glyphs.
bool IsXboxInput(const KBinding& binding);
// The name stem of an axis id ("MouseX", "JoyPOVHatY", "XboxRT"), or null.
const char* GetAxisStem(int32_t axis);
