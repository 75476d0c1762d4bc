/*
 * Checks pixel access, creation, saving and loading of KBitmap, and the BMP reading behind Load.
 * Round-trip tests give the bitmap's own encoded bytes back to Load, while reader tests use files
 * written by KTestBmp, so they do not depend on the encoder. Mind the argument order throughout:
 * SetPixel takes the row first and then the column, GetPixel the column first and then the row.
 */
#include "render/formats/KBitmap.h"
#include "render/formats/KBmpReader.h"
#include "base/KByteWriter.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

// The defaults are a valid header for a 2 x 2, 24-bit file, but Pixels starts empty and must be
// given with its row padding. Bytes() writes the fields unchecked, so a test can make a header
// that contradicts its data.
struct KTestBmp {
    int32_t Width = 2;
    int32_t Height = 2;
    uint16_t Planes = 1;
    uint16_t BitCount = 24;
    uint32_t InfoSize = 40;
    uint32_t Compression = 0;
    // Kept apart from Palette.size(), so the declared count can disagree with the entries written.
    uint32_t ColorsUsed = 0;
    int64_t PixelOffset = -1; // -1: straight after headers and palette
    std::vector<uint32_t> Palette;
    std::vector<uint8_t> Pixels;

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> bytes;
        KByteWriter out(bytes);
        // The file header takes 14 bytes and the information header 40, then 4 per palette entry:
        // two entries put the pixels at 62.
        uint32_t offset = PixelOffset < 0 ? static_cast<uint32_t>(54 + 4 * Palette.size())
                                          : static_cast<uint32_t>(PixelOffset);
        // 19778 is 0x4D42, the letters 'B' and 'M' in little-endian order.
        out.U16(19778);
        out.U32(static_cast<uint32_t>(offset + Pixels.size()));
        out.U32(0);
        out.U32(offset);
        out.U32(InfoSize);
        out.I32(Width);
        out.I32(Height);
        out.U16(Planes);
        out.U16(BitCount);
        out.U32(Compression);
        out.U32(static_cast<uint32_t>(Pixels.size()));
        out.U32(0);
        out.U32(0);
        out.U32(ColorsUsed);
        out.U32(0);
        for (uint32_t entry : Palette)
            out.U32(entry);
        // Pixels directly follow the palette even when PixelOffset is set; that field changes what
        // the header says, not where the data lies.
        out.Append(Pixels.data(), Pixels.size());
        return bytes;
    }
};

// 2 x 2, 24-bit: rows of 6 bytes padded to 8, bottom row first.
KTestBmp TwoByTwo()
{
    KTestBmp bmp;
    bmp.Pixels = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    return bmp;
}

TEST(Bitmap, SetPixelCountsRowsFromTheTopAndStoresThemBottomUp)
{
    KBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(3, 2, 3, 24));
    // 3 pixels of 3 bytes make 9, rounded up to a multiple of 4.
    EXPECT_EQ(12, bitmap.GetRowSize());
    bitmap.SetPixel(0, 2, 0xAA112233u); // row 0 = top, x = 2
    const std::vector<uint8_t>& bits = bitmap.GetBits();
    // The top row is stored last, so it starts at byte 12, and x = 2 adds 6. Blue comes first
    // within the pixel.
    EXPECT_EQ(0x33, bits[12 + 6]);
    EXPECT_EQ(0x22, bits[12 + 7]);
    EXPECT_EQ(0x11, bits[12 + 8]);
    EXPECT_EQ(0xFF112233u, bitmap.GetPixel(2, 0)) << "three bytes per pixel read alpha 255";
    EXPECT_EQ(0xFF000000u, bitmap.GetPixel(2, 1));
}

TEST(Bitmap, OutsideTheBitmapGetsGiveZeroAndSetsDoNothing)
{
    KBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(2, 2, 4, 32));
    // Pairs are x, y, hence the swapped indices in the SetPixel call. The last pair would overflow
    // an offset worked out before the range check.
    const int outside[][2] = {{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {INT_MIN, INT_MAX}};
    for (const auto& p : outside) {
        bitmap.SetPixel(p[1], p[0], 0xFFFFFFFFu);
        EXPECT_EQ(0u, bitmap.GetPixel(p[0], p[1]));
    }
    // Catches writes that land on a neighbour: x = -1 on the top row would be byte 8 - 4 = 4, the
    // last pixel of the bottom row.
    for (uint8_t byte : bitmap.GetBits())
        EXPECT_EQ(0, byte);
}

