/*
 * Samples the devices into a current and a previous snapshot and answers key queries from the
 * pair. Initialize or RefreshDevices lists the controllers and may select one; that choice sets
 * the mode, which decides whether a poll fills the joystick record or the pads. A failed mouse,
 * keyboard or joystick read raises a flag, which the same poll handles before the hook runs. Key
 * repeat timers live in the current snapshot: readers change them between polls, and the next poll
 * counts them down.
 */
#include "input/KInputMgr.h"

#include "input/journal/KJournalRecords.h"
#include "platform/KPlatformEvents.h"

#include <algorithm>
#include <cstring>

namespace {

KInputMgr* g_InputMgr = nullptr;
KInputPollHook* g_PollHook = nullptr;

// Text entry repeat: the first repeat after a quarter second, then twenty a second.
constexpr float kKeyRepeatDelay = 0.25f;
constexpr float kKeyRepeatInterval = 0.05f;

void ZeroJoystick(KJoystickRecord& joystick) { joystick = KJoystickRecord(); }

} // namespace

// Creates the manager on first use, also after Destroy; Peek and Exists never create one.
KInputMgr& KInputMgr::Instance()
{
    if (!g_InputMgr)
        g_InputMgr = new KInputMgr();
    return *g_InputMgr;
}

KInputMgr* KInputMgr::Peek() { return g_InputMgr; }
bool KInputMgr::Exists() { return g_InputMgr != nullptr; }

void KInputMgr::Destroy()
{
    delete g_InputMgr;
    g_InputMgr = nullptr;
}

void KInputMgr::SetDevices(std::unique_ptr<KInputDevices> devices) { Devices = std::move(devices); }

bool KInputMgr::Initialize(bool usePreferred, const std::string& mappingsPath)
{
    NeedsReacquireFlag = false;
    SelectedJoystick = -1;
    XInputMode = false;
    if (!Devices)
        Devices = KCreateSdlInputDevices();
    if (!mappingsPath.empty())
        Devices->AddControllerMappings(mappingsPath);
    Devices->CloseJoystick();
    EnumerateControllers();
    PreferredJoystick = Joysticks.empty() ? -1 : 0;
    if (usePreferred && PreferredJoystick >= 0)
        SelectJoystick(PreferredJoystick);
    return true;
}

// SelectedJoystick is an index into this list, so callers drop the selection before the list is
// rebuilt.
void KInputMgr::EnumerateControllers()
{
    Joysticks.clear();
    for (const KControllerInfo& device : Devices->ListControllers()) {
        KJoystickInfo info;
        info.device = device;
        info.isXInput = device.IsGameController;
        Joysticks.push_back(info);
    }
}

void KInputMgr::RefreshDevices(bool usePreferred, KNameId fallbackName)
{
    if (!Devices)
        return;
    // The name must be read before the selection is dropped: indexes can shift when the list is
    // rebuilt, so a controller at index 1 may come back at 0.
    KNameId keep = SelectedJoystick >= 0 ? GetSelectedJoystickName() : fallbackName;
    SelectJoystick(-1);
    EnumerateControllers();
    PreferredJoystick = Joysticks.empty() ? -1 : 0;
    if (usePreferred && PreferredJoystick >= 0)
        SelectJoystick(PreferredJoystick);
    // Runs after the preferred choice so that a kept name wins; a name no longer listed leaves
    // that choice standing.
    SelectJoystickByName(keep);
    Reacquire();
}

void KInputMgr::HandleEvent(const KEvent& event)
{
    if (Devices)
        Devices->HandleEvent(event);
}

void KInputMgr::SelectJoystickByName(KNameId name)
{
    if (name == KEmptyName() || name == KNullName() || Joysticks.empty())
        return;
    // Of several controllers with the same name, the first listed is taken.
    for (size_t i = 0; i < Joysticks.size(); ++i) {
        if (KName(Joysticks[i].device.InstanceName) == name) {
            SelectJoystick(int(i));
            return;
        }
    }
}

// Closes the open joystick first, whatever comes next. An index outside the list means no
// selection, and a game controller is not opened here because the pad reads serve it.
void KInputMgr::SelectJoystick(int index)
{
    if (Devices)
        Devices->CloseJoystick();
    if (index < 0 || size_t(index) >= Joysticks.size()) {
        SelectedJoystick = -1;
        XInputMode = false;
        return;
    }
    SelectedJoystick = index;
    if (Joysticks[size_t(index)].isXInput) {
        XInputMode = true;
        return;
    }
    XInputMode = false;
    // A device that cannot be opened stays selected and reads as zeros.
    Devices->OpenJoystick(index);
}

