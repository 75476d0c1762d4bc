#pragma once
// The window icon, drawn in code at start-up: a small marsh light, a glowing
// green-gold spark in a dark round pool. The program ships no icon file.
#include <cstdint>
#include <vector>

constexpr int32_t KWindowIconSize = 32;

// KWindowIconSize x KWindowIconSize RGBA pixels, rows top-down; transparent
// outside the pool.
std::vector<uint8_t> KMakeWindowIcon();
