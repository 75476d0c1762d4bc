#pragma once
// ContentRandom: the content tool's own random numbers (PCG32, XSH RR).
//
// Generated content must be byte-identical on every run and every machine, so
// the tool never uses the C library's generator or std:: distributions (whose
// results differ between library versions). Each generator gets its own stream
// seeded from its name, so adding a generator never changes another's output.
#include <cstdint>
#include <string_view>

class ContentRandom {
public:
    explicit ContentRandom(uint64_t seed);
    static ContentRandom ForName(std::string_view name);

    uint32_t Next();
    // Uniform in [0, 1), from the top 24 bits.
    float NextFloat();
    // Uniform in [low, high]; high < low gives low.
    int32_t Range(int32_t low, int32_t high);

private:
    uint64_t State = 0;
};
