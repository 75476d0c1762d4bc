// Keyboard and mouse: state kept from the events of the main window.
#include "platform/input/KSdlInputDevices.h"

#include "platform/KPlatform.h"
#include "platform/KPlatformEvents.h"
#include "platform/input/KScanCodes.h"

#include <algorithm>
#include <cstring>

namespace {

// DirectInput's button order: left, right, middle, then the side buttons.
int MouseButtonIndex(int sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return (sdlButton >= 4 && sdlButton <= 8) ? sdlButton - 1 : -1;
    }
}

// One wheel notch is WHEEL_DELTA (120) in the records the engine reads.
constexpr int32_t kWheelDelta = 120;

constexpr uint8_t kLeftShift = 0x2A, kRightShift = 0x36, kCapsLock = 0x3A;

} // namespace

std::unique_ptr<KInputDevices> KCreateSdlInputDevices() { return std::make_unique<KSdlInputDevices>(); }

KSdlInputDevices::KSdlInputDevices()
{
    KPlatform::Init();
    Started = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
}

KSdlInputDevices::~KSdlInputDevices()
{
    CloseJoystick();
    ClosePads();
    if (SDL_GetRelativeMouseMode())
        SDL_SetRelativeMouseMode(SDL_FALSE);
    if (Started)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

void KSdlInputDevices::HandleEvent(const KEvent& event)
{
    switch (event.Type) {
    case KEventType::KeyDown:
    case KEventType::KeyUp:
        if (uint8_t code = KScanCodeFromSdl(event.Code)) {
            // X is the window system's auto-repeat: a held key, not a new press.
            if (event.Type == KEventType::KeyDown && event.X == 0)
                RecordPress(code);
            Keys[code] = event.Type == KEventType::KeyDown ? 0x80 : 0;
            KeyTapped[code] |= Keys[code];
            KeyReleased[code] |= Keys[code] ? 0 : 1;
        }
        break;
    case KEventType::MouseMotion:
        Mouse.X += event.X;
        Mouse.Y += event.Y;
        break;
    case KEventType::MouseWheel:
        Mouse.Z += event.Y * kWheelDelta;
        break;
    case KEventType::MouseButtonDown:
    case KEventType::MouseButtonUp: {
        int index = MouseButtonIndex(event.Code);
        if (index >= 0) {
            Mouse.Buttons[index] = event.Type == KEventType::MouseButtonDown ? 0x80 : 0;
            ButtonTapped[index] |= Mouse.Buttons[index];
        }
        break;
    }
    case KEventType::FocusLost:
        ReleaseAll();
        break;
    default:
        break;
    }
}

// Shift is taken from the key array as it stands when the press arrives: the
// events come in the order they happened, so that is the Shift of its moment.
void KSdlInputDevices::RecordPress(uint8_t code)
{
    if (PressCount >= MaxKeyPresses)
        return;
    const bool shift = Keys[kLeftShift] || Keys[kRightShift];
    Presses[PressCount++] = {code, uint8_t(shift ? KModShift : 0)};
}

// The window system's Caps Lock state is read after the pump, so it is the
// state after the last press; walking back, every Caps Lock press flips it.
size_t KSdlInputDevices::ReadKeyPresses(KKeyPress presses[MaxKeyPresses])
{
    bool capsLock = IsCapsLockOn();
    for (size_t i = PressCount; i-- > 0;) {
        if (capsLock)
            Presses[i].Modifiers |= KModCapsLock;
        if (Presses[i].Code == kCapsLock)
            capsLock = !capsLock;
    }
    const size_t count = PressCount;
    std::copy(Presses, Presses + count, presses);
    PressCount = 0;
    return count;
}

void KSdlInputDevices::ReleaseAll()
{
    memset(Keys, 0, sizeof(Keys));
    memset(KeyTapped, 0, sizeof(KeyTapped));
    memset(KeyReleased, 0, sizeof(KeyReleased));
    memset(Mouse.Buttons, 0, sizeof(Mouse.Buttons));
    memset(ButtonTapped, 0, sizeof(ButtonTapped));
}

bool KSdlInputDevices::ReadKeyboard(uint8_t keys[256])
{
    for (int i = 0; i < 256; ++i) {
        uint8_t down = Keys[i] | KeyTapped[i];
        const bool pressedAgain = KeyReported[i] && KeyReleased[i] && KeyTapped[i];
        if (pressedAgain)
            down = 0; // KeyTapped stays set: the press is read next time
        else
            KeyTapped[i] = 0;
        KeyReleased[i] = 0;
        KeyReported[i] = down;
        keys[i] = down;
    }
    return true;
}

bool KSdlInputDevices::ReadMouse(KMouseRecord& mouse)
{
    mouse = Mouse;
    for (int i = 0; i < 8; ++i)
        mouse.Buttons[i] = Mouse.Buttons[i] | ButtonTapped[i];
    memset(ButtonTapped, 0, sizeof(ButtonTapped));
    Mouse.X = Mouse.Y = Mouse.Z = 0;
    return true;
}

void KSdlInputDevices::SetMouseExclusive(bool exclusive)
{
    // Refused by drivers without a pointer (offscreen); the mouse then stays free.
    SDL_SetRelativeMouseMode(exclusive ? SDL_TRUE : SDL_FALSE);
}
