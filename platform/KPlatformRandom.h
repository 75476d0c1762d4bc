#pragma once
// The C-library generator the game's formulas were written against: results in
// 0..32767 (the formulas divide by 32767), state = state * 214013 + 2531011,
// result = (state >> 16) & 0x7FFF. glibc's rand() reaches 2^31 - 1 and would
// scatter everything, so the engine never calls it. One process-wide state
// behind a mutex, like the C library's.
#include <cstdint>

namespace KPlatform {

constexpr int RandMax = 0x7FFF;
void Srand(uint32_t seed);
int Rand();
// The state itself: the input journal writes it down, and checks a replay by it.
uint32_t RandState();
// Called after draws whose count depends on more than the program's input:
// the render sort's pivots, whose number follows the order of addresses,
// which differs from run to run. The input journal notes the state at each
// such point, and a replay puts the noted state back, so the numbers drawn
// after it (the film grain, the debris) are the recorded ones. Nothing
// happens without a hook.
using KRandCheckpointHook = void (*)();
void SetRandCheckpointHook(KRandCheckpointHook hook);
void RandCheckpoint();

} // namespace KPlatform
