// Textures on the GPU device: every format uploads and samples as the
// engine's files mean it, cube faces keep the file's order, samplers apply
// per unit, and unusable data gives no texture.
#include "tests/platform/gl/GpuDrawFixture.h"

#include <cstring>

namespace {

// A 4 x 4 picture read back as 0xAARRGGBB.
using Picture = std::vector<uint32_t>;

struct FormatCase {
    const char* Name;
    KGpuTextureFormat Format;
    std::vector<uint8_t> Data;
    Picture Expected;
    int Tolerance;
};

std::vector<uint8_t> Bytes32(const Picture& values)
{
    std::vector<uint8_t> bytes(values.size() * 4);
    memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Colour block: red (0xF800) and blue (0x001F) in the given order, rows of
// 2-bit indices.
void PutColourBlock(std::vector<uint8_t>& out, uint16_t c0, uint16_t c1, const uint8_t rows[4])
{
    Put16(out, c0);
    Put16(out, c1);
    for (int i = 0; i < 4; ++i)
        out.push_back(rows[i]);
}

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

// Rows: all index 0, all index 1, 0 1 0 1, all index 3.
const uint8_t kRows[4] = {0x00, 0x55, 0x44, 0xFF};

FormatCase Dxt1FourColours()
{
    std::vector<uint8_t> block;
    const uint8_t rows[4] = {0x00, 0x55, 0x44, 0x11};
    PutColourBlock(block, 0xF800, 0x001F, rows);
    return {"DXT1 four colours", KGpuTextureFormat::Dxt1, block,
            {kRed, kRed, kRed, kRed, kBlue, kBlue, kBlue, kBlue, kRed, kBlue, kRed, kBlue, kBlue, kRed, kBlue, kRed}, 0};
}

// colour0 <= colour1 selects three colours and transparent black for index 3.
FormatCase Dxt1OneBitAlpha()
{
    std::vector<uint8_t> block;
    PutColourBlock(block, 0x001F, 0xF800, kRows);
    return {"DXT1 one-bit alpha", KGpuTextureFormat::Dxt1, block,
            {kBlue, kBlue, kBlue, kBlue, kRed, kRed, kRed, kRed, kBlue, kRed, kBlue, kRed, 0, 0, 0, 0}, 0};
}

// Explicit 4-bit alpha per pixel, rows 15, 8, 0, 4 (x 17).
FormatCase Dxt3()
{
    std::vector<uint8_t> block;
    for (uint16_t row : {0xFFFF, 0x8888, 0x0000, 0x4444})
        Put16(block, row);
    const uint8_t rows[4] = {0x00, 0x00, 0x55, 0x55};
    PutColourBlock(block, 0xF800, 0x001F, rows);
    Picture expected;
    for (uint32_t alpha : {255u, 136u, 0u, 68u})
        for (int x = 0; x < 4; ++x)
            expected.push_back((alpha << 24) | ((alpha == 255u || alpha == 136u) ? 0xFF0000u : 0x0000FFu));
    return {"DXT3", KGpuTextureFormat::Dxt3, block, expected, 0};
}

// Interpolated alpha: alpha0 255, alpha1 0; the first eight pixels index 0, the rest index 1.
FormatCase Dxt5()
{
    std::vector<uint8_t> block = {255, 0};
    uint64_t bits = 0;
    for (int i = 8; i < 16; ++i)
        bits |= uint64_t(1) << (3 * i);
    for (int i = 0; i < 6; ++i)
        block.push_back(uint8_t(bits >> (8 * i)));
    const uint8_t rows[4] = {0x00, 0x55, 0x00, 0x55};
    PutColourBlock(block, 0xF800, 0x001F, rows);
    Picture expected;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            expected.push_back((y < 2 ? 0xFF000000u : 0u) | (y % 2 == 0 ? 0xFF0000u : 0x0000FFu));
    return {"DXT5", KGpuTextureFormat::Dxt5, block, expected, 0};
}

Picture Gradient(uint32_t alphaMask)
{
    Picture values;
    for (uint32_t i = 0; i < 16; ++i)
        values.push_back(((0x10u * i) << 24 & alphaMask) | (0x11u * i) << 16 | (0xF0u - 0x0Fu * i) << 8 | (i * 7u));
    return values;
}

// Half floats 0, 0.25, 0.5, 1 for red, green, blue, alpha in every pixel.
FormatCase Rgba16F()
{
    std::vector<uint8_t> data;
    for (int i = 0; i < 16; ++i)
        for (uint16_t h : {0x0000, 0x3400, 0x3800, 0x3C00})
            Put16(data, h);
    return {"RGBA16F", KGpuTextureFormat::Rgba16F, data, Picture(16, 0xFF004080u), 1};
}

FormatCase Rgba32F()
{
    std::vector<uint8_t> data;
    for (int i = 0; i < 16; ++i)
        for (float f : {1.0f, 0.5f, 0.25f, 0.0f}) {
            uint8_t b[4];
            memcpy(b, &f, 4);
            data.insert(data.end(), b, b + 4);
        }
    return {"RGBA32F", KGpuTextureFormat::Rgba32F, data, Picture(16, 0x00FF8040u), 1};
}

// One channel: red from the half float, green and blue 0, alpha 1.
FormatCase R16F()
{
    std::vector<uint8_t> data;
    for (int i = 0; i < 16; ++i)
        Put16(data, 0x3800);
    return {"R16F", KGpuTextureFormat::R16F, data, Picture(16, 0xFF800000u), 1};
}

bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int da = int((a >> shift) & 0xFF), db = int((b >> shift) & 0xFF);
        if (da - db > tolerance || db - da > tolerance)
            return false;
    }
    return true;
}

} // namespace

