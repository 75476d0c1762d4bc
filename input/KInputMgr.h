#pragma once
// KInputMgr: the engine's single owner of the input devices.
//
// Once per engine frame Poll samples keyboard, mouse, the selected controller
// and the pads into the current snapshot, after copying the whole snapshot to
// the previous one, so every reader can tell a held key from one pressed this
// frame. Controls (KControlMgr), binding capture, the console and the engine
// frame read the snapshots; nothing else talks to the devices.
//
// Rules:
// - A controller the system knows as a game controller is read as pads
//   (xinputMode); any other selected controller fills the joystick record.
//   The pads are the first four game controllers; only pad 0 vibrates.
// - Keyboard and mouse are fed by the application's pump (HandleEvent); a poll
//   samples what the events built since the last poll.
// - Beside the snapshot the poll keeps the frame's key presses in the order
//   they happened, each with its own Shift and Caps Lock. Text entry (the
//   console) types from them; controls keep reading the snapshot.
// - Menus that list devices destroy the manager and initialise a new one, so
//   no one keeps a pointer to it across frames: ask Instance() each time.
// - A poll hook (the input journal) sees the manager after every poll, and
//   may put a recorded poll's state in place of the devices' (KPolledInput).
//   The hook is process-wide, so it outlives a manager made again.
// - Main thread only.
#include "content/KNameTable.h"
#include "input/KInputState.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct KEvent;
struct KPolledInput;
class KInputMgr;

class KInputPollHook {
public:
    virtual ~KInputPollHook() = default;
    virtual void AfterPoll(KInputMgr& input, float dt) = 0;
};

class KInputMgr {
public:
    // Rumble goes out for this long and is sent again every poll, so a game
    // that stops polling stops shaking the pad; long enough to bridge slow frames.
    static constexpr uint32_t RumbleDurationMs = 250;

    static KInputMgr& Instance();
    static KInputMgr* Peek();
    static bool Exists();
    static void Destroy();

    // The devices to read; the SDL devices when none were given before Initialize.
    void SetDevices(std::unique_ptr<KInputDevices> devices);
    KInputDevices* GetDevices() { return Devices.get(); }

    // Lists the controllers and, when usePreferred, selects the preferred one
    // (the first listed). Controller mappings from mappingsPath, when it names a
    // file, are added first so the devices they describe count as game controllers.
    bool Initialize(bool usePreferred, const std::string& mappingsPath = std::string());
    // A controller came or went: list again, keep the selection by name (or
    // take the preferred one when usePreferred and nothing is kept), then
    // the activation's Reacquire.
    void RefreshDevices(bool usePreferred, KNameId fallbackName);
    void HandleEvent(const KEvent& event);

    void SelectJoystickByName(KNameId name);
    void SelectJoystick(int index);
    KNameId GetSelectedJoystickName() const;
    std::vector<KJoystickInfo> GetJoysticks() const { return Joysticks; }
    int GetSelectedJoystick() const { return SelectedJoystick; }
    int GetPreferredJoystick() const { return PreferredJoystick; }
    bool IsXInputMode() const { return XInputMode; }

    void RefreshPads();
    bool IsPadConnected(int pad) const { return pad >= 0 && pad < KInputDevices::PadCount && PadConnected[pad]; }
    void Poll(float dt);
    void Reacquire();
    void Unacquire();
    void EnableControllers(bool enabled);
    void SetExclusive(bool exclusive);
    void SetRumblePaused(bool paused);
    void SetMouseScalar(float scalar);

    bool IsKeyDown(int code) const;
    bool WasKeyDown(int code) const;
    bool KeyRepeat(int code);
    // This frame's key presses, oldest first.
    const KKeyPress* GetKeyPresses() const { return Presses; }
    size_t GetKeyPressCount() const { return PressCount; }
    // A reader that typed a press: the key's repeat waits its first delay again.
    void RestartKeyRepeat(int code);
    // KeyRepeat's timing for a key held since an earlier frame only; its first
    // press reaches a reader through the frame's presses instead.
    bool KeyHeldRepeat(int code);
    // As the last poll found it.
    bool IsCapsLockOn() const { return PolledCapsLock; }

    // The hook every poll ends with; null for none.
    static void SetPollHook(KInputPollHook* hook);
    // What the last poll left for the readers, and the same put back.
    void ReadPolled(KPolledInput& polled) const;
    void ReplacePolled(const KPolledInput& polled);

    // Vibration of pad 0: one-shot envelopes, and envelopes addressed by key
    // that a later call with the same key replaces. Times are on the rumble
    // clock (GetRumbleClock), which stands still while rumble is paused.
    void AddRumble(const KRumbleEnvelope& envelope);
    void SetKeyedRumble(int32_t key, const KRumbleEnvelope& envelope);
    void StopKeyedRumble(int32_t key);
    float GetRumbleClock() const { return RumbleClock; }
    size_t GetRumbleCount() const { return RumbleEnvelopes.size() + KeyedRumble.size(); }

    const KInputState& GetCurrent() const { return Current; }
    const KInputState& GetPrevious() const { return Previous; }
    float GetMouseMultiplier() const { return MouseMultiplier; }
    float GetFrameTime() const { return FrameTime; }
    float GetInverseFrameTime() const { return InverseFrameTime; }
    bool NeedsReacquire() const { return NeedsReacquireFlag; }

private:
    KInputMgr() = default;
    void EnumerateControllers();
    void PollMouse();
    void PollKeyboard();
    void PollKeyPresses();
    void PollJoystick();
    void PollPads(float dt);
    void CountDownKeyRepeat(float dt);
    void MixRumble();
    void ReacquireDevices();

    bool NeedsReacquireFlag = false;
    bool XInputMode = false;
    std::vector<KJoystickInfo> Joysticks;
    int SelectedJoystick = -1;
    int PreferredJoystick = -1;
    KInputState Current;
    KInputState Previous;
    KKeyPress Presses[KInputDevices::MaxKeyPresses];
    size_t PressCount = 0;
    bool PolledCapsLock = false;
    bool PadConnected[KInputDevices::PadCount] = {};
    std::vector<KRumbleEnvelope> RumbleEnvelopes;
    std::map<int32_t, KRumbleEnvelope> KeyedRumble;
    float RumbleClock = 0.0f;
    bool RumblePaused = false;
    float MouseMultiplier = 1.0f;
    float FrameTime = 0.0f;
    float InverseFrameTime = 0.0f;

    std::unique_ptr<KInputDevices> Devices;
    bool Exclusive = false;
    bool MouseReleased = false;
    bool RumbleSent = false;
};
