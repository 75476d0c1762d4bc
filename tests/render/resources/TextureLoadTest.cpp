// Textures loaded from DDS and BMP files through the stream manager and the
// registry, drawn through a pass and read back.
#include "tests/render/ResourceDrawSupport.h"

#include "render/formats/KBitmap.h"
#include "render/formats/KDdsReader.h"
#include "render/resources/KScreenQuad.h"
#include "tests/render/ResourceFileWriters.h"

namespace {

class TextureLoadTest : public ResourceDrawTest {
protected:
    // Draws the texture of the file over the whole target, texel centres on
    // pixel centres, and reads the picture back.
    std::vector<uint32_t> DrawTextureFile(const char* file, const char* technique = "Textured", float lod = 0.0f)
    {
        ResourceMaterial material(technique, file, file);
        material.Lod = lod;
        KScreenQuad quad;
        quad.Material = &material;
        DrawOnly(quad);
        return Pixels();
    }

    uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) const
    {
        return pixels[size_t(y) * size_t(Target->Width) + size_t(x)];
    }
};

// Bytes B, G, R per pixel.
std::vector<uint8_t> Bgr(std::initializer_list<uint32_t> rgbPixels, int bytesPerPixel, uint8_t fourth = 0)
{
    std::vector<uint8_t> bytes;
    for (uint32_t rgb : rgbPixels) {
        bytes.push_back(uint8_t(rgb));
        bytes.push_back(uint8_t(rgb >> 8));
        bytes.push_back(uint8_t(rgb >> 16));
        if (bytesPerPixel == 4)
            bytes.push_back(fourth);
    }
    return bytes;
}

std::vector<uint8_t> Repeated(const std::vector<uint8_t>& unit, size_t times)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < times; ++i)
        bytes.insert(bytes.end(), unit.begin(), unit.end());
    return bytes;
}

// A 4 x 4 picture of one block: colour index 0 everywhere, colour 0 = pure green.
KTestDds SolidGreenBlock(const char* fourCC)
{
    KTestDds dds;
    dds.FourCC = fourCC;
    const std::vector<uint8_t> colour = {0xE0, 0x07, 0, 0, 0, 0, 0, 0};
    const std::string code = fourCC;
    if (code == "DXT2" || code == "DXT3")
        dds.Payload = std::vector<uint8_t>(8, 0xFF);
    else if (code != "DXT1")
        dds.Payload = {255, 255, 0, 0, 0, 0, 0, 0};
    dds.Payload.insert(dds.Payload.end(), colour.begin(), colour.end());
    return dds;
}

} // namespace

// ImageMagick's files (red DXT1, half-transparent red DXT5, 24-bit red,
// 32-bit blue whose fourth byte is 127) and the premultiplied block kinds.
// Uncompressed pictures load without alpha; DXT5 keeps its alpha.
TEST_F(TextureLoadTest, DdsFilesDrawTheirPixelsThroughAPass)
{
    WriteContent("green_dxt2.dds", SolidGreenBlock("DXT2").Bytes());
    WriteContent("green_dxt4.dds", SolidGreenBlock("DXT4").Bytes());
    const struct {
        const char* File;
        uint32_t Pixel;
    } cases[] = {
        {"red_dxt1.dds", 0xFFFF0000u},      {"halfred_dxt5.dds", 0x7FFF0000u}, {"red_none.dds", 0xFFFF0000u},
        {"halfblue_none.dds", 0xFF0000FFu}, {"green_dxt2.dds", 0xFF00FF00u},   {"green_dxt4.dds", 0xFF00FF00u},
    };
    for (const auto& c : cases) {
        const std::vector<uint32_t> pixels = DrawTextureFile(c.File);
        EXPECT_EQ(c.Pixel, At(pixels, 0, 0)) << c.File;
        EXPECT_EQ(c.Pixel, At(pixels, 63, 47)) << c.File;
        EXPECT_FALSE(ConsoleMentions(c.File)) << c.File;
    }
}

TEST_F(TextureLoadTest, DdsRowsKeepTheirOrderTopDown)
{
    // 8 x 4, rows white, light grey, dark grey, black from the top.
    const std::vector<uint32_t> pixels = DrawTextureFile("grad_dxt1.dds");
    const uint32_t greys[4] = {0xFFFFFFFFu, 0xFFAAAAAAu, 0xFF555555u, 0xFF000000u};
    for (int row = 0; row < 4; ++row)
        for (int x : {0, 31, 63})
            EXPECT_EQ(greys[row], At(pixels, x, row * 12 + 6)) << "row " << row;
}