TEST_F(GpuDrawTest, EachTextureFormatUploadsAndSamplesAsMeant)
{
    const FormatCase cases[] = {
        {"BGRA8", KGpuTextureFormat::Bgra8, Bytes32(Gradient(0xFF000000u)), Gradient(0xFF000000u), 0},
        {"BGRX8 reads alpha as 1", KGpuTextureFormat::Bgrx8, Bytes32(Gradient(0)), Gradient(0), 0},
        Dxt1FourColours(),
        Dxt1OneBitAlpha(),
        Dxt3(),
        Dxt5(),
        Rgba16F(),
        Rgba32F(),
        R16F(),
    };
    MakeTarget(4, 4);
    auto program = TextureProgram();
    for (const FormatCase& c : cases) {
        ClearTo(0, 0, 0, 0);
        KGpuTextureLevel level;
        level.Data = c.Data.data();
        level.Size = c.Data.size();
        auto texture = Gpu().CreateTexture(c.Format, 4, 4, false, &level, 1, false);
        ASSERT_NE(texture, nullptr) << c.Name;
        Gpu().UseProgram(program.get());
        Gpu().BindTexture(0, texture.get(), KGpuSampler());
        DrawRect(-0.5f, -0.5f, 3.5f, 3.5f);
        const Picture pixels = Pixels();
        for (size_t i = 0; i < 16; ++i) {
            uint32_t expected = c.Expected[i];
            if (c.Format == KGpuTextureFormat::Bgrx8)
                expected |= 0xFF000000u;
            EXPECT_TRUE(Near(pixels[i], expected, c.Tolerance))
                << c.Name << " pixel " << i << ": " << std::hex << pixels[i] << " expected " << expected;
        }
    }
}

