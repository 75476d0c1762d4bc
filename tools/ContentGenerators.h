#pragma once
// The table of generators: every binary content file is made by one function,
// found by name from the package manifest ("gen:<name>"). A generator gets its
// own seeded random stream and fills in the file's bytes; it must not read the
// clock, the environment or any file but the installed system fonts it letters
// with (tools/ContentFonts.h), so its output is the same on every run.
#include "tools/ContentRandom.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// False, with the reason in error, when the file cannot be made.
using ContentGeneratorFunction = bool (*)(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);

struct ContentGenerator {
    const char* Name;
    ContentGeneratorFunction Generate;
};

// Null when no generator has that name.
const ContentGenerator* FindContentGenerator(std::string_view name);
// The bytes of the named generator, run with its own stream; false with the
// reason in error when the name is unknown or the generator fails.
bool RunContentGenerator(std::string_view name, std::vector<uint8_t>& bytes, std::string& error);