// Each level of the file is its own colour: sampling a level shows it, and
// a level past the file's last shows the last one, not an incomplete texture.
TEST_F(TextureLoadTest, OnlyTheLevelsTheFileHoldsAreCreated)
{
    const uint32_t colours[3] = {0xFF0000u, 0x00FF00u, 0x0000FFu};
    KTestDds full = KTestRgbDds(32, 4, 4);
    full.Flags |= 0x20000;
    full.MipMapCount = 9; // more than the three levels a 4 x 4 chain has
    full.Payload = Repeated(Bgr({colours[0]}, 4), 16);
    for (uint8_t byte : Repeated(Bgr({colours[1]}, 4), 4))
        full.Payload.push_back(byte);
    for (uint8_t byte : Bgr({colours[2]}, 4))
        full.Payload.push_back(byte);
    WriteContent("chain.dds", full.Bytes());
    KTestDds part = full;
    part.MipMapCount = 2;
    part.Payload.resize(16 * 4 + 4 * 4);
    WriteContent("part.dds", part.Bytes());

    const struct {
        const char* File;
        float Lod;
        uint32_t Pixel;
    } cases[] = {
        {"chain.dds", 0.0f, 0xFFFF0000u}, {"chain.dds", 1.0f, 0xFF00FF00u}, {"chain.dds", 2.0f, 0xFF0000FFu},
        {"chain.dds", 6.0f, 0xFF0000FFu}, {"part.dds", 1.0f, 0xFF00FF00u},  {"part.dds", 2.0f, 0xFF00FF00u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Pixel, At(DrawTextureFile(c.File, "Lod", c.Lod), 10, 10)) << c.File << " level " << c.Lod;
    KTextureRegistry::Instance().Acquire(KName("Part"), "part.dds");
    EXPECT_EQ(2, KTextureRegistry::Instance().Find(KName("Part"))->GetGpuTexture()->Levels);
}

// Six 1 x 1 faces of 24-bit pixels, +X -X +Y -Y +Z -Z as the file stores them.
TEST_F(TextureLoadTest, CubeMapFacesKeepTheFileOrder)
{
    const uint32_t faces[6] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u, 0x00FFFFu, 0xFF00FFu};
    KTestDds cube = KTestRgbDds(24, 1, 1);
    cube.Caps2 = 0x200 | 0xFC00;
    for (uint32_t face : faces)
        for (uint8_t byte : Bgr({face}, 3))
            cube.Payload.push_back(byte);
    WriteContent("sky.dds", cube.Bytes());
    ResourceMaterial material("Cube", "Sky", "sky.dds");
    ASSERT_TRUE(material.Texture && material.Texture->IsCube());
    KScreenQuad quad;
    quad.Material = &material;
    const KVector4 directions[6] = {{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0},
                                    {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}};
    for (int face = 0; face < 6; ++face) {
        material.Direction = directions[face];
        DrawOnly(quad);
        EXPECT_EQ(0xFF000000u | faces[face], At(Pixels(), 20, 20)) << "face " << face;
    }
}

// The pass-level picture check: a textured screen quad drawn through a pass
// puts each texel of a 64 x 48 bitmap on its own pixel, top row first.
TEST_F(TextureLoadTest, TexturedScreenQuadDrawsABitmapTexelForTexel)
{
    KBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(64, 48, 3, 24));
    std::vector<uint32_t> expected(64 * 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t value = uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | uint32_t((x ^ y) * 3);
            bitmap.SetPixel(y, x, value);
            expected[size_t(y) * 64 + size_t(x)] = 0xFF000000u | value;
        }
    std::vector<uint8_t> bytes;
    bitmap.Encode(bytes);
    WriteContent("picture.bmp", bytes);
    EXPECT_EQ(expected, DrawTextureFile("picture.bmp"));
}

