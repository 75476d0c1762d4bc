// The engine's generated content: the small font reads back through the
// engine's own metrics parser with a sane record for every printable byte,
// its page holds each character where the metrics say, and the controller
// icons fill exactly the cells the glyph table names.
#include "render/formats/KFontMetrics.h"
#include "render/text/KTextLayout.h"
#include "tools/ContentGenerators.h"
#include "tools/Cp1252.h"
#include "tools/DxtEncoder.h"
#include "tools/EngineContent.h"
#include "tools/XboxGlyphPainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Uses EXPECT because the function returns a value, so after a failure the test goes on with
// whatever bytes came back.
std::vector<uint8_t> Generate(const char* name)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(RunContentGenerator(name, bytes, error)) << error;
    return bytes;
}

// Reads little-endian without a bounds check; the offset must leave four bytes.
uint32_t U32(const std::vector<uint8_t>& bytes, size_t offset)
{
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

// Level 0 of a DXT5 file, decoded.
ContentImage DecodeTopLevel(const std::vector<uint8_t>& dds)
{
    // A DDS header stores height before width, at 12 and 16. The pixel data starts at 128 with the
    // largest level, so no level offset is needed.
    int width = int(U32(dds, 16)), height = int(U32(dds, 12));
    EXPECT_EQ(0x35545844u, U32(dds, 84)); // "DXT5"
    return DecodeDxt5(dds.data() + 128, width, height);
}

// Generates the metrics and the page once for the whole suite and shares them through static
// members. Tests must treat these as read-only, or the results would depend on the order they run
// in.
class EngineFont : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::vector<uint8_t> bytes = Generate("EngineFontMetrics");
        std::string error;
        Parsed = Metrics.Parse(bytes.data(), bytes.size(), error);
        // The metrics file starts with its record count. The size check is needed because U32
        // reads without one.
        Records = bytes.size() >= 4 ? U32(bytes, 0) : 0;
        Page = DecodeTopLevel(Generate("EngineFontPage"));
    }

    static inline KFontMetrics Metrics;
    static inline bool Parsed = false;
    static inline uint32_t Records = 0;
    static inline ContentImage Page;
};

TEST_F(EngineFont, MetricsParseWithTheChosenLineHeight)
{
    ASSERT_TRUE(Parsed);
    EXPECT_EQ(13, Metrics.GetLineHeight());
    // The literal above pins the height and this ties it to the request, so changing the request
    // alone fails the test.
    EXPECT_EQ(EngineFontRequest().LineHeight, Metrics.GetLineHeight());
    int printable = 0;
    for (int code = 0; code < 256; ++code)
        printable += IsCp1252Printable(uint8_t(code));
    EXPECT_EQ(218, printable); // 95 ASCII + 123 of the upper half
    // One record per printable byte, none for the others.
    EXPECT_EQ(uint32_t(printable), Records);
}

TEST_F(EngineFont, EveryPrintableByteHasASaneGlyphAndNoOtherByteHasOne)
{
    const float line = float(Metrics.GetLineHeight());
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << code);
        const KGlyphRecord& g = Metrics.Glyph(uint8_t(code));
        // Bytes without a character must take no room, so stray ones in a text don't move what
        // follows.
        if (!IsCp1252Printable(uint8_t(code))) {
            EXPECT_EQ(0.0f, g.Width);
            EXPECT_EQ(0.0f, g.PreAdvance + g.PostAdvance);
            EXPECT_EQ(0.0f, g.Right);
            continue;
        }
        float advance = g.PreAdvance + g.Width + g.PostAdvance;
        EXPECT_GT(advance, 0.0f);
        EXPECT_LE(advance, 2.0f * line);
        EXPECT_LE(g.Width, 2.0f * line);
        // PreAdvance may be slightly negative, for glyphs that reach back under the one before.
        EXPECT_GE(g.PreAdvance, -3.0f);
        EXPECT_LE(g.PreAdvance, line);
        EXPECT_EQ(g.Width, std::round(g.Width));
        // The page is 256 texels a side, so a width in pixels divided by 256 is the width in
        // texture coordinates: one texel per pixel at normal size. Cells are all a full line high,
        // 13 / 256.
        EXPECT_FLOAT_EQ(g.Width / 256.0f, g.Right - g.Left);
        EXPECT_FLOAT_EQ(line / 256.0f, g.Bottom - g.Top);
        EXPECT_GE(g.Left, 0.0f);
        EXPECT_LE(g.Right, 1.0f);
        EXPECT_GE(g.Top, 0.0f);
        EXPECT_LE(g.Bottom, 1.0f);
        // The space and the no-break space, 0xA0, move the pen but draw nothing.
        bool blank = code == ' ' || code == 0xA0;
        EXPECT_EQ(blank, g.Width == 0.0f);
    }
}

