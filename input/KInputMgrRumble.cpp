// Vibration of pad 0: envelopes mixed on the rumble clock.
#include "input/KInputMgr.h"

#include <algorithm>

namespace {

// Half-open phases keep a zero length out of the divisions: when attackEnd equals start, the first
// test cannot pass. With start 0, attack end 0.5, hold end 1, release end 3 and amplitude 0.8, t =
// 0.25 gives 0.4 and t = 2.5 gives 0.2.
float MotorLevel(float t, float start, float amplitude, float attackEnd, float holdEnd, float releaseEnd)
{
    if (start <= t && t < attackEnd)
        return amplitude * (t - start) / (attackEnd - start);
    if (attackEnd <= t && t < holdEnd)
        return amplitude;
    if (holdEnd <= t && t < releaseEnd)
        return amplitude * (1.0f - (t - holdEnd) / (releaseEnd - holdEnd));
    return 0.0f;
}

bool Finished(const KRumbleEnvelope& e, float t) { return t > e.lowReleaseEnd && t > e.highReleaseEnd; }

// Overlapping envelopes may sum past 1, so the clamp must come before the narrowing to 16 bits.
// The fraction is dropped: 0.5 becomes 32767.
uint16_t MotorSpeed(float sum) { return uint16_t(std::clamp(sum, 0.0f, 1.0f) * 65535.0f); }

} // namespace

void KInputMgr::AddRumble(const KRumbleEnvelope& envelope) { RumbleEnvelopes.push_back(envelope); }
// A key holds one envelope, so setting it again replaces the old one, where AddRumble would stack
// a second.
void KInputMgr::SetKeyedRumble(int32_t key, const KRumbleEnvelope& envelope) { KeyedRumble[key] = envelope; }
void KInputMgr::StopKeyedRumble(int32_t key) { KeyedRumble.erase(key); }

void KInputMgr::MixRumble()
{
    if (!XInputMode || !PadConnected[0])
        return;
    const float t = RumbleClock;
    float low = 0.0f, high = 0.0f;
    auto add = [&](const KRumbleEnvelope& e) {
        low += MotorLevel(t, e.start, e.lowAmplitude, e.lowAttackEnd, e.lowHoldEnd, e.lowReleaseEnd);
        high += MotorLevel(t, e.start, e.highAmplitude, e.highAttackEnd, e.highHoldEnd, e.highReleaseEnd);
    };
    for (const KRumbleEnvelope& e : RumbleEnvelopes)
        add(e);
    for (const auto& [key, e] : KeyedRumble)
        add(e);
    // Both motors must be past their release, since one may fade out later than the other.
    std::erase_if(RumbleEnvelopes, [t](const KRumbleEnvelope& e) { return Finished(e, t); });
    std::erase_if(KeyedRumble, [t](const auto& entry) { return Finished(entry.second, t); });

    const uint16_t lowSpeed = MotorSpeed(low), highSpeed = MotorSpeed(high);
    // Silence needs saying once; a running motor is told again every frame.
    if (lowSpeed == 0 && highSpeed == 0 && !RumbleSent)
        return;
    Devices->RumblePad(0, lowSpeed, highSpeed, RumbleDurationMs);
    // Remembers whether a motor was left running, so that the first silent mix afterwards still
    // sends its zero speeds.
    RumbleSent = lowSpeed != 0 || highSpeed != 0;
}
