/*
 * Builds the section and key under which a binding's display text is looked up. GetInputName sends
 * button bindings through a switch on the device and the rest through the axis stem table, adding
 * the sign of the scale. A damaged device or axis id yields the empty section and a key that
 * spells out the bad number.
 */
#include "input/KInputNames.h"


#include <cstdio>

namespace {

const char* const kAxisStems[] = {
    "MouseX",       "MouseY",       "MouseZ",       "JoyPosX",       "JoyPosY",        "JoyPosZ",
    "JoyPosRotX",   "JoyPosRotY",   "JoyPosRotZ",   "JoyPosSlider",  "JoyVelX",        "JoyVelY",
    "JoyVelZ",      "JoyVelRotX",   "JoyVelRotY",   "JoyVelRotZ",    "JoyVelSlider",   "JoyAccX",
    "JoyAccY",      "JoyAccZ",      "JoyAccRotX",   "JoyAccRotY",    "JoyAccRotZ",     "JoyAccSlider",
    "JoyForceX",    "JoyForceY",    "JoyForceZ",    "JoyForceRotX",  "JoyForceRotY",   "JoyForceRotZ",
    "JoyForceSlider", "JoyPOVHatX", "JoyPOVHatY",   "XboxLSX",       "XboxLSY",        "XboxRSX",
    "XboxRSY",      "XboxLT",       "XboxRT",
};
// Stems are found by position, id minus one, so their order must follow the axis ids: id 34 reads
// entry 33, "XboxLSX". This check catches a wrong count but not a wrong order.
static_assert(sizeof(kAxisStems) / sizeof(kAxisStems[0]) == KAxisLast);

const KFixedName kKeyboard("Keyboard"), kMouse("Mouse"), kJoystick("Joystick"), kXbox("Xbox");

KNameId Formatted(const char* format, int32_t value)
{
    // The longest result, "Bad button " with an eleven-character number, takes 23 bytes with its
    // terminator.
    char text[32];
    snprintf(text, sizeof(text), format, int(value));
    return KName(text);
}

KInputName ButtonName(const KBinding& binding)
{
    switch (binding.a) {
    case KDeviceKeyboard: return {kKeyboard, Formatted("Key%d", binding.b)};
    case KDeviceMouse: return {kMouse, Formatted("MB%d", binding.b)};
    case KDeviceJoystick: return {kJoystick, Formatted("JB%d", binding.b)};
    case KDevicePad: return {kXbox, Formatted("XB%d", binding.b)};
    default: return {KEmptyName(), Formatted("Bad button %d", binding.a)};
    }
}

KInputName AxisName(const KBinding& binding)
{
    const char* stem = GetAxisStem(binding.a);
    if (!stem)
        return {KEmptyName(), Formatted("Bad axis %d", binding.a)};
    char text[40];
    // A scale of zero counts as positive, so it gets "(+)".
    snprintf(text, sizeof(text), "%s(%s)", stem, binding.Scale() >= 0.0f ? "+" : "-");
    // Relies on the axis ids running mouse, then joystick, then pad; an id inserted out of that
    // order would land in the wrong section.
    KNameId section = binding.a <= KAxisMouseZ ? KNameId(kMouse) : (binding.a <= KAxisJoyHatY ? KNameId(kJoystick) : KNameId(kXbox));
    return {section, KName(text)};
}

} // namespace

const char* GetAxisStem(int32_t axis)
{
    return (axis >= KAxisFirst && axis <= KAxisLast) ? kAxisStems[axis - 1] : nullptr;
}

KInputName GetInputName(const KBinding& binding)
{
    return binding.kind == KBindButton ? ButtonName(binding) : AxisName(binding);
}

bool IsXboxInput(const KBinding& binding)
{
    return (binding.kind == KBindButton && binding.a == KDevicePad) ||
           (binding.kind == KBindAxis && binding.a >= KAxisPadLSX && binding.a <= KAxisPadRT);
}
