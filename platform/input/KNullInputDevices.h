#pragma once
// Input devices that are plain records: tests set keys, mouse, joystick and
// pads by hand and read back what the manager asked of them.
//
// Key presses: the ones a test queued in Presses, in that order. A test that
// only sets Keys gets the keys that went down since the last read as presses,
// in code order, with the Shift of Keys and CapsLock: a record filled by hand
// has no order of its own.
#include "platform/KInputDevices.h"

#include <vector>

class KNullInputDevices : public KInputDevices {
public:
    void HandleEvent(const KEvent&) override {}
    bool ReadKeyboard(uint8_t keys[256]) override;
    bool ReadMouse(KMouseRecord& mouse) override;
    bool HasKeyboard() const override { return KeyboardPresent; }
    size_t ReadKeyPresses(KKeyPress presses[MaxKeyPresses]) override;
    bool IsCapsLockOn() const override { return CapsLock; }
    bool HasMouse() const override { return MousePresent; }
    void SetMouseExclusive(bool exclusive) override { MouseExclusive = exclusive; }

    std::vector<KControllerInfo> ListControllers() override { return Controllers; }
    bool OpenJoystick(int index) override;
    void CloseJoystick() override { OpenedJoystick = -1; }
    bool HasJoystick() const override { return OpenedJoystick >= 0; }
    bool ReadJoystick(KJoystickRecord& joystick) override;

    std::array<bool, PadCount> RefreshPads() override { return PadsPresent; }
    bool ReadPad(int pad, KPadRecord& record) override;
    void RumblePad(int pad, uint16_t low, uint16_t high, uint32_t durationMs) override;
    void EnableControllers(bool enabled) override { ControllersEnabled = enabled; }
    int AddControllerMappings(const std::string&) override { return -1; }

    bool KeyboardPresent = true;
    bool MousePresent = true;
    bool FailReads = false; // every read fails, as a lost device does
    uint8_t Keys[256] = {};
    std::vector<KKeyPress> Presses;
    uint8_t KeysAtLastPresses[256] = {};
    bool CapsLock = false;
    KMouseRecord Mouse;
    std::vector<KControllerInfo> Controllers;
    KJoystickRecord Joystick;
    std::array<bool, PadCount> PadsPresent{};
    KPadRecord Pads[PadCount];
    int OpenedJoystick = -1;
    int JoystickOpens = 0;
    bool MouseExclusive = false;
    bool ControllersEnabled = true;
    int RumbleCalls = 0;
    uint16_t LastRumbleLow = 0;
    uint16_t LastRumbleHigh = 0;
    uint32_t LastRumbleMs = 0;
};
