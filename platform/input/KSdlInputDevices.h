#pragma once
// The input devices on SDL: keyboard and mouse from the pump's events,
// joysticks through SDL_Joystick, pads through SDL_GameController.
#include "platform/KInputDevices.h"
#include "platform/input/KControllerMappings.h"

#include <SDL.h>

#include <unordered_set>

class KSdlInputDevices : public KInputDevices {
public:
    KSdlInputDevices();
    ~KSdlInputDevices() override;
    KSdlInputDevices(const KSdlInputDevices&) = delete;
    KSdlInputDevices& operator=(const KSdlInputDevices&) = delete;

    void HandleEvent(const KEvent& event) override;
    bool ReadKeyboard(uint8_t keys[256]) override;
    bool ReadMouse(KMouseRecord& mouse) override;
    bool HasKeyboard() const override { return true; }
    size_t ReadKeyPresses(KKeyPress presses[MaxKeyPresses]) override;
    bool IsCapsLockOn() const override { return (SDL_GetModState() & KMOD_CAPS) != 0; }
    bool HasMouse() const override { return true; }
    void SetMouseExclusive(bool exclusive) override;

    std::vector<KControllerInfo> ListControllers() override;
    bool OpenJoystick(int index) override;
    void CloseJoystick() override;
    bool HasJoystick() const override { return Joystick != nullptr; }
    bool ReadJoystick(KJoystickRecord& joystick) override;

    std::array<bool, PadCount> RefreshPads() override;
    bool ReadPad(int pad, KPadRecord& record) override;
    void RumblePad(int pad, uint16_t low, uint16_t high, uint32_t durationMs) override;
    void EnableControllers(bool enabled) override;
    int AddControllerMappings(const std::string& enginePath) override;

private:
    void ReleaseAll();
    void RecordPress(uint8_t code);
    void ClosePads();

    bool Started = false;
    uint8_t Keys[256] = {};
    KMouseRecord Mouse;
    // Pressed since the last read: a tap shorter than a frame still reads as
    // down for one frame instead of vanishing between two polls.
    uint8_t KeyTapped[256] = {};
    uint8_t ButtonTapped[8] = {};
    // A key read as down last time that was let go and pressed again before
    // this read would read as one long hold: the second press is kept for the
    // next read, with the key up in this one (a fast typist's doubled letter
    // at a low frame rate).
    uint8_t KeyReleased[256] = {};
    uint8_t KeyReported[256] = {};
    // Presses since the last read, in the order their events came. Caps Lock is
    // filled in at the read (see ReadKeyPresses).
    KKeyPress Presses[MaxKeyPresses];
    size_t PressCount = 0;
    // Device indices of the last list; SDL renumbers them when devices come and go.
    std::vector<int> ListedDevices;
    SDL_Joystick* Joystick = nullptr;
    SDL_GameController* Pads[PadCount] = {};
    KPadRecord LastPad[PadCount];
    bool ControllersEnabled = true;

    // Hands SDL the database's mappings for a device before SDL is asked
    // whether it is a game controller.
    void GiveMappingsFor(int deviceIndex);
    KControllerMappings Mappings;
    std::unordered_set<std::string> GivenMappings;
};
