// Turning the snapshot into control values: binding evaluation, the shaping of
// single controls (phase 1 and 2) and of sticks (phase 2).
#include "input/KControlMgr.h"

#include "input/KInputMgr.h"

#include <algorithm>
#include <cmath>

namespace {

// Full deflection is 31744, not 32767: worn sticks never reach the end.
constexpr int32_t kStickDeadZone = 6144;
constexpr int32_t kStickFull = 31744;
constexpr int32_t kTriggerDeadZone = 64;
constexpr int32_t kTriggerFull = 240;

// Cuts off the dead zone and stretches the rest over 0 to 1, so output grows from 0 at the edge
// instead of jumping: 18944 gives (18944 - 6144) / 25600 = 0.5, and -40000 clamps to -1.
float StickMapping(int32_t v)
{
    // Widened before abs, because the most negative int32_t has no positive counterpart in 32
    // bits.
    const int64_t magnitude = std::clamp<int64_t>(std::abs(int64_t(v)), kStickDeadZone, kStickFull);
    const float sign = v < 0 ? -1.0f : 1.0f;
    return sign * float(magnitude - kStickDeadZone) / float(kStickFull - kStickDeadZone);
}

float TriggerMapping(int32_t t)
{
    return float(std::clamp(t, kTriggerDeadZone, kTriggerFull) - kTriggerDeadZone) /
           float(kTriggerFull - kTriggerDeadZone);
}

float SliderMapping(int32_t v) { return float(v) * (1.0f / 65536.0f); }

// Only the low 16 bits are compared, so 0xFFFF and 0xFFFFFFFF both count as centred.
bool HatCentred(uint32_t hat) { return (hat & 0xFFFF) == 0xFFFF; }

constexpr float kHundredthsToRadians = 3.14159265358979f / 18000.0f;

float JoystickAxis(const KJoystickRecord& j, int32_t axis)
{
    switch (axis) {
    case 4: return StickMapping(j.X);
    case 5: return StickMapping(j.Y);
    case 6: return StickMapping(j.Z);
    case 7: return StickMapping(j.RotX);
    case 8: return StickMapping(j.RotY);
    case 9: return StickMapping(j.RotZ);
    case 10: return SliderMapping(j.Slider[0]);
    case 11: return StickMapping(j.VelX);
    case 12: return StickMapping(j.VelY);
    case 13: return StickMapping(j.VelZ);
    case 14: return StickMapping(j.VelRotX);
    case 15: return StickMapping(j.VelRotY);
    case 16: return StickMapping(j.VelRotZ);
    case 17: return SliderMapping(j.VelSlider[0]);
    case 18: return StickMapping(j.AccX);
    case 19: return StickMapping(j.AccY);
    case 20: return StickMapping(j.AccZ);
    case 21: return StickMapping(j.AccRotX);
    case 22: return StickMapping(j.AccRotY);
    case 23: return StickMapping(j.AccRotZ);
    case 24: return SliderMapping(j.AccSlider[0]);
    case 25: return StickMapping(j.ForceX);
    case 26: return StickMapping(j.ForceY);
    case 27: return StickMapping(j.ForceZ);
    case 28: return StickMapping(j.ForceRotX);
    case 29: return StickMapping(j.ForceRotY);
    case 30: return StickMapping(j.ForceRotZ);
    case 31: return SliderMapping(j.ForceSlider[0]);
    // The hat angle is split into two axes: 0 gives sine 0 and cosine 1, 9000 gives sine 1 and
    // cosine about 0. The centred marker must be caught first or it would pass for an angle.
    case 32: return HatCentred(j.Hat[0]) ? 0.0f : std::sin(float(j.Hat[0]) * kHundredthsToRadians);
    case 33: return HatCentred(j.Hat[0]) ? 0.0f : std::cos(float(j.Hat[0]) * kHundredthsToRadians);
    default: return 0.0f;
    }
}

float PadAxis(const KPadRecord& pad, int32_t axis)
{
    switch (axis) {
    case 34: return StickMapping(pad.ThumbLX);
    case 35: return StickMapping(pad.ThumbLY);
    case 36: return StickMapping(pad.ThumbRX);
    case 37: return StickMapping(pad.ThumbRY);
    case 38: return TriggerMapping(pad.LeftTrigger);
    case 39: return TriggerMapping(pad.RightTrigger);
    default: return 0.0f;
    }
}

// The raw value of an axis id in the current snapshot; 0 outside 1-39.
float AxisValue(const KInputMgr& input, int32_t axis)
{
    const KInputState& s = input.GetCurrent();
    // Turns motion per poll into a rate, so hand speed reads alike at different frame rates: 5
    // counts in 0.01 s and 10 in 0.02 s both give 500 before the multiplier.
    const float mouseFactor = input.GetInverseFrameTime() * input.GetMouseMultiplier();
    switch (axis) {
    case 1: return float(s.mouse.X) * mouseFactor;
    case 2: return float(s.mouse.Y) * mouseFactor;
    case 3: return float(s.mouse.Z) * mouseFactor;
    default: break;
    }
    if (axis >= 4 && axis <= 33)
        return input.IsXInputMode() ? 0.0f : JoystickAxis(s.joystick, axis);
    if (axis >= 34 && axis <= 39)
        return input.IsXInputMode() ? PadAxis(s.pads[0], axis) : 0.0f;
    return 0.0f;
}

float ButtonValue(const KInputMgr& input, int32_t device, int32_t code)
{
    const KInputState& s = input.GetCurrent();
    switch (device) {
    case KDeviceKeyboard: return (code >= 0 && code < 256 && s.keys[code]) ? 1.0f : 0.0f;
    case KDeviceMouse: return (code >= 0 && code < 8 && s.mouse.Buttons[code]) ? 1.0f : 0.0f;
    case KDeviceJoystick:
        return (!input.IsXInputMode() && code >= 0 && code < 128 && s.joystick.Buttons[code]) ? 1.0f : 0.0f;
    // For a pad the code is a bit mask, not an index: one shared bit is enough, and code 0 never
    // presses.
    case KDevicePad: return (input.IsXInputMode() && (uint32_t(s.pads[0].Buttons) & uint32_t(code))) ? 1.0f : 0.0f;
    default: return 0.0f;
    }
}

// Activation and growth of a ramp, shared by controls and sticks: a strong
// enough input starts the ramp at rampStart; after rampDelay it closes the
// fraction dt * rampRate of the gap to the input each update.
void RunRamp(KShaping& s, float input, float dt, float now)
{
    // An activationTime of infinity means the ramp is not running: it passes the time test here
    // and fails the one below. With the default threshold of 1, an input of exactly 1 does not
    // start a ramp.
    if (now < s.activationTime && input > s.rampThreshold) {
        s.activationTime = now;
        s.ramp = s.rampStart;
    } else if (now > s.activationTime + s.rampDelay) {
        // The clamp keeps a long frame from overshooting. From ramp 0.2 with input 1, dt 0.1 and
        // rate 5 the ramp goes to 0.6, then 0.8; the max below stops it from falling when the
        // input weakens.
        const float f = std::clamp(dt * s.rampRate, 0.0f, 1.0f);
        s.ramp += (std::max(s.ramp, input) - s.ramp) * f;
    }
}

void ResetRamp(KShaping& s)
{
    s.activationTime = std::numeric_limits<float>::infinity();
    s.ramp = s.rampStart;
}

bool TakesPart(const KControlGroup& group, int phase)
{
    return (phase == 1 && group.engineFrame) || (phase == 2 && !group.engineFrame);
}

} // namespace

