#pragma once
// The window icon, drawn in code at start-up: a small marsh light, a glowing
// green-gold spark in a dark round pool. The program ships no icon file; the
// content tool draws the desktop's icons from this same picture at their sizes.
#include <cstdint>
#include <vector>

constexpr int32_t KWindowIconSize = 32;

// size x size RGBA pixels, rows top-down; transparent outside the pool. The
// picture is designed at KWindowIconSize and scaled, except the pool's
// anti-aliased edge, which stays about a pixel wide at every size.
std::vector<uint8_t> KMakeWindowIcon(int32_t size = KWindowIconSize);
