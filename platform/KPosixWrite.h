#pragma once
// Inside the platform layer only: the write loop both file writers share.
#include <cstddef>

namespace KPlatform {

// Writes every byte to the descriptor, retrying after interruptions; false on
// any failure.
bool WriteAllBytes(int fd, const void* data, size_t size);

} // namespace KPlatform
