/*
 * Turns a generator's name into the bytes of a file: RunContentGenerator finds the name in
 * kGenerators, seeds a random stream from it and calls the function, putting the name in front of
 * any failure. The table is constant and the stream is new for each run, so this code carries
 * nothing from one file to the next.
 */
#include "tools/ContentGenerators.h"

#include "tools/EngineContent.h"
#include "tools/GameSounds.h"
#include "tools/GameTextures.h"

namespace {

// 256 bytes straight from the generator's stream: the smallest generated file,
// kept so a manifest can check that the random streams stay put.
bool GenerateNoiseBytes(ContentRandom& random, std::vector<uint8_t>& bytes, std::string&)
{
    bytes.assign(256, 0);
    // Takes one draw per byte and keeps its top 8 bits, so the file covers the first 256 draws of
    // the stream.
    for (uint8_t& byte : bytes)
        byte = uint8_t(random.Next() >> 24);
    return true;
}

// The name is both the lookup key, matched exactly and with case, and the seed of the stream.
// Renaming an entry therefore changes the output of a generator that draws random numbers, while
// reordering the table does not.
const ContentGenerator kGenerators[] = {
    {"NoiseBytes", GenerateNoiseBytes},
    {"EngineFontPage", GenerateEngineFontPage},
    {"EngineFontMetrics", GenerateEngineFontMetrics},
    {"ModWhite", GenerateModWhite},
    {"XboxGlyphs", GenerateXboxGlyphs},
    {"MenuBlip", GenerateMenuBlip},
    {"LazarZap", GenerateLazarZap},
    {"YesOmgCheer", GenerateYesOmgCheer},
    {"BoomExplosion", GenerateBoomExplosion},
    {"CoinChime", GenerateCoinChime},
    {"WitherTone", GenerateWitherTone},
    {"HelixnebMusic", GenerateHelixnebMusic},
    {"ChromeCube", GenerateChromeCube},
    {"Grain", GenerateGrain},
    {"Palette", GeneratePalette},
    {"PartFalloff", GeneratePartFalloff},
    {"Particle", GenerateParticle},
    {"PerlinNormals", GeneratePerlinNormals},
    {"Shot", GenerateShot},
    {"Stripe", GenerateStripe},
    {"TubeTile", GenerateTubeTile},
    {"ViewfinderVis", GenerateViewfinderVis},
    {"ViewfinderAlpha", GenerateViewfinderAlpha},
    {"Vignette", GenerateVignette},
    {"Cameo", GenerateCameo},
    {"ModGold", GenerateModGold},
    {"SkyboxMesh", GenerateSkyboxMesh},
    {"GameFontPage", GenerateGameFontPage},
    {"GameFontMetrics", GenerateGameFontMetrics},
    {"Title", GenerateTitle},
    {"Meta", GenerateMeta},
    {"Splash", GenerateSplash},
};

} // namespace

const ContentGenerator* FindContentGenerator(std::string_view name)
{
    for (const ContentGenerator& generator : kGenerators)
        if (name == generator.Name)
            return &generator;
    return nullptr;
}

bool RunContentGenerator(std::string_view name, std::vector<uint8_t>& bytes, std::string& error)
{
    bytes.clear();
    const ContentGenerator* generator = FindContentGenerator(name);
    if (!generator) {
        error = "no generator \"" + std::string(name) + "\"";
        return false;
    }
    // Seeded from the name alone, so the draws do not depend on which generators ran before.
    ContentRandom random = ContentRandom::ForName(name);
    if (generator->Generate(random, bytes, error))
        return true;
    error = "generator \"" + std::string(name) + "\": " + error;
    return false;
}
