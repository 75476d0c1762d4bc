// The game's generated content: every file the program asks for by name is in
// a built package and reads with the engine's own reader for its kind, and
// the pictures show what their effects rely on.
#include "content/KPackage.h"
#include "render/effects/KEffectFile.h"
#include "render/formats/KBitmap.h"
#include "render/formats/KDdsReader.h"
#include "render/formats/KFontMetrics.h"
#include "render/formats/KMeshFile.h"
#include "tools/ContentGenerators.h"
#include "tools/GameTextures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Every entry of kNamedFiles carries one of these kinds, and ReadsWith uses it to pick the reader
// that must accept the file's bytes. Text and Sound have no case of their own there: such a file
// passes as soon as it holds one byte. The other tests skip the packages, run a generator by name
// and check what it returns.
enum class Reader { Dds, Mesh, FontMetrics, Bitmap, Effect, Text, Sound };

struct NamedFile {
    const char* Name;
    Reader Kind;
};

// Every content file the engine and the game open by name.
const NamedFile kNamedFiles[] = {
    {"Font_Tahoma_8_256.dds", Reader::Dds}, {"Font_Tahoma_8_256.uv", Reader::FontMetrics},
    {"mod_white.dds", Reader::Dds}, {"xbox_dxt5.dds", Reader::Dds},
    {"__KILN_Final_pass.fxo", Reader::Effect}, {"__KILN_Default_HUD.fxo", Reader::Effect},
    {"__KILN_Default_Glyph.fxo", Reader::Effect}, {"__KILN_Console_Backdrop.fxo", Reader::Effect},
    {"Startup.txt", Reader::Text}, {"General.txt", Reader::Text}, {"Input.txt", Reader::Text},
    {"EngineControls.txt", Reader::Text}, {"Menus.txt", Reader::Text}, {"Porter.txt", Reader::Text},
    {"Version.ini", Reader::Text}, {"splash.bmp", Reader::Bitmap},
    {"Controls.txt", Reader::Text}, {"Editor.txt", Reader::Text}, {"FlumeMenus.txt", Reader::Text},
    {"FlumeGame.txt", Reader::Text},
    {"innerflume.fxo", Reader::Effect}, {"OuterFlume.fxo", Reader::Effect}, {"skybox.fxo", Reader::Effect},
    {"chrome.fxo", Reader::Effect}, {"roller.fxo", Reader::Effect}, {"shot.fxo", Reader::Effect},
    {"particles.fxo", Reader::Effect}, {"crosshair.fxo", Reader::Effect}, {"toasty.fxo", Reader::Effect},
    {"meta.fxo", Reader::Effect}, {"title.fxo", Reader::Effect}, {"debug.fxo", Reader::Effect},
    {"pre.fxo", Reader::Effect}, {"bloom.fxo", Reader::Effect}, {"fader.fxo", Reader::Effect},
    {"post.fxo", Reader::Effect}, {"flumefinal.fxo", Reader::Effect},
    {"Chrome.dds", Reader::Dds}, {"grain.dds", Reader::Dds}, {"meta.dds", Reader::Dds},
    {"cameo20.dds", Reader::Dds}, {"palette.dds", Reader::Dds}, {"part_falloff.dds", Reader::Dds},
    {"particle.dds", Reader::Dds}, {"perlin_noise.dds", Reader::Dds}, {"shot.dds", Reader::Dds},
    {"stripe.dds", Reader::Dds}, {"temp.dds", Reader::Dds}, {"title.dds", Reader::Dds},
    {"viewfinder_alpha.dds", Reader::Dds}, {"viewfinder_vis.dds", Reader::Dds}, {"vignette.dds", Reader::Dds},
    {"mod_gold.dds", Reader::Dds}, {"Skybox.m3d", Reader::Mesh},
    {"AvantGardeProBk_32_1024.uv", Reader::FontMetrics}, {"AvantGardeProBk_32_1024.dds", Reader::Dds},
    {"menu.wav", Reader::Sound}, {"lazar.wav", Reader::Sound}, {"yesomg.wav", Reader::Sound},
    {"boom.wav", Reader::Sound}, {"coin.wav", Reader::Sound}, {"wither.wav", Reader::Sound},
    {"helixneb.ogg", Reader::Sound},
};