void KControlMgr::EvaluateBindings(const KInputMgr& input, KControl& control) const
{
    float raw = 0.0f;
    bool active = false, mouseDriven = false;
    for (const KBinding& binding : control.bindings) {
        float w = 0.0f;
        if (binding.kind == KBindButton) {
            w = ButtonValue(input, binding.a, binding.b);
        } else if (binding.kind == KBindAxis) {
            float v = AxisValue(input, binding.a);
            // Set before the half-axis test, so motion against the binding's direction also marks
            // the control as mouse driven.
            if (binding.a >= KAxisMouseX && binding.a <= KAxisMouseZ && v != 0.0f)
                mouseDriven = true;
            const float scale = binding.Scale();
            // A binding takes only the half of the axis that matches its scale's sign: scale -1
            // turns -0.4 into 0.4 and drops +0.4. Contributions are thus never negative, which the
            // pow in ShapeControl needs for fractional exponents.
            if ((scale > 0.0f && v <= 0.0f) || (scale <= 0.0f && v >= 0.0f))
                v = 0.0f;
            // A scale damaged into NaN or infinity would poison the whole sum.
            w = std::isfinite(scale) ? v * scale : 0.0f;
        }
        if (std::fabs(w) > 0.0f)
            active = true;
        raw += w;
    }
    control.raw = raw;
    control.active = active;
    control.mouseDriven = mouseDriven;
}

