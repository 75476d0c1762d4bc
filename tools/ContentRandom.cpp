/*
 * Advances a 64-bit state by a multiply and an add, and scrambles the old state into 32 bits.
 * NextFloat and Range draw from the same state, so the order of calls decides the results.
 */
#include "tools/ContentRandom.h"

namespace {

constexpr uint64_t kMultiplier = 6364136223846793005ull;
constexpr uint64_t kIncrement = 1442695040888963407ull;
// Mixed into every name's seed; changing it changes all generated content.
constexpr uint64_t kToolSeed = 0x4D6972656C696768ull;

uint64_t Fnv1a64(std::string_view text)
{
    uint64_t hash = 14695981039346656037ull;
    for (char c : text) {
        hash ^= uint8_t(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

ContentRandom::ContentRandom(uint64_t seed)
{
    State = 0;
    Next();
    State += seed;
    Next();
}

ContentRandom ContentRandom::ForName(std::string_view name) { return ContentRandom(Fnv1a64(name) ^ kToolSeed); }

uint32_t ContentRandom::Next()
{
    uint64_t old = State;
    State = old * kMultiplier + kIncrement;
    uint32_t shifted = uint32_t(((old >> 18) ^ old) >> 27);
    uint32_t rotation = uint32_t(old >> 59);
    // The mask turns a shift by 32, undefined when rotation is 0, into a shift by 0.
    return (shifted >> rotation) | (shifted << ((32 - rotation) & 31));
}

float ContentRandom::NextFloat() { return float(Next() >> 8) * (1.0f / 16777216.0f); }

int32_t ContentRandom::Range(int32_t low, int32_t high)
{
    // Returns without drawing, so the stream does not advance.
    if (high <= low)
        return low;
    // Needs 64 bits: the full int32 range spans 4294967296 values, which would wrap to 0 in 32
    // bits.
    uint64_t span = uint64_t(int64_t(high) - int64_t(low)) + 1;
    return int32_t(int64_t(low) + int64_t(Next() % span));
}
