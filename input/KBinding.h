#pragma once
// A binding ties a control to one physical input: a button (kind 1: device and
// code) or an axis (kind 2: axis id and a float scale whose sign picks the half
// of the axis that counts). Three 32-bit fields, as the bindings file stores them.
#include <bit>
#include <cstdint>

enum KBindingKind : int32_t { KBindButton = 1, KBindAxis = 2 };
enum KBindingDevice : int32_t { KDeviceKeyboard = 1, KDeviceMouse = 2, KDeviceJoystick = 3, KDevicePad = 4 };

// Axis ids; their names are the stems of KInputNames.
enum KAxisId : int32_t {
    KAxisMouseX = 1,
    KAxisMouseY = 2,
    KAxisMouseZ = 3,
    KAxisJoyPosX = 4,
    KAxisJoyPosY = 5,
    KAxisJoyPosSlider = 10,
    KAxisJoyVelX = 11,
    KAxisJoyVelSlider = 17,
    KAxisJoyAccX = 18,
    KAxisJoyAccSlider = 24,
    KAxisJoyForceX = 25,
    KAxisJoyForceSlider = 31,
    KAxisJoyHatX = 32,
    KAxisJoyHatY = 33,
    KAxisPadLSX = 34,
    KAxisPadLSY = 35,
    KAxisPadRSX = 36,
    KAxisPadRSY = 37,
    KAxisPadLT = 38,
    KAxisPadRT = 39,
    KAxisFirst = 1,
    KAxisLast = 39,
};

struct KBinding {
    int32_t kind = 0;
    int32_t a = 0; // device (kind 1) or axis id (kind 2)
    int32_t b = 0; // code (kind 1) or the scale's bits (kind 2)

    static KBinding Button(int32_t device, int32_t code) { return KBinding{KBindButton, device, code}; }
    static KBinding Axis(int32_t axis, float scale) { return KBinding{KBindAxis, axis, std::bit_cast<int32_t>(scale)}; }
    float Scale() const { return std::bit_cast<float>(b); }
    friend bool operator==(const KBinding&, const KBinding&) = default;
};

// The same physical input: equal kind and, for buttons, device and code; for
// axes, axis id and a scale of the same sign (positive, negative or zero).
bool KSameInput(const KBinding& x, const KBinding& y);