void KControlMgr::ShapeControl(KControl& c, float dt, float now) const
{
    c.previousValue = c.value;
    // Mouse rates can go far beyond 1, so they skip the ramp and the exponent. An idle control
    // comes this way too and is left ready for a fresh ramp.
    if (!c.active || c.mouseDriven) {
        ResetRamp(c);
        c.value = c.directScale * c.raw;
        return;
    }
    RunRamp(c, c.raw, dt, now);
    // The ramp is a ceiling, not a factor: raw 0.5 with exponent 2 gives 0.25 under a ramp of 1,
    // but 0.1 under a ramp of 0.1.
    c.value = c.scale * std::min(c.ramp, std::pow(c.raw, c.exponent));
}

void KControlMgr::ShapeStick(KControlStick& stick, float dt, float now)
{
    KControl* u = FindControl(stick.group, stick.up);
    KControl* d = FindControl(stick.group, stick.down);
    KControl* r = FindControl(stick.group, stick.right);
    KControl* l = FindControl(stick.group, stick.left);
    if (!u || !d || !r || !l)
        return;
    const bool anyActive = u->active || d->active || r->active || l->active;
    const bool anyMouse = u->mouseDriven || d->mouseDriven || r->mouseDriven || l->mouseDriven;
    // Returning here keeps the values ShapeControl has already given the four controls.
    if (!anyActive || anyMouse) {
        ResetRamp(stick);
        return;
    }
    float x = r->raw - l->raw, y = d->raw - u->raw;
    const float e = x * x + y * y;
    // Opposite controls that cancel make e 0 and k infinite; with k set to 0 the direction is zero
    // instead of NaN.
    float k = 1.0f / std::sqrt(e);
    if (!std::isfinite(k))
        k = 0.0f;
    const float nx = k * x, ny = k * y;
    // Right and down both at 1 give e = 2 and are cut to about 0.707 each, so a diagonal is no
    // stronger than a straight push. Shorter vectors keep their length.
    if (e > 1.0f) {
        x = nx;
        y = ny;
    }
    const float m = std::sqrt(x * x + y * y);
    // Compares unit directions. With minDot -0.1, a turn from right to down (dot 0) keeps the
    // ramp, while a flip from right to left (dot -1) restarts it. RunRamp below may start it again
    // in this same update.
    if (nx * stick.lastDirX + ny * stick.lastDirY < stick.minDot || m < 0.0001f)
        ResetRamp(stick);
    stick.lastDirX = nx;
    stick.lastDirY = ny;
    RunRamp(stick, m, dt, now);
    const float s = std::min(stick.ramp, std::pow(m, stick.exponent));
    const float X = nx * s, Y = ny * s;
    u->value = (Y < 0.0f ? -Y : 0.0f) * u->scale;
    d->value = (Y > 0.0f ? Y : 0.0f) * d->scale;
    r->value = (X > 0.0f ? X : 0.0f) * r->scale;
    l->value = (X < 0.0f ? -X : 0.0f) * l->scale;
}

void KControlMgr::Update(float dt, float now, int phase)
{
    const KInputMgr& input = KInputMgr::Instance();
    for (KControlGroup& group : Groups) {
        if (!TakesPart(group, phase))
            continue;
        for (KControl& control : group.controls) {
            EvaluateBindings(input, control);
            control.repeatTimer = std::max(control.repeatTimer - dt, 0.0f);
        }
    }
    // A second pass, so every control taking part has its new raw sum before shaping begins.
    // Sticks come last because they overwrite the values set here.
    for (KControlGroup& group : Groups) {
        if (!TakesPart(group, phase))
            continue;
        for (KControl& control : group.controls)
            ShapeControl(control, dt, now);
    }
    if (phase == 2) {
        for (KControlStick& stick : Sticks)
            ShapeStick(stick, dt, now);
    }
}