// Decodes into a local object that is dropped on return, so only success or failure comes out. The
// readers get error to fill in; the default branch leaves it untouched, so an empty text or sound
// file fails without a message of its own.
bool ReadsWith(Reader kind, const std::string& bytes, std::string& error)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    switch (kind) {
    case Reader::Dds: {
        KDdsImage image;
        return KReadDds(data, bytes.size(), image, error);
    }
    case Reader::Mesh: {
        KMeshData mesh;
        return KReadMeshFile(data, bytes.size(), mesh, error);
    }
    case Reader::FontMetrics: {
        KFontMetrics metrics;
        // A metrics file that parses is still refused when its line height is zero or less. The &&
        // keeps GetLineHeight from being asked after a failed parse.
        return metrics.Parse(data, bytes.size(), error) && metrics.GetLineHeight() > 0;
    }
    case Reader::Bitmap: {
        KBitmap bitmap;
        return bitmap.Load(data, bytes.size(), error);
    }
    case Reader::Effect: {
        KEffectDesc effect;
        return KParseEffect(bytes.data(), bytes.size(), effect, error);
    }
    default:
        return !bytes.empty();
    }
}

TEST(GameContent, EveryFileTheProgramNamesIsInAPackageAndReadsWithItsReader)
{
    // The packages stay open in this vector for the whole test, because holder below is a bare
    // pointer into it.
    std::vector<std::unique_ptr<KPackage>> packages;
    for (const char* name : {"Engine.npk", "Flume.npk", "FlumeHeavy.npk", "FlumeVersion.npk"}) {
        packages.push_back(std::make_unique<KPackage>((fs::path(KILN_PACKAGES_DIR) / name).string().c_str()));
        // An unopened package ends the test here; going on would report its files as missing one
        // by one.
        ASSERT_TRUE(packages.back()->Open()) << name;
    }
    for (const NamedFile& file : kNamedFiles) {
        SCOPED_TRACE(file.Name);
        const KPackage* holder = nullptr;
        int index = -1;
        for (const auto& package : packages) {
            // The search follows the order of the list above and stops at the first hit, so a name
            // held by two packages is read from the earlier one. A negative index means not found.
            if ((index = package->Find(file.Name)) >= 0) {
                holder = package.get();
                break;
            }
        }
        // A file in no package ends the whole test, since there is nothing to read from. A file
        // its reader refuses only records a failure at the end of the loop body, and the remaining
        // names are still tried.
        ASSERT_NE(nullptr, holder) << "in no package";
        std::unique_ptr<char[]> buffer;
        int64_t size = 0;
        ASSERT_TRUE(holder->ReadEntry(index, buffer, size));
        std::string error;
        // The string is built with an explicit size because binary files contain zero bytes, which
        // would otherwise cut it short.
        EXPECT_TRUE(ReadsWith(file.Kind, std::string(buffer.get(), size_t(size)), error)) << error;
    }
}

// Uses EXPECT, not ASSERT, because a fatal assertion can't return from a function that yields a
// value. After a failed generator the caller therefore still runs, with whatever bytes were
// produced.
std::vector<uint8_t> Generate(const char* name)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(RunContentGenerator(name, bytes, error)) << error;
    return bytes;
}

struct TextureShape {
    const char* Generator;
    int Width, Height;
    bool Alpha; // DXT5; uncompressed pictures read without alpha
    bool Mipped;
    bool Cube;
};

// Alpha where the picture's coverage matters, mips where an effect minifies it.
const TextureShape kTextures[] = {
    {"ChromeCube", 64, 64, false, true, true},       {"Grain", 256, 256, false, false, false},
    {"Meta", 512, 128, true, false, false},           {"Cameo", 128, 128, true, true, false},
    {"Palette", 256, 1, false, false, false},         {"PartFalloff", 256, 1, false, false, false},
    {"Particle", 32, 32, true, true, false},          {"PerlinNormals", 256, 256, false, true, false},
    {"Shot", 64, 64, true, true, false},              {"Stripe", 64, 64, false, true, false},
    {"TubeTile", 64, 64, false, true, false},         {"Title", 512, 128, true, true, false},
    {"ViewfinderAlpha", 128, 128, false, false, false}, {"ViewfinderVis", 128, 128, false, false, false},
    {"Vignette", 256, 256, false, false, false},      {"ModGold", 32, 32, false, false, false},
    {"GameFontPage", 1024, 256, true, false, false},
};

