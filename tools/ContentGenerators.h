#pragma once
// The table of generators: every binary content file is made by one function,
// found by name from the package manifest ("gen:<name>"). A generator gets its
// own seeded random stream and returns the file's bytes; it must not read the
// clock, the environment or any file, so its output is the same on every run.
#include "tools/ContentRandom.h"

#include <cstdint>
#include <string_view>
#include <vector>

using ContentGeneratorFunction = std::vector<uint8_t> (*)(ContentRandom& random);

struct ContentGenerator {
    const char* Name;
    ContentGeneratorFunction Generate;
};

// Null when no generator has that name.
const ContentGenerator* FindContentGenerator(std::string_view name);
// The bytes of the named generator, run with its own stream; false when unknown.
bool RunContentGenerator(std::string_view name, std::vector<uint8_t>& bytes);