TEST_F(EngineFont, PageHoldsInkInsideEachCellAndCellsDoNotOverlap)
{
    // Holds one number per texel: the byte whose cell covers it, or -1. It serves to catch
    // overlaps first and to find the texels outside all cells afterwards.
    std::vector<int> owner(size_t(Page.Width) * size_t(Page.Height), -1);
    for (int code = 0; code < 256; ++code) {
        const KGlyphRecord& g = Metrics.Glyph(uint8_t(code));
        if (g.Width == 0.0f)
            continue;
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << code);
        // Rounded, not truncated: a coordinate stored just below its true value would otherwise
        // lose a whole texel. The right and bottom edges are exclusive, so neighbouring cells may
        // touch.
        int x0 = int(std::lround(g.Left * 256.0f)), x1 = int(std::lround(g.Right * 256.0f));
        int y0 = int(std::lround(g.Top * 256.0f)), y1 = int(std::lround(g.Bottom * 256.0f));
        int ink = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                int& cell = owner[size_t(y) * size_t(Page.Width) + size_t(x)];
                ASSERT_EQ(-1, cell) << "overlaps byte 0x" << std::hex << cell;
                cell = code;
                ink += Page.At(x, y)[3];
                EXPECT_EQ(255, Page.At(x, y)[0]); // white: the colour comes from the text
            }
        }
        EXPECT_GT(ink, 0);
    }
    // Texels outside every cell are clear, so filtering never picks up ink.
    for (int y = 0; y < Page.Height; ++y) {
        for (int x = 0; x < Page.Width; ++x) {
            if (owner[size_t(y) * size_t(Page.Width) + size_t(x)] < 0) {
                ASSERT_EQ(0, Page.At(x, y)[3]) << x << "," << y;
            }
        }
    }
}

TEST_F(EngineFont, TextMeasuresAsTheAdvancesAddUp)
{
    const char* text = "Mirelight 0412";
    KTextSize size = MeasureText(Metrics, text, strlen(text), 1.0f, 1.0f);
    float expected = 0.0f;
    for (const char* c = text; *c; ++c) {
        // The cast keeps bytes from 0x80 up from turning negative where char is signed.
        const KGlyphRecord& g = Metrics.Glyph(uint8_t(*c));
        expected += g.PreAdvance + g.Width + g.PostAdvance;
    }
    // The width is the plain sum of advances, with nothing added between characters.
    EXPECT_FLOAT_EQ(expected, size.Width);
    EXPECT_FLOAT_EQ(13.0f, size.Height);
    // For 14 characters these limits allow about 4.3 to 7.9 pixels each.
    EXPECT_GT(size.Width, 60.0f); // readable small text: about 6 pixels a character
    EXPECT_LT(size.Width, 110.0f);
}

struct BadFontCase {
    const char* FontFile;
    int PageSide;
    int LineHeight;
    const char* Reason;
};

TEST(FontRasterizer, FailsWithAReasonInsteadOfWritingABrokenFont)
{
    const BadFontCase cases[] = {
        {"/nonexistent/NoSuchFont.ttf", 256, 13, "cannot read the font"},
        {nullptr, 256, 13, "cannot read the font"},
        {nullptr, 32, 13, "do not fit"}, // the engine font's file, on a page far too small
        {nullptr, 256, 0, "out of range"},
    };
    for (const BadFontCase& c : cases) {
        SCOPED_TRACE(c.Reason);
        FontPageRequest pageRequest = EngineFontRequest();
        // A null FontFile has two meanings in the table, told apart by the reason. With "cannot
        // read the font" the null is passed on as the input under test; otherwise the engine
        // font's own file stays. Rewording that reason would therefore change what the second case
        // tests.
        if (c.FontFile || std::string(c.Reason) == "cannot read the font")
            pageRequest.FontFile = c.FontFile;
        pageRequest.PageWidth = pageRequest.PageHeight = c.PageSide;
        pageRequest.LineHeight = c.LineHeight;
        FontPage page;
        std::string error;
        EXPECT_FALSE(RasterizeFontPage(pageRequest, page, error));
        EXPECT_NE(std::string::npos, error.find(c.Reason)) << error;
    }
}

