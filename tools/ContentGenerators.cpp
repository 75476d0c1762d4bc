#include "tools/ContentGenerators.h"

namespace {

// 256 bytes straight from the generator's stream: the smallest generated file,
// kept so a manifest can check that the random streams stay put.
std::vector<uint8_t> GenerateNoiseBytes(ContentRandom& random)
{
    std::vector<uint8_t> bytes(256);
    for (uint8_t& byte : bytes)
        byte = uint8_t(random.Next() >> 24);
    return bytes;
}

// Textures, fonts, sounds and music join this table as their generators arrive.
const ContentGenerator kGenerators[] = {
    {"NoiseBytes", GenerateNoiseBytes},
};

} // namespace

const ContentGenerator* FindContentGenerator(std::string_view name)
{
    for (const ContentGenerator& generator : kGenerators)
        if (name == generator.Name)
            return &generator;
    return nullptr;
}

bool RunContentGenerator(std::string_view name, std::vector<uint8_t>& bytes)
{
    const ContentGenerator* generator = FindContentGenerator(name);
    if (!generator)
        return false;
    ContentRandom random = ContentRandom::ForName(name);
    bytes = generator->Generate(random);
    return true;
}
