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

} // namespace KPlatform