TEST(XboxGlyphs, EveryNamedCellHoldsAnIconAndTheRestIsClear)
{
    std::vector<uint8_t> dds = Generate("XboxGlyphs");
    ASSERT_GT(dds.size(), 128u);
    EXPECT_EQ(9u, U32(dds, 28)); // 128x256 down to 1x1
    ContentImage icons = DecodeTopLevel(dds);
    ASSERT_EQ(XboxGlyphTextureWidth, icons.Width);
    ASSERT_EQ(XboxGlyphTextureHeight, icons.Height);
    const int cell = 32;
    // One flag per cell of the 4 by 8 grid, row by row: 4 * 32 = 128 wide and 8 * 32 = 256 high.
    std::vector<bool> named(size_t(4 * 8), false);
    for (const XboxGlyphCell& glyph : kXboxGlyphCells) {
        SCOPED_TRACE(glyph.Name);
        // Turns texture coordinates into a grid position: U 0.75 and V 0.125 give column 3, row 1,
        // index 7. The checks below catch coordinates off the grid, which the conversion to int
        // would hide; exact comparison works because quarters and eighths are exact in binary.
        int column = int(glyph.U * 4.0f), row = int(glyph.V * 8.0f);
        ASSERT_EQ(glyph.U, float(column) * 0.25f);
        ASSERT_EQ(glyph.V, float(row) * 0.125f);
        named[size_t(row * 4 + column)] = true;
        int opaque = 0;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x)
                opaque += icons.At(column * cell + x, row * cell + y)[3] > 128;
        // At least 205 of the 1024 texels must be more than half opaque, so a stray mark doesn't
        // pass for an icon.
        EXPECT_GT(opaque, cell * cell / 5);
        EXPECT_EQ(0, icons.At(column * cell, row * cell)[3]); // corners stay clear
    }
    for (int index = 0; index < 32; ++index) {
        if (named[size_t(index)])
            continue;
        // Exact zero is a fair demand despite the compression: cells are 8 blocks wide, so no
        // block is shared with a neighbouring icon.
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x)
                ASSERT_EQ(0, icons.At((index % 4) * cell + x, (index / 4) * cell + y)[3]) << "cell " << index;
    }
}

TEST(XboxGlyphs, FaceButtonsCarryTheirColours)
{
    ContentImage icons = DecodeTopLevel(Generate("XboxGlyphs"));
    // Sample the button ring just inside the edge, away from the letter.
    auto ring = [&](int column) { return icons.At(column * 32 + 16, 5); };
    // The margin of 60 leaves room for shading and compression error while still telling the hues
    // apart.
    EXPECT_GT(ring(0)[1], ring(0)[0] + 60); // a: green
    EXPECT_GT(ring(1)[0], ring(1)[2] + 60); // b: red
    EXPECT_GT(ring(2)[2], ring(2)[0] + 60); // x: blue
    // Yellow needs both red and green well above blue, hence two checks; red alone would also pass
    // for the b button.
    EXPECT_GT(ring(3)[0], ring(3)[2] + 60); // y: yellow
    EXPECT_GT(ring(3)[1], ring(3)[2] + 60);
}

TEST(ModWhite, IsOpaqueWhite)
{
    std::vector<uint8_t> dds = Generate("ModWhite");
    // The 256 bytes after the header are just enough for 8x8 texels of 4 bytes, which leaves no
    // room for smaller levels.
    ASSERT_EQ(128u + 8u * 8u * 4u, dds.size());
    for (size_t i = 128; i < dds.size(); ++i)
        ASSERT_EQ(0xFF, dds[i]);
}

} // namespace