TEST(Bitmap, PixelValuesByDepth)
{
    KBitmap four, one;
    ASSERT_TRUE(four.Create(1, 1, 4, 32));
    four.SetPixel(0, 0, 0x80402010u);
    EXPECT_EQ(0x80402010u, four.GetPixel(0, 0)) << "four bytes keep their alpha";

    ASSERT_TRUE(one.Create(1, 1, 1, 8));
    EXPECT_EQ(256, one.GetPaletteSize());
    one.SetPaletteEntry(7, 0x00C0B0A0u);
    one.SetPixel(0, 0, 0x00070000u); // one byte per pixel stores bits 16-23
    EXPECT_EQ(7, one.GetBits()[0]);
    // The stored index 7 is looked up in the palette, and alpha reads 255 although the entry's top
    // byte is 0.
    EXPECT_EQ(0xFFC0B0A0u, one.GetPixel(0, 0));
}

TEST(Bitmap, CreateRefusesDepthsAndSizesItCannotHold)
{
    // Width, height, bytes per pixel, bits per pixel. In {4, 4, 3, 32} the last two contradict
    // each other.
    const int cases[][4] = {{0, 1, 3, 24}, {1, 0, 3, 24}, {-4, 4, 3, 24}, {4, 4, 2, 16}, {4, 4, 3, 32},
                            {4, 4, 1, 4},  {KBitmapMaxSide + 1, 1, 3, 24}};
    for (const auto& c : cases) {
        KBitmap bitmap;
        EXPECT_FALSE(bitmap.Create(c[0], c[1], c[2], c[3])) << c[0] << "x" << c[1] << " " << c[2] << "/" << c[3];
        EXPECT_TRUE(bitmap.IsEmpty());
    }
}

TEST(Bitmap, ASavedScreenshotReadsBackIdentically)
{
    KBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(5, 3, 3, 24)); // 15 bytes a row: padding is written
    // Blue grows with x up to 160 and green with y up to 180, so both fit a byte and no two pixels
    // match; a swapped row or column shows.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            bitmap.SetPixel(y, x, static_cast<uint32_t>(x * 40) | static_cast<uint32_t>(y * 90) << 8 | 0x7F0000u);

    KTempFolder folder;
    std::string path = folder.Str() + "/shot.bmp";
    ASSERT_TRUE(bitmap.Save(path));
    std::string text = KReadFileText(path);
    std::vector<uint8_t> bytes(text.begin(), text.end());
    std::vector<uint8_t> encoded;
    bitmap.Encode(encoded);
    EXPECT_EQ(encoded, bytes);
    ASSERT_EQ(54u + 3u * 16u, bytes.size());
    EXPECT_EQ('B', bytes[0]);
    EXPECT_EQ('M', bytes[1]);
    EXPECT_EQ(bytes.size(), static_cast<size_t>(bytes[2] | bytes[3] << 8)) << "file size field";
    EXPECT_EQ(54, bytes[10]) << "pixel offset";
    EXPECT_EQ(24, bytes[28]) << "bit count";

    KBitmap loaded;
    std::string error;
    ASSERT_TRUE(loaded.Load(bytes.data(), bytes.size(), error)) << error;
    EXPECT_EQ(5, loaded.GetWidth());
    EXPECT_EQ(3, loaded.GetHeight());
    EXPECT_EQ(bitmap.GetBits(), loaded.GetBits());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(bitmap.GetPixel(x, y), loaded.GetPixel(x, y)) << x << "," << y;
}

TEST(Bitmap, AnEightBitBitmapSavesItsPaletteAndReadsBack)
{
    KBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(3, 1, 1, 8));
    bitmap.SetPaletteEntry(200, 0x00102030u);
    bitmap.SetPixel(0, 1, 200u << 16);
    std::vector<uint8_t> bytes;
    bitmap.Encode(bytes);
    // Headers, 256 palette entries of 4 bytes, and one row of 3 bytes padded to 4.
    EXPECT_EQ(54u + 1024u + 4u, bytes.size());
    KBitmap loaded;
    std::string error;
    ASSERT_TRUE(loaded.Load(bytes.data(), bytes.size(), error)) << error;
    EXPECT_EQ(0xFF102030u, loaded.GetPixel(1, 0));
    EXPECT_EQ(bitmap.GetPalette(), loaded.GetPalette());
}