// A 32-bit bitmap keeps its alpha: the texture is A8R8G8B8.
TEST_F(TextureLoadTest, BitmapAlphaIsKept)
{
    KBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(2, 1, 4, 32));
    bitmap.SetPixel(0, 0, 0x80FF0000u);
    bitmap.SetPixel(0, 1, 0xFF00FF00u);
    std::vector<uint8_t> bytes;
    bitmap.Encode(bytes);
    WriteContent("alpha.bmp", bytes);
    const std::vector<uint32_t> pixels = DrawTextureFile("alpha.bmp");
    EXPECT_EQ(0x80FF0000u, At(pixels, 10, 10));
    EXPECT_EQ(0xFF00FF00u, At(pixels, 50, 10));
}

TEST_F(TextureLoadTest, RegistrySharesOneLoadedTexturePerNameUntilTheLastRelease)
{
    KTextureRegistry& registry = KTextureRegistry::Instance();
    const KNameId name = KName("Rock");
    const size_t before = registry.Count(); // the pass's target is there too
    KTexture* first = registry.Acquire(name, "red_dxt1.dds");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetGpuTexture(), nullptr);
    EXPECT_EQ(KGpuTextureFormat::Dxt1, first->GetGpuTexture()->Format);
    EXPECT_EQ(name, first->GetName());
    EXPECT_FALSE(first->IsNotOwned());
    // The second acquire does not look at its file.
    EXPECT_EQ(first, registry.Acquire(name, "no_such_file.dds"));
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(2, registry.GetReferenceCount(name));
    registry.Release(name);
    EXPECT_EQ(first, registry.Find(name));
    registry.Release(name);
    EXPECT_EQ(nullptr, registry.Find(name));
    EXPECT_EQ(before, registry.Count());
}

// Files that cannot be read or parsed: an empty texture that binds as none,
// a console line naming the file and the reader's reason, and drawing goes on.
TEST_F(TextureLoadTest, UnreadableFilesGiveAnEmptyTextureAndAConsoleLine)
{
    const std::string dxt5 = KReadFileText(std::string(KILN_FIXTURES_DIR) + "/dds/halfred_dxt5.dds");
    WriteContent("cut.dds", std::vector<uint8_t>(dxt5.begin(), dxt5.end() - 20));
    WriteContent("garbled.dds", std::vector<uint8_t>(300, 0xA5));
    WriteContent("empty.dds", {});
    KTestDds huge = KTestRgbDds(32, 1u << 30, 1u << 30);
    WriteContent("huge.dds", huge.Bytes());
    KTestDds ati = SolidGreenBlock("DXT1");
    ati.FourCC = "ATI2";
    WriteContent("ati2.dds", ati.Bytes());
    const std::string bmp = "BM" + std::string(60, '\x7F');
    WriteContent("garbled.bmp", std::vector<uint8_t>(bmp.begin(), bmp.end()));
    const struct {
        const char* File;
        const char* Reason; // null: the reader's own text for the file
    } cases[] = {
        {"missing.dds", "cannot be read"}, {"missing.bmp", "cannot be read"}, {"cut.dds", nullptr},
        {"garbled.dds", nullptr},          {"empty.dds", nullptr},            {"huge.dds", nullptr},
        {"ati2.dds", nullptr},             {"garbled.bmp", nullptr},
    };
    for (const auto& c : cases) {
        std::string reason = c.Reason ? c.Reason : "";
        if (!c.Reason) {
            const std::string text = KReadFileText(Content.GetPath() / c.File);
            const auto* data = reinterpret_cast<const uint8_t*>(text.data());
            if (std::string(c.File).ends_with(".dds")) {
                KDdsImage image;
                EXPECT_FALSE(KReadDds(data, text.size(), image, reason)) << c.File;
            } else {
                KBitmap bitmap;
                EXPECT_FALSE(bitmap.Load(data, text.size(), reason)) << c.File;
            }
        }
        KConsole::ClearLines();
        ResourceMaterial material("Textured", c.File, c.File);
        ASSERT_NE(material.Texture, nullptr) << c.File;
        EXPECT_TRUE(material.Texture->IsEmpty()) << c.File;
        EXPECT_TRUE(ConsoleMentions(std::string("\"") + c.File + "\"")) << c.File;
        EXPECT_TRUE(ConsoleMentions(reason)) << c.File << ": " << reason;
        KScreenQuad quad;
        quad.Material = &material;
        DrawOnly(quad);
        EXPECT_NE(kClear, At(Pixels(), 10, 10)) << c.File << ": the quad is drawn, with no texture";
    }
}