TEST(GameContent, TexturesHaveTheSizeFormatAndLevelsTheirEffectsNeed)
{
    for (const TextureShape& shape : kTextures) {
        SCOPED_TRACE(shape.Generator);
        std::vector<uint8_t> bytes = Generate(shape.Generator);
        KDdsImage image;
        std::string error;
        ASSERT_TRUE(KReadDds(bytes.data(), bytes.size(), image, error)) << error;
        EXPECT_EQ(shape.Width, image.Width);
        EXPECT_EQ(shape.Height, image.Height);
        // The comparison works both ways: a picture listed without alpha fails if it is DXT5, just
        // as one listed with alpha fails if it is not. The mip and cube checks below are two-way
        // as well.
        EXPECT_EQ(shape.Alpha, image.Format == KDdsFormat::Dxt5);
        EXPECT_EQ(shape.Mipped, image.LevelCount > 1);
        EXPECT_EQ(shape.Cube, image.Cube);
        // A cube map must bring all six faces; a flat picture counts as a single face.
        EXPECT_EQ(shape.Cube ? 6u : 1u, image.Faces.size());
    }
}

// Average of the decoded top level's channel over a rectangle.
float Mean(const char* generator, int channel, int x0, int y0, int x1, int y1, int face = 0)
{
    // Each call generates and decodes the picture afresh, so calls share no state, at the price of
    // repeated work.
    std::vector<uint8_t> bytes = Generate(generator);
    KDdsImage image;
    std::string error;
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(KReadDds(bytes.data(), bytes.size(), image, error));
    EXPECT_TRUE(KDecodeDdsLevel(image, bytes.data(), bytes.size(), face, 0, rgba));
    const int width = image.Faces[size_t(face)].Levels[0].Width;
    // A float is exact enough here: the largest rectangle used, 256 by 256 at 255, sums to
    // 16,711,680, just below 2^24, up to which a float holds every whole number. A larger
    // rectangle could lose low digits.
    float sum = 0.0f;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(channel)];
    // The right and bottom edges are exclusive, so 120 to 136 covers 16 pixels each way, 256 in
    // all. Dividing by 255 brings the result to 0 to 1. An empty rectangle would divide by zero.
    return sum / float((x1 - x0) * (y1 - y0)) / 255.0f;
}

TEST(GameContent, PicturesShowWhatTheirEffectsRelyOn)
{
    // The vignette keeps the middle and darkens the corners.
    EXPECT_GT(Mean("Vignette", 0, 120, 120, 136, 136), 0.98f);
    EXPECT_LT(Mean("Vignette", 0, 0, 0, 8, 8), 0.4f);
    // The title is lettered across its middle and clear at its edges.
    EXPECT_GT(Mean("Title", 3, 32, 40, 480, 88), 0.2f);
    // Exact equality is meant: the mean is zero only if every alpha byte in the top four rows is
    // zero. Four rows are also one row of DXT5 blocks, so no lettering may reach into those
    // blocks.
    EXPECT_EQ(0.0f, Mean("Title", 3, 0, 0, 512, 4));
    // Grain is centred on mid-grey, so it neither brightens nor darkens the picture.
    EXPECT_NEAR(0.5f, Mean("Grain", 0, 0, 0, 256, 256), 0.01f);
    // The normal map leans only a little away from straight out.
    EXPECT_GT(Mean("PerlinNormals", 2, 0, 0, 256, 256), 0.85f);
    // In the usual packing of -1 to 1 into 0 to 1, one half means no lean, so leans to either side
    // must cancel out over the picture. The 0.85 above corresponds to a z of 0.7.
    EXPECT_NEAR(0.5f, Mean("PerlinNormals", 0, 0, 0, 256, 256), 0.02f);
    // The glow dot is opaque in the middle and clear at its rim.
    EXPECT_GT(Mean("Particle", 3, 14, 14, 18, 18), 0.8f);
    EXPECT_LT(Mean("Particle", 3, 0, 0, 2, 2), 0.02f);
    // The environment is brighter above (+z: the +Z face, index 4) than below (-Z, index 5).
    EXPECT_GT(Mean("ChromeCube", 2, 0, 0, 64, 64, 4), Mean("ChromeCube", 2, 0, 0, 64, 64, 5) + 0.2f);
}

