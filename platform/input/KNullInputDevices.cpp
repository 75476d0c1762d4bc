/*
 * Serves reads from records that a test fills in, and notes what the caller asked for, such as the
 * opened joystick or the last rumble, where the test can look. With FailReads set, the keyboard,
 * mouse, joystick and pad reads return false and leave the output as it was, while key presses are
 * still delivered. Reading presses or mouse motion uses them up.
 */
#include "platform/input/KNullInputDevices.h"

#include <cstring>

bool KNullInputDevices::ReadKeyboard(uint8_t keys[256])
{
    if (FailReads)
        return false;
    memcpy(keys, Keys, sizeof(Keys));
    return true;
}

size_t KNullInputDevices::ReadKeyPresses(KKeyPress presses[MaxKeyPresses])
{
    size_t count = 0;
    if (!Presses.empty()) {
        for (const KKeyPress& press : Presses)
            if (count < MaxKeyPresses)
                presses[count++] = press;
    } else {
        const uint8_t modifiers = uint8_t(((Keys[0x2A] || Keys[0x36]) ? KModShift : 0) | (CapsLock ? KModCapsLock : 0));
        for (int code = 0; code < 256 && count < MaxKeyPresses; ++code)
            if (Keys[code] && !KeysAtLastPresses[code])
                presses[count++] = {uint8_t(code), modifiers};
    }
    Presses.clear();
    // Taken after queued presses too, so a key already down in Keys does not come back as a press
    // at the next read.
    memcpy(KeysAtLastPresses, Keys, sizeof(Keys));
    return count;
}

bool KNullInputDevices::ReadMouse(KMouseRecord& mouse)
{
    if (FailReads)
        return false;
    mouse = Mouse;
    // Motion is counted since the last read, as the real mouse counts it.
    Mouse.X = Mouse.Y = Mouse.Z = 0;
    return true;
}

bool KNullInputDevices::OpenJoystick(int index)
{
    // A failed open also closes the joystick that was open, and still counts in JoystickOpens.
    OpenedJoystick = -1;
    ++JoystickOpens;
    if (index < 0 || size_t(index) >= Controllers.size())
        return false;
    OpenedJoystick = index;
    return true;
}

bool KNullInputDevices::ReadJoystick(KJoystickRecord& joystick)
{
    if (FailReads || OpenedJoystick < 0)
        return false;
    joystick = Joystick;
    return true;
}

bool KNullInputDevices::ReadPad(int pad, KPadRecord& record)
{
    if (FailReads || pad < 0 || pad >= PadCount || !PadsPresent[size_t(pad)])
        return false;
    record = ControllersEnabled ? Pads[pad] : KPadRecord();
    return true;
}

void KNullInputDevices::RumblePad(int pad, uint16_t low, uint16_t high, uint32_t durationMs)
{
    if (pad != 0)
        return;
    ++RumbleCalls;
    LastRumbleLow = low;
    LastRumbleHigh = high;
    LastRumbleMs = durationMs;
}