TEST(BmpReader, BottomUpAndTopDownFilesGiveTheSamePicture)
{
    KTestBmp bottomUp = TwoByTwo();
    KTestBmp topDown = TwoByTwo();
    topDown.Height = -2;
    topDown.Pixels = {7, 8, 9, 10, 11, 12, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0};
    for (const KTestBmp& file : {bottomUp, topDown}) {
        std::vector<uint8_t> bytes = file.Bytes();
        KBitmap bitmap;
        std::string error;
        ASSERT_TRUE(bitmap.Load(bytes.data(), bytes.size(), error)) << error;
        // The top-left pixel is the bytes 7, 8, 9 as blue, green, red, wherever its row lies in
        // the file.
        EXPECT_EQ(0xFF090807u, bitmap.GetPixel(0, 0));
        EXPECT_EQ(0xFF0C0B0Au, bitmap.GetPixel(1, 0));
        EXPECT_EQ(0xFF030201u, bitmap.GetPixel(0, 1));
    }
}

TEST(BmpReader, AShortPaletteIsReadAsTheFileDeclaresIt)
{
    KTestBmp bmp;
    bmp.Width = 1;
    bmp.Height = 1;
    bmp.BitCount = 8;
    // Two entries put the pixels at 54 + 8 = 62. A reader that took 256 entries for granted would
    // look for them past the end.
    bmp.ColorsUsed = 2;
    bmp.Palette = {0x00000000u, 0x00ABCDEFu};
    bmp.Pixels = {1, 0, 0, 0};
    std::vector<uint8_t> bytes = bmp.Bytes();
    KBitmap bitmap;
    std::string error;
    ASSERT_TRUE(bitmap.Load(bytes.data(), bytes.size(), error)) << error;
    EXPECT_EQ(0xFFABCDEFu, bitmap.GetPixel(0, 0));
}

// Change edits the fields before the file is written; CutBytes then drops bytes from its end.
struct KBrokenBmp {
    const char* Name;
    std::function<void(KTestBmp&)> Change;
    size_t CutBytes = 0;
};

TEST(BmpReader, BrokenAndHostileFilesGiveAnErrorAndNoBitmap)
{
    // Cutting 16 + 1 bytes removes the pixels and one header byte, leaving 53. INT32_MIN has no
    // positive counterpart in 32 bits, so it cannot simply be negated as a top-down height. A side
    // of 30000 needs 90000 bytes a row and 2.7 billion in total, more than a signed 32-bit int
    // holds.
    const KBrokenBmp cases[] = {
        {"headers cut short", [](KTestBmp&) {}, 16 + 1},
        {"last row one byte short", [](KTestBmp&) {}, 1},
        {"longer information header", [](KTestBmp& b) { b.InfoSize = 108; }},
        {"two planes", [](KTestBmp& b) { b.Planes = 2; }},
        {"run-length compressed", [](KTestBmp& b) { b.Compression = 1; }},
        {"16 bits", [](KTestBmp& b) { b.BitCount = 16; }},
        {"4 bits", [](KTestBmp& b) { b.BitCount = 4; }},
        {"1 bit", [](KTestBmp& b) { b.BitCount = 1; }},
        {"zero width", [](KTestBmp& b) { b.Width = 0; }},
        {"zero height", [](KTestBmp& b) { b.Height = 0; }},
        {"negative width", [](KTestBmp& b) { b.Width = -2; }},
        {"most negative height", [](KTestBmp& b) { b.Height = INT32_MIN; }},
        {"huge width", [](KTestBmp& b) { b.Width = INT32_MAX; }},
        {"rows past the end", [](KTestBmp& b) { b.Width = b.Height = 30000; }},
        {"pixels elsewhere", [](KTestBmp& b) { b.PixelOffset = 138; }},
        {"palette too long", [](KTestBmp& b) {
             b.BitCount = 8;
             b.ColorsUsed = 300;
         }},
        {"8 bits without the palette", [](KTestBmp& b) { b.BitCount = 8; }},
    };
    for (const KBrokenBmp& c : cases) {
        KTestBmp file = TwoByTwo();
        c.Change(file);
        std::vector<uint8_t> bytes = file.Bytes();
        bytes.resize(bytes.size() - c.CutBytes);
        KBitmap bitmap;
        // Filled beforehand, so that IsEmpty() after the failure shows that Load dropped the old
        // picture.
        ASSERT_TRUE(bitmap.Create(1, 1, 3, 24));
        std::string error;
        EXPECT_FALSE(bitmap.Load(bytes.data(), bytes.size(), error)) << c.Name;
        EXPECT_FALSE(error.empty()) << c.Name;
        EXPECT_TRUE(bitmap.IsEmpty()) << c.Name;
        KBmpImage image;
        EXPECT_FALSE(KReadBmp(bytes.data(), bytes.size(), image, error)) << c.Name;
    }
}

} // namespace