TEST(GameContent, SkyboxIsACubeAroundTheSceneFacingInwards)
{
    std::vector<uint8_t> bytes = Generate("SkyboxMesh");
    KMeshData mesh;
    std::string error;
    ASSERT_TRUE(KReadMeshFile(bytes.data(), bytes.size(), mesh, error)) << error;
    // Six faces with four corners each: corners are not shared between faces, as each face needs
    // its own normal. Two triangles per face give the 36 indices.
    ASSERT_EQ(24, mesh.VertexCount);
    ASSERT_EQ(36u, mesh.Indices.size());
    // Stream 0 is read as positions and stream 1 as normals below, and stream 2 must be the
    // texture coordinates, so the order of the streams matters.
    ASSERT_EQ(3u, mesh.Streams.size());
    EXPECT_EQ(KUsageTexCoord0, mesh.Streams[2].UsageHint);
    std::vector<KVector3> positions = mesh.GetVectors(0), normals = mesh.GetVectors(1);
    // The camera of play stays within a few units of the origin and sees 105
    // units: a box any larger is clipped away whole and no sky is drawn.
    constexpr float kPlayFarPlane = 104.99999f, kPlayRoam = 3.0f;
    for (int v = 0; v < 24; ++v) {
        // With every coordinate at plus or minus 50, each vertex can only be a corner of the box.
        for (float c : {positions[size_t(v)].x, positions[size_t(v)].y, positions[size_t(v)].z})
            EXPECT_EQ(50.0f, std::fabs(c));
        const KVector3& p = positions[size_t(v)];
        const KVector3& n = normals[size_t(v)];
        // The sign tells inwards from outwards. The corner (50, 50, -50) with normal (-1, 0, 0)
        // gives -50; the same normal turned outwards would give +50.
        EXPECT_FLOAT_EQ(-50.0f, p.x * n.x + p.y * n.y + p.z * n.z) << v;
        // A corner is the farthest point of the box: 50 times the root of 3 is about 86.6, and
        // with 3 units of roaming 89.6, within the far plane. By this sum the half side could grow
        // to about 58.8.
        EXPECT_LT(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) + kPlayRoam, kPlayFarPlane) << v;
    }
    // Every triangle is clockwise seen from inside: a front face by Direct3D's rule.
    for (size_t t = 0; t < 36; t += 3) {
        KVector3 a = positions[mesh.Indices[t]], b = positions[mesh.Indices[t + 1]], c = positions[mesh.Indices[t + 2]];
        KVector3 e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{c.x - a.x, c.y - a.y, c.z - a.z};
        // In right-handed axes this product points away from the side that sees a, b, c clockwise.
        // On the wall x = 50, edges (0, 100, 0) and (0, 0, 100) give (10000, 0, 0), against the
        // normal (-1, 0, 0), so the dot product is negative. A triangle without area gives zero
        // and fails too.
        KVector3 cross{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        const KVector3& n = normals[mesh.Indices[t]];
        EXPECT_LT(cross.x * n.x + cross.y * n.y + cross.z * n.z, 0.0f) << t;
    }
}

TEST(GameContent, GameFontLettersEveryPrintableByteOnOneLineHeight)
{
    std::vector<uint8_t> bytes = Generate("GameFontMetrics");
    KFontMetrics metrics;
    std::string error;
    ASSERT_TRUE(metrics.Parse(bytes.data(), bytes.size(), error)) << error;
    EXPECT_EQ(40, metrics.GetLineHeight());
    // The codes are ints because the last two lie above 0x7F and would turn negative in a signed
    // char.
    for (int code : {int('A'), int('g'), int('0'), int('%'), 0x80 /* euro */, 0xE9 /* e acute */}) {
        const KGlyphRecord& glyph = metrics.Glyph(uint8_t(code));
        EXPECT_GT(glyph.Width, 0.0f) << code;
        EXPECT_LT(glyph.Left, glyph.Right) << code;
        EXPECT_LT(glyph.Top, glyph.Bottom) << code;
    }
    // A space needs no visible shape, so only its total advance is checked; at zero, words would
    // run together.
    EXPECT_GT(metrics.Glyph(' ').PreAdvance + metrics.Glyph(' ').Width + metrics.Glyph(' ').PostAdvance, 0.0f);
}

TEST(GameContent, SplashIsAPlainBitmapOfTheGameName)
{
    std::vector<uint8_t> bytes = Generate("Splash");
    KBitmap bitmap;
    std::string error;
    ASSERT_TRUE(bitmap.Load(bytes.data(), bytes.size(), error)) << error;
    EXPECT_EQ(480, bitmap.GetWidth());
    EXPECT_EQ(270, bitmap.GetHeight());
    // 54 bytes are the 14-byte file header and the 40-byte info header. A row of 480 pixels takes
    // 1440 bytes, already a multiple of 4, so no padding is added: 388,854 bytes in all, with no
    // palette.
    EXPECT_EQ(54u + 480u * 3u * 270u, bytes.size());
}

} // namespace