KNameId KInputMgr::GetSelectedJoystickName() const
{
    if (SelectedJoystick < 0 || size_t(SelectedJoystick) >= Joysticks.size())
        return KEmptyName();
    return KName(Joysticks[size_t(SelectedJoystick)].device.InstanceName);
}

void KInputMgr::RefreshPads()
{
    std::array<bool, KInputDevices::PadCount> connected{};
    if (Devices)
        connected = Devices->RefreshPads();
    for (int i = 0; i < KInputDevices::PadCount; ++i)
        PadConnected[i] = connected[size_t(i)];
}

void KInputMgr::Poll(float dt)
{
    FrameTime = dt;
    InverseFrameTime = dt > 0.0f ? 1.0f / dt : 0.0f;
    // Must come before the reads. It also carries over a state the hook put in place, so after a
    // replaced poll the next comparison is against the replacement.
    Previous = Current;
    PollMouse();
    PollKeyboard();
    PollKeyPresses();
    PolledCapsLock = Devices && Devices->IsCapsLockOn();
    PollJoystick();
    if (XInputMode)
        PollPads(dt);
    CountDownKeyRepeat(dt);
    if (NeedsReacquireFlag)
        ReacquireDevices();
    // Last, so that the hook sees the finished poll and nothing overwrites what it puts in place.
    if (g_PollHook)
        g_PollHook->AfterPoll(*this, dt);
}

void KInputMgr::SetPollHook(KInputPollHook* hook) { g_PollHook = hook; }

void KInputMgr::ReadPolled(KPolledInput& polled) const
{
    memcpy(polled.Keys, Current.keys, sizeof polled.Keys);
    polled.Mouse = Current.mouse;
    polled.Joystick = Current.joystick;
    for (int i = 0; i < KInputDevices::PadCount; ++i)
        polled.Pads[i] = Current.pads[i];
    polled.PressCount = uint32_t(PressCount);
    for (size_t i = 0; i < PressCount; ++i)
        polled.Presses[i] = Presses[i];
    polled.CapsLock = PolledCapsLock;
    polled.XInputMode = XInputMode;
}

void KInputMgr::ReplacePolled(const KPolledInput& polled)
{
    memcpy(Current.keys, polled.Keys, sizeof Current.keys);
    Current.mouse = polled.Mouse;
    Current.joystick = polled.Joystick;
    for (int i = 0; i < KInputDevices::PadCount; ++i)
        Current.pads[i] = polled.Pads[i];
    // The count comes from the record, so it is capped at the size of Presses before the loop
    // writes there.
    PressCount = std::min<size_t>(polled.PressCount, KInputDevices::MaxKeyPresses);
    for (size_t i = 0; i < PressCount; ++i)
        Presses[i] = polled.Presses[i];
    PolledCapsLock = polled.CapsLock;
    XInputMode = polled.XInputMode;
}

void KInputMgr::PollMouse()
{
    if (!Devices || !Devices->HasMouse()) {
        Current.mouse = KMouseRecord();
        return;
    }
    if (!Devices->ReadMouse(Current.mouse)) {
        NeedsReacquireFlag = true;
        // Buttons stay as they were; last frame's motion must not count twice.
        Current.mouse.X = Current.mouse.Y = Current.mouse.Z = 0;
    }
}

void KInputMgr::PollKeyboard()
{
    // Without a keyboard the keys are cleared; otherwise one held when it went away would stay
    // down in every later snapshot.
    if (!Devices || !Devices->HasKeyboard()) {
        memset(Current.keys, 0, sizeof(Current.keys));
        return;
    }
    if (!Devices->ReadKeyboard(Current.keys))
        NeedsReacquireFlag = true;
}

void KInputMgr::PollKeyPresses()
{
    PressCount = (Devices && Devices->HasKeyboard()) ? Devices->ReadKeyPresses(Presses) : 0;
}

void KInputMgr::PollJoystick()
{
    if (!Devices || !Devices->HasJoystick() || XInputMode) {
        ZeroJoystick(Current.joystick);
        return;
    }
    if (!Devices->ReadJoystick(Current.joystick))
        NeedsReacquireFlag = true;
}