// The faces come in the file's order, +X -X +Y -Y +Z -Z, and a direction
// along each axis reads its face.
TEST_F(GpuDrawTest, CubeFacesAreSampledInFileOrder)
{
    const uint32_t colours[6] = {0xFF110000u, 0xFF220000u, 0xFF003300u, 0xFF004400u, 0xFF000055u, 0xFF000066u};
    const float directions[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<uint32_t> faces[6];
    KGpuTextureLevel levels[6];
    for (int f = 0; f < 6; ++f) {
        faces[f].assign(4, colours[f]);
        levels[f].Data = faces[f].data();
        levels[f].Size = 16;
    }
    auto cube = Gpu().CreateTexture(KGpuTextureFormat::Bgra8, 2, 2, true, levels, 1, false);
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(cube->Cube);
    auto program = TextureProgram("samplerCube", "direction");
    Gpu().UseProgram(program.get());
    Gpu().BindTexture(0, cube.get(), KGpuSampler());
    for (int f = 0; f < 6; ++f) {
        Gpu().SetUniformFloats(Gpu().GetUniformLocation(*program, "direction"), directions[f], 3);
        DrawRect(-0.5f, -0.5f, 7.5f, 7.5f);
        EXPECT_EQ(Pixel(4, 4), colours[f]) << "face " << f;
    }
}

// Samplers belong to the unit: one texture is read wrapped, clamped and
// mirrored; an undeclared sampler (the default) wraps with point sampling.
TEST_F(GpuDrawTest, SamplerStateAppliesPerBind)
{
    const Picture texels = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u};
    KGpuTextureLevel level{texels.data(), 16, 4, 1};
    auto texture = Gpu().CreateTexture(KGpuTextureFormat::Bgra8, 4, 1, false, &level, 1, false);
    ASSERT_NE(texture, nullptr);
    auto program = TextureProgram();
    Gpu().UseProgram(program.get());
    struct Case {
        KGpuWrap Wrap;
        uint32_t Expected[8];
    };
    const Case cases[] = {
        {KGpuWrap::Wrap, {1, 2, 3, 4, 1, 2, 3, 4}},
        {KGpuWrap::Clamp, {1, 2, 3, 4, 4, 4, 4, 4}},
        {KGpuWrap::Mirror, {1, 2, 3, 4, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        KGpuSampler sampler;
        sampler.WrapU = c.Wrap;
        Gpu().BindTexture(0, texture.get(), sampler);
        // u from 0 to 2 over eight pixels: each pixel centre on a texel centre.
        DrawRect(-0.5f, -0.5f, 7.5f, 7.5f, 0.5f, 0.0f, 0.0f, 2.0f, 1.0f);
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(Pixel(x, 0), 0xFF000000u | c.Expected[x]) << int(c.Wrap) << " x " << x;
    }
}

// With a generated chain and a mip filter, a one-pixel quad reads the last
// level: the average of the picture. Without a mip filter it reads level 0.
TEST_F(GpuDrawTest, GeneratedMipmapsAreSampledOnlyWhenAskedFor)
{
    const Picture texels = {0xFF000000u, 0xFF0000FFu, 0xFF0000FFu, 0xFF000000u};
    KGpuTextureLevel level{texels.data(), 16, 2, 2};
    auto texture = Gpu().CreateTexture(KGpuTextureFormat::Bgra8, 2, 2, false, &level, 1, true);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Levels, 2);
    auto program = TextureProgram();
    Gpu().UseProgram(program.get());
    KGpuSampler sampler;
    sampler.Mip = KGpuMipFilter::Point;
    Gpu().BindTexture(0, texture.get(), sampler);
    DrawRect(-0.5f, -0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(Near(Pixel(0, 0), 0xFF000080u, 1)) << std::hex << Pixel(0, 0);
    Gpu().BindTexture(0, texture.get(), KGpuSampler());
    DrawRect(-0.5f, -0.5f, 0.5f, 0.5f);
    const uint32_t level0 = Pixel(0, 0);
    EXPECT_TRUE(level0 == 0xFF000000u || level0 == 0xFF0000FFu) << std::hex << level0;
}

// A mipmapped target drawn into reads its new picture through a mip filter:
// the chain is rebuilt when it is read, once, and only for a reader that
// filters between levels.
TEST_F(GpuDrawTest, StaleTargetMipmapsAreRebuiltWhenReadWithAMipFilter)
{
    KRenderTargetDesc source;
    source.Width = source.Height = 4;
    source.AutoMipmaps = true;
    ASSERT_TRUE(KRenderer::Instance().CreateRenderTarget(source, false, KNullName()));
    ASSERT_TRUE(source.Target->Mipmaps);
    auto program = TextureProgram();
    KGpuSampler mip;
    mip.Mip = KGpuMipFilter::Point;
    // Fills the source with one colour, marks it drawn, and reads its last
    // level into the top-left pixel of the test's target.
    auto fillAndRead = [&](float r, float g, float b, const KGpuSampler& sampler) {
        KRenderer::Instance().BindTarget(source, 0);
        ClearTo(r, g, b, 1.0f);
        Gpu().InvalidateMipmaps(*source.Target);
        KRenderer::Instance().BindTarget(Target, 0);
        Gpu().UseProgram(program.get());
        Gpu().BindTargetTexture(0, source.Target.get(), sampler);
        DrawRect(-0.5f, -0.5f, 0.5f, 0.5f);
        Gpu().BindTargetTexture(0, nullptr, KGpuSampler());
        return Pixel(0, 0);
    };
    EXPECT_EQ(fillAndRead(0.0f, 0.0f, 1.0f, mip), 0xFF0000FFu);
    EXPECT_FALSE(source.Target->MipmapsStale);
    // Level 0 alone: the chain is left for a reader that needs it.
    EXPECT_EQ(fillAndRead(1.0f, 0.0f, 0.0f, KGpuSampler()), 0xFFFF0000u);
    EXPECT_TRUE(source.Target->MipmapsStale);
    EXPECT_EQ(fillAndRead(0.0f, 1.0f, 0.0f, mip), 0xFF00FF00u);
    EXPECT_FALSE(source.Target->MipmapsStale);
    KRenderer::Instance().ReleaseRenderTarget(source, false);
}

TEST_F(GpuDrawTest, UnusableTextureDataGivesNoTexture)
{
    std::vector<uint8_t> data(64, 0x7F);
    struct Case {
        const char* Name;
        KGpuTextureFormat Format;
        int32_t Width, Height;
        bool Cube;
        size_t Size;
        int32_t LevelCount;
    };
    const Case cases[] = {
        {"too few bytes", KGpuTextureFormat::Bgra8, 4, 4, false, 63, 1},
        {"DXT block short", KGpuTextureFormat::Dxt5, 4, 4, false, 15, 1},
        {"zero width", KGpuTextureFormat::Bgra8, 0, 4, false, 64, 1},
        {"cube not square", KGpuTextureFormat::Bgra8, 4, 2, true, 64, 1},
        {"more levels than the chain", KGpuTextureFormat::Bgra8, 1, 1, false, 64, 2},
        {"unknown format", KGpuTextureFormat(99), 4, 4, false, 64, 1},
    };
    for (const Case& c : cases) {
        std::vector<KGpuTextureLevel> levels(12);
        for (KGpuTextureLevel& level : levels) {
            level.Data = data.data();
            level.Size = c.Size;
        }
        EXPECT_EQ(Gpu().CreateTexture(c.Format, c.Width, c.Height, c.Cube, levels.data(), c.LevelCount, false),
                  nullptr)
            << c.Name;
    }
}
