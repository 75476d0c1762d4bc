#pragma once
// The input devices: keyboard, mouse, joysticks and game controllers.
//
// The engine's input manager samples these once per frame into records shaped
// like the ones its control evaluation was designed around: 256 keyboard bytes
// indexed by DirectInput scan code, a DIMOUSESTATE2-style mouse, a DIJOYSTATE2-
// style joystick and four XInput-style pads. This interface hides where the
// samples come from.
//
// Rules the backends keep:
// - Keyboard and mouse are built from the events the application's pump drains
//   (HandleEvent), so the state a test injects as events is the state read.
//   Mouse motion and wheel are summed between two ReadMouse calls, and a key
//   or button pressed and released between two reads reads as down once.
// - Losing focus releases every key and button: a key held while the window
//   lost focus never stays down.
// - Beside the key array, the presses since the last read are kept in the
//   order they happened, each with the modifiers of its moment: a text reader
//   at a low frame rate gets several presses in one frame, and the key array
//   alone cannot tell their order, a key pressed twice, or which of them Shift
//   was held for. The window system's auto-repeat is not a press.
// - Controllers are listed in the system's order. A "pad" is a controller the
//   system knows as a game controller; pad i is the i-th of them in that list.
// - Pad records use XInput's conventions: y of both sticks points up, triggers
//   are 0-255, sticks -32768..32767.
// - Rumble lasts a limited time and must be sent again every frame, so a game
//   that stops polling stops shaking the pad.
// - While controllers are disabled (the window is inactive) pads read neutral
//   and do not rumble.
//
// Main thread only. The SDL backend lives in platform/input/; the null backend
// there is a record tests fill by hand.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct KEvent;

struct KMouseRecord {
    int32_t X = 0; // motion since the last read
    int32_t Y = 0;
    int32_t Z = 0; // wheel, 120 per notch
    uint8_t Buttons[8] = {};
};

struct KJoystickRecord {
    static constexpr uint32_t HatCentred = 0xFFFF;
    int32_t X = 0, Y = 0, Z = 0, RotX = 0, RotY = 0, RotZ = 0;
    int32_t Slider[2] = {};
    uint32_t Hat[4] = {HatCentred, HatCentred, HatCentred, HatCentred};
    uint8_t Buttons[128] = {};
    int32_t VelX = 0, VelY = 0, VelZ = 0, VelRotX = 0, VelRotY = 0, VelRotZ = 0;
    int32_t VelSlider[2] = {};
    int32_t AccX = 0, AccY = 0, AccZ = 0, AccRotX = 0, AccRotY = 0, AccRotZ = 0;
    int32_t AccSlider[2] = {};
    int32_t ForceX = 0, ForceY = 0, ForceZ = 0, ForceRotX = 0, ForceRotY = 0, ForceRotZ = 0;
    int32_t ForceSlider[2] = {};
};

struct KPadRecord {
    uint32_t PacketNumber = 0;
    uint16_t Buttons = 0;
    uint8_t LeftTrigger = 0;
    uint8_t RightTrigger = 0;
    int16_t ThumbLX = 0, ThumbLY = 0, ThumbRX = 0, ThumbRY = 0;
};

// Button mask bits of KPadRecord::Buttons.
enum KPadButton : uint16_t {
    KPadDPadUp = 0x0001,
    KPadDPadDown = 0x0002,
    KPadDPadLeft = 0x0004,
    KPadDPadRight = 0x0008,
    KPadStart = 0x0010,
    KPadBack = 0x0020,
    KPadLeftThumb = 0x0040,
    KPadRightThumb = 0x0080,
    KPadLeftShoulder = 0x0100,
    KPadRightShoulder = 0x0200,
    KPadGuide = 0x0400,
    KPadA = 0x1000,
    KPadB = 0x2000,
    KPadX = 0x4000,
    KPadY = 0x8000,
};

// What was held or locked when a key went down.
enum KKeyModifier : uint8_t {
    KModShift = 0x01,
    KModCapsLock = 0x02,
};

struct KKeyPress {
    uint8_t Code = 0; // DirectInput scan code
    uint8_t Modifiers = 0; // KKeyModifier bits
};

struct KControllerInfo {
    std::array<uint8_t, 16> InstanceGuid{}; // unique per attached device
    std::array<uint8_t, 16> ProductGuid{};
    std::string InstanceName; // CP1252
    std::string ProductName;  // CP1252
    bool IsGameController = false;
};

class KInputDevices {
public:
    static constexpr int PadCount = 4;
    // Far more than anyone types in one frame, even a frame of a second.
    static constexpr size_t MaxKeyPresses = 128;

    virtual ~KInputDevices() = default;

    // Keyboard, mouse and focus events of the main window.
    virtual void HandleEvent(const KEvent& event) = 0;
    // False when the device cannot be read now; the record is left as it was.
    virtual bool ReadKeyboard(uint8_t keys[256]) = 0;
    virtual bool ReadMouse(KMouseRecord& mouse) = 0;
    virtual bool HasKeyboard() const = 0;
    // The presses since the last read, oldest first, at most MaxKeyPresses (the
    // first ones are kept: they start the line being typed); the number written.
    virtual size_t ReadKeyPresses(KKeyPress presses[MaxKeyPresses]) = 0;
    // The window system's Caps Lock state, which the key array cannot tell:
    // the lock toggles on a press, not while the key is held.
    virtual bool IsCapsLockOn() const { return false; }
    virtual bool HasMouse() const = 0;
    // Takes or releases the pointer (relative mouse mode).
    virtual void SetMouseExclusive(bool exclusive) = 0;

    virtual std::vector<KControllerInfo> ListControllers() = 0;
    // Opens controller index of the last list as the joystick; false when it cannot.
    virtual bool OpenJoystick(int index) = 0;
    virtual void CloseJoystick() = 0;
    virtual bool HasJoystick() const = 0;
    virtual bool ReadJoystick(KJoystickRecord& joystick) = 0;

    // Opens the first PadCount game controllers again; which pads answer.
    virtual std::array<bool, PadCount> RefreshPads() = 0;
    virtual bool ReadPad(int pad, KPadRecord& record) = 0;
    // Speeds 0-65535 for durationMs; a later call replaces an earlier one.
    virtual void RumblePad(int pad, uint16_t low, uint16_t high, uint32_t durationMs) = 0;
    virtual void EnableControllers(bool enabled) = 0;
    // Adds controller mappings from a file in SDL's gamecontrollerdb format;
    // the number of mapping lines taken, or -1 when the file cannot be read.
    // A file over KControllerMappings::MaxFileBytes is read only that far.
    virtual int AddControllerMappings(const std::string& enginePath) = 0;
};

std::unique_ptr<KInputDevices> KCreateSdlInputDevices();
