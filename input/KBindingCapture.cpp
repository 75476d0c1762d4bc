/*
 * Turns the difference between the input manager's current and previous snapshots into one
 * binding. Each helper tests one kind of input and writes the binding only when it returns true.
 * Mouse motion is tried first, then mouse buttons and keys, then pad 0 or the joystick depending
 * on the XInput mode. CaptureBinding judges mouse motion by a single frame, KCapturePrompt::Step
 * by sums kept across frames, and both go on through CaptureAfterMotion. Step belongs once in each
 * frame, since every call adds that frame's motion and a press shows only while the snapshots
 * differ.
 */
#include "input/KBindingCapture.h"

#include "input/KControlMgr.h"
#include "input/KInputMgr.h"

#include <cmath>
#include <cstdlib>

namespace {

// Thresholds: mouse counts in one frame, half deflection for sticks and axes,
// a quarter of the trigger's travel, and the smallest hat component that counts.
constexpr int32_t kMouseCounts = 10;
constexpr int32_t kHalfDeflection = 16384;
constexpr int32_t kTriggerPull = 64;
constexpr float kHatComponent = 0.01f;
// Hat angles are in hundredths of a degree: 9000 is a quarter turn and becomes pi / 2.
constexpr float kHundredthsToRadians = 3.14159265358979f / 18000.0f;

float SignOf(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// A fresh crossing in either direction: 16000 to -17000 counts, but -20000 to 20000 does not,
// because the magnitude was already past the threshold.
bool Crossed(int32_t cur, int32_t prev)
{
    // Widened first, because the absolute value of the lowest int32_t does not fit in 32 bits.
    return std::abs(int64_t(cur)) > kHalfDeflection && std::abs(int64_t(prev)) <= kHalfDeflection;
}

bool CaptureMouseMotion(const KMouseRecord& mouse, KBinding& binding)
{
    const int32_t axes[3] = {mouse.X, mouse.Y, mouse.Z};
    for (int i = 0; i < 3; ++i) {
        if (std::abs(int64_t(axes[i])) > kMouseCounts) {
            // Relies on the X, Y and Z ids being consecutive. X wins over a larger Y: 12 and 50
            // counts give Mouse X.
            binding = KBinding::Axis(KAxisMouseX + i, SignOf(float(axes[i])));
            return true;
        }
    }
    return false;
}

bool CaptureMouseButton(const KInputState& cur, const KInputState& prev, KBinding& binding)
{
    // When several buttons go down in the same frame, the lowest index wins; CaptureKey settles
    // ties the same way.
    for (int i = 0; i < 8; ++i) {
        if (cur.mouse.Buttons[i] && !prev.mouse.Buttons[i]) {
            binding = KBinding::Button(KDeviceMouse, i);
            return true;
        }
    }
    return false;
}

bool CaptureKey(const KInputState& cur, const KInputState& prev, KBinding& binding)
{
    for (int i = 0; i < 256; ++i) {
        if (cur.keys[i] && !prev.keys[i]) {
            binding = KBinding::Button(KDeviceKeyboard, i);
            return true;
        }
    }
    return false;
}

// Pad 0: triggers and thumb axes replace anything found on keyboard or mouse;
// its buttons count only when nothing else was found.
bool CapturePad(const KPadRecord& cur, const KPadRecord& prev, bool found, KBinding& binding)
{
    if (cur.LeftTrigger > kTriggerPull && prev.LeftTrigger <= kTriggerPull) {
        binding = KBinding::Axis(KAxisPadLT, 1.0f);
        return true;
    }
    if (cur.RightTrigger > kTriggerPull && prev.RightTrigger <= kTriggerPull) {
        binding = KBinding::Axis(KAxisPadRT, 1.0f);
        return true;
    }
    // The order must follow the ids from KAxisPadLSX to KAxisPadRSY, because the loop index is
    // added to the first id.
    const int32_t curAxes[4] = {cur.ThumbLX, cur.ThumbLY, cur.ThumbRX, cur.ThumbRY};
    const int32_t prevAxes[4] = {prev.ThumbLX, prev.ThumbLY, prev.ThumbRX, prev.ThumbRY};
    for (int i = 0; i < 4; ++i) {
        if (Crossed(curAxes[i], prevAxes[i])) {
            binding = KBinding::Axis(KAxisPadLSX + i, SignOf(float(curAxes[i])));
            return true;
        }
    }
    // The binding still holds the mouse or keyboard input, so it stands, and the pad's buttons are
    // not looked at.
    if (found)
        return true;
    // The code stored is the button's mask, not its bit number: bit 12 is stored as 4096.
    for (uint32_t bit = 1; bit <= 0x8000; bit <<= 1) {
        if ((cur.Buttons & bit) && !(prev.Buttons & bit)) {
            binding = KBinding::Button(KDevicePad, int32_t(bit));
            return true;
        }
    }
    return false;
}

// Both arrays must hold count values in the order of consecutive axis ids: with firstAxis 11,
// index 2 gives id 13.
bool CaptureAxisRun(const int32_t* cur, const int32_t* prev, int count, int32_t firstAxis, KBinding& binding)
{
    for (int i = 0; i < count; ++i) {
        if (Crossed(cur[i], prev[i])) {
            binding = KBinding::Axis(firstAxis + i, SignOf(float(cur[i])));
            return true;
        }
    }
    return false;
}

// Splits the hat's angle into a sine for X and a cosine for Y and looks for a component that has
// just left zero. From centre, 27000 gives hat X with scale -1; the diagonal 4500 raises both
// components, and X is taken because it is tested first.
bool CaptureHat(uint32_t curHat, uint32_t prevHat, KBinding& binding)
{
    if ((curHat & 0xFFFF) == 0xFFFF)
        return false;
    const float curAngle = float(curHat) * kHundredthsToRadians;
    const bool prevCentred = (prevHat & 0xFFFF) == 0xFFFF;
    const float prevAngle = float(prevHat) * kHundredthsToRadians;
    // A centred hat has no angle, so both components count as zero and any direction is new on at
    // least one axis.
    const float prevSin = prevCentred ? 0.0f : std::sin(prevAngle);
    const float prevCos = prevCentred ? 0.0f : std::cos(prevAngle);
    const float curSin = std::sin(curAngle), curCos = std::cos(curAngle);
    // The small threshold absorbs rounding: the cosine of 9000 comes out near zero, not exactly
    // zero, and must not count as Y.
    if (std::fabs(curSin) > kHatComponent && std::fabs(prevSin) <= kHatComponent) {
        binding = KBinding::Axis(KAxisJoyHatX, SignOf(curSin));
        return true;
    }
    if (std::fabs(curCos) > kHatComponent && std::fabs(prevCos) <= kHatComponent) {
        binding = KBinding::Axis(KAxisJoyHatY, SignOf(curCos));
        return true;
    }
    return false;
}

bool CaptureJoystick(const KJoystickRecord& cur, const KJoystickRecord& prev, KBinding& binding)
{
    const int32_t curPos[] = {cur.X, cur.Y, cur.Z, cur.RotX, cur.RotY, cur.RotZ};
    const int32_t prevPos[] = {prev.X, prev.Y, prev.Z, prev.RotX, prev.RotY, prev.RotZ};
    const int32_t curVel[] = {cur.VelX, cur.VelY, cur.VelZ, cur.VelRotX, cur.VelRotY, cur.VelRotZ};
    const int32_t prevVel[] = {prev.VelX, prev.VelY, prev.VelZ, prev.VelRotX, prev.VelRotY, prev.VelRotZ};
    const int32_t curAcc[] = {cur.AccX, cur.AccY, cur.AccZ, cur.AccRotX, cur.AccRotY, cur.AccRotZ};
    const int32_t prevAcc[] = {prev.AccX, prev.AccY, prev.AccZ, prev.AccRotX, prev.AccRotY, prev.AccRotZ};
    const int32_t curF[] = {cur.ForceX, cur.ForceY, cur.ForceZ, cur.ForceRotX, cur.ForceRotY, cur.ForceRotZ};
    const int32_t prevF[] = {prev.ForceX, prev.ForceY, prev.ForceZ, prev.ForceRotX, prev.ForceRotY, prev.ForceRotZ};
    // Each run of six ids ends just before its slider's id (10, 17, 24, 31), so the sliders need a
    // pass of their own.
    if (CaptureAxisRun(curPos, prevPos, 6, 4, binding) || CaptureAxisRun(curVel, prevVel, 6, 11, binding) ||
        CaptureAxisRun(curAcc, prevAcc, 6, 18, binding) || CaptureAxisRun(curF, prevF, 6, 25, binding))
        return true;
    const int32_t curSliders[] = {cur.Slider[0], cur.VelSlider[0], cur.AccSlider[0], cur.ForceSlider[0]};
    const int32_t prevSliders[] = {prev.Slider[0], prev.VelSlider[0], prev.AccSlider[0], prev.ForceSlider[0]};
    const int32_t sliderAxes[] = {KAxisJoyPosSlider, KAxisJoyVelSlider, KAxisJoyAccSlider, KAxisJoyForceSlider};
    for (int i = 0; i < 4; ++i) {
        // Only the positive half of a slider is captured, while the previous value is judged by
        // magnitude: -20000 to 20000 is no fresh crossing.
        if (curSliders[i] > kHalfDeflection && std::abs(int64_t(prevSliders[i])) <= kHalfDeflection) {
            binding = KBinding::Axis(sliderAxes[i], 1.0f);
            return true;
        }
    }
    if (CaptureHat(cur.Hat[0], prev.Hat[0], binding))
        return true;
    for (int i = 0; i < 128; ++i) {
        if (cur.Buttons[i] && !prev.Buttons[i]) {
            binding = KBinding::Button(KDeviceJoystick, i);
            return true;
        }
    }
    return false;
}

// The wheel as CaptureMouseMotion takes it, X and Y from the prompt's sums.
bool CaptureDeliberateMotion(int64_t motionX, int64_t motionY, int32_t wheel, KBinding& binding)
{
    // The limit itself is not enough: a sum of 200 waits, 201 binds. X is tried before Y, and Y
    // before the wheel.
    const int64_t limit = KCapturePrompt::DeliberateMouseCounts;
    if (motionX > limit || motionX < -limit)
        binding = KBinding::Axis(KAxisMouseX, motionX < 0 ? -1.0f : 1.0f);
    else if (motionY > limit || motionY < -limit)
        binding = KBinding::Axis(KAxisMouseY, motionY < 0 ? -1.0f : 1.0f);
    else if (std::abs(int64_t(wheel)) > kMouseCounts)
        binding = KBinding::Axis(KAxisMouseZ, SignOf(float(wheel)));
    else
        return false;
    return true;
}

// The rules after mouse motion, which the caller has tried (motionFound).
bool CaptureAfterMotion(const KInputMgr& input, bool motionFound, KBinding& binding)
{
    const KInputState& cur = input.GetCurrent();
    const KInputState& prev = input.GetPrevious();
    // The short circuit keeps an earlier find from being overwritten by a later test.
    const bool found = motionFound || CaptureMouseButton(cur, prev, binding) || CaptureKey(cur, prev, binding);
    // The pad is tried even after a find, because its triggers and sticks take precedence; the
    // joystick below is tried only when nothing was found.
    if (input.IsXInputMode())
        return CapturePad(cur.pads[0], prev.pads[0], found, binding);
    return found || CaptureJoystick(cur.joystick, prev.joystick, binding);
}

} // namespace

bool CaptureBinding(const KInputMgr& input, KBinding& binding)
{
    return CaptureAfterMotion(input, CaptureMouseMotion(input.GetCurrent().mouse, binding), binding);
}

bool CaptureBinding(KBinding& binding) { return CaptureBinding(KInputMgr::Instance(), binding); }

KCaptureResult KCapturePrompt::Step()
{
    constexpr int kEscape = 1, kBackspace = 14;
    const KInputMgr& input = KInputMgr::Instance();
    // Both keys are tested before any capture, since CaptureKey would otherwise bind them like
    // other keys.
    if (input.IsKeyDown(kEscape) && !input.WasKeyDown(kEscape))
        return KCaptureResult::Cancelled;
    if (input.IsKeyDown(kBackspace) && !input.WasKeyDown(kBackspace)) {
        KControlMgr::Instance().ClearBindings(Group, Control);
        return KCaptureResult::Cleared;
    }
    const KMouseRecord& mouse = input.GetCurrent().mouse;
    // The sums are not reset after a bind, so each capture needs a new prompt; stepping an old one
    // could bind the same axis again.
    MotionX += mouse.X;
    MotionY += mouse.Y;
    const bool motion = CaptureDeliberateMotion(MotionX, MotionY, mouse.Z, Captured);
    if (!CaptureAfterMotion(input, motion, Captured))
        return KCaptureResult::Waiting;
    KControlMgr::Instance().AddBinding(Group, Control, Captured);
    return KCaptureResult::Bound;
}
