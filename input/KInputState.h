#pragma once
// One frame's sample of every input device, and the records that describe the
// attached controllers and the vibration envelopes.
#include "platform/KInputDevices.h"

#include <cstdint>

struct KInputState {
    uint8_t keys[256] = {};      // by DirectInput scan code; nonzero = down
    float keyRepeat[256] = {};   // seconds before the key may repeat (KInputMgr::KeyRepeat)
    KMouseRecord mouse;
    KJoystickRecord joystick;
    KPadRecord pads[KInputDevices::PadCount];
};

struct KJoystickInfo {
    KControllerInfo device;
    bool isXInput = false; // the system knows it as a game controller: read through the pads
};

// Times on the manager's rumble clock, seconds. Each motor ramps up from start
// to its attack end, holds its amplitude until the hold end, and fades out by
// the release end.
struct KRumbleEnvelope {
    float start = 0.0f;
    float lowAmplitude = 0.0f, lowAttackEnd = 0.0f, lowHoldEnd = 0.0f, lowReleaseEnd = 0.0f;
    float highAmplitude = 0.0f, highAttackEnd = 0.0f, highHoldEnd = 0.0f, highReleaseEnd = 0.0f;
};