void KInputMgr::PollPads(float dt)
{
    bool anyRead = false;
    for (int i = 0; i < KInputDevices::PadCount; ++i) {
        if (!PadConnected[i])
            continue;
        // A pad that fails to read is skipped by later polls until RefreshPads marks it connected
        // again.
        if (!Devices->ReadPad(i, Current.pads[i])) {
            PadConnected[i] = false;
            continue;
        }
        anyRead = true;
    }
    // One clock step per frame, however many pads answered.
    if (anyRead && !RumblePaused) {
        RumbleClock += dt;
        MixRumble();
    }
}

void KInputMgr::CountDownKeyRepeat(float dt)
{
    for (float& left : Current.keyRepeat)
        left = std::max(left - dt, 0.0f);
}

void KInputMgr::ReacquireDevices()
{
    if (Devices && SelectedJoystick >= 0 && !XInputMode && !Devices->HasJoystick())
        Devices->OpenJoystick(SelectedJoystick);
    // Cleared whether or not the joystick opened. With none open, PollJoystick writes zeros and
    // does not raise the flag, so a lost device is not retried every frame.
    NeedsReacquireFlag = false;
}

void KInputMgr::Reacquire()
{
    if (!Devices)
        return;
    ReacquireDevices();
    if (Exclusive) {
        Devices->SetMouseExclusive(true);
        MouseReleased = false;
    }
    Devices->EnableControllers(true);
    RefreshPads();
}

// Exclusive keeps its value, which is how Reacquire knows to capture the mouse again.
void KInputMgr::Unacquire()
{
    if (!Devices)
        return;
    // The pointer stays free until the window is activated again.
    Devices->SetMouseExclusive(false);
    MouseReleased = true;
}

void KInputMgr::EnableControllers(bool enabled)
{
    if (Devices)
        Devices->EnableControllers(enabled);
}

void KInputMgr::SetExclusive(bool exclusive)
{
    Exclusive = exclusive;
    MouseReleased = false;
    if (Devices)
        Devices->SetMouseExclusive(exclusive);
}

void KInputMgr::SetRumblePaused(bool paused)
{
    // A paused PollPads no longer mixes rumble, so the motors are stopped here; otherwise the last
    // strength sent could run on.
    if (XInputMode && PadConnected[0] && Devices) {
        Devices->RumblePad(0, 0, 0, 0);
        RumbleSent = false;
    }
    RumblePaused = paused;
}

// Makes the scale symmetric around 0: 1 gives 2, -1 gives 0.5, 0 gives 1. For negative scalars the
// divisor is at least 1.
void KInputMgr::SetMouseScalar(float scalar)
{
    MouseMultiplier = scalar >= 0.0f ? 1.0f + scalar : 1.0f / (1.0f - scalar);
}

bool KInputMgr::IsKeyDown(int code) const { return code >= 0 && code < 256 && Current.keys[code] != 0; }
bool KInputMgr::WasKeyDown(int code) const { return code >= 0 && code < 256 && Previous.keys[code] != 0; }

// True on the press and again whenever the timer runs out. With frames of 0.1 s the timer goes
// 0.25, 0.15, 0.05, 0, so the third frame after the press repeats. A repeat is used up by the
// first caller, while on the press frame each caller gets true.
bool KInputMgr::KeyRepeat(int code)
{
    if (!IsKeyDown(code))
        return false;
    float& left = Current.keyRepeat[code];
    if (!WasKeyDown(code)) {
        left = kKeyRepeatDelay;
        return true;
    }
    if (left <= 0.0f) {
        left = kKeyRepeatInterval;
        return true;
    }
    return false;
}

void KInputMgr::RestartKeyRepeat(int code)
{
    if (code >= 0 && code < 256)
        Current.keyRepeat[code] = kKeyRepeatDelay;
}

// Relies on RestartKeyRepeat having set the first delay at the press; with the timer still at 0,
// the key would repeat on the very next frame.
bool KInputMgr::KeyHeldRepeat(int code)
{
    if (!IsKeyDown(code) || !WasKeyDown(code))
        return false;
    float& left = Current.keyRepeat[code];
    if (left > 0.0f)
        return false;
    left = kKeyRepeatInterval;
    return true;
}
