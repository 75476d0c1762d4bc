/*
 * Turns a BMP file's bytes into a KBmpImage that holds sizes and offsets but no pixels. KReadBmp
 * first has ReadHeaders pull the raw fields, then runs CheckLayout, ReadSize, LocatePalette and
 * CheckFileSize, each relying on what the ones before it established. These steps fill a local
 * description that reaches the caller after the last check has passed. The first check to fail
 * writes the error text and ends the chain.
 */
#include "render/formats/KBmpReader.h"

#include "base/KText.h"
#include "base/KByteReader.h"

#include <climits>

namespace {

constexpr size_t kHeadersSize = 14 + 40;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr int kMaxPaletteCount = 256;

struct KBmpHeaders {
    uint32_t PixelOffset = 0;
    uint32_t InfoSize = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    uint16_t Planes = 0;
    uint16_t BitCount = 0;
    uint32_t Compression = 0;
    uint32_t ColorsUsed = 0;
};

// Fields are taken in stored order, so each Skip must match the widths of the fields it passes
// over; a wrong count would shift all that follow. The reader's state is asked once at the end,
// and on false the fields must not be used.
bool ReadHeaders(KByteReader& reader, KBmpHeaders& headers)
{
    reader.Skip(2 + 4 + 2 + 2); // type, file size, reserved: nothing depends on them
    headers.PixelOffset = reader.U32();
    headers.InfoSize = reader.U32();
    headers.Width = reader.I32();
    headers.Height = reader.I32();
    headers.Planes = reader.U16();
    headers.BitCount = reader.U16();
    headers.Compression = reader.U32();
    reader.Skip(4 + 4 + 4); // image size, resolution
    headers.ColorsUsed = reader.U32();
    reader.Skip(4); // important colours
    return reader.Ok();
}

// Runs before ReadSize so that dividing the bit count by 8 there gives exactly 1, 3 or 4 bytes per
// pixel.
bool CheckLayout(const KBmpHeaders& headers, std::string& error)
{
    if (headers.InfoSize != kInfoHeaderSize || headers.Planes != 1 || headers.Compression != 0) {
        error = KFormatString("unsupported BMP layout (information header %u bytes, %u planes, compression %u)",
                              headers.InfoSize, headers.Planes, headers.Compression);
        return false;
    }
    if (headers.BitCount != 8 && headers.BitCount != 24 && headers.BitCount != 32) {
        error = KFormatString("unsupported BMP bit count %u (only 8, 24 or 32)", headers.BitCount);
        return false;
    }
    return true;
}

bool ReadSize(const KBmpHeaders& headers, KBmpImage& image, std::string& error)
{
    int32_t height = headers.Height;
    // INT32_MIN is refused before the negation, because its positive counterpart does not fit in
    // 32 bits.
    if (headers.Width < 1 || headers.Width > KBitmapMaxSide || height == 0 || height == INT32_MIN ||
        (height < 0 ? -height : height) > KBitmapMaxSide) {
        error = KFormatString("BMP size %d x %d is outside 1 to %d", headers.Width, headers.Height, KBitmapMaxSide);
        return false;
    }
    image.Width = headers.Width;
    image.TopDown = height < 0;
    image.Height = height < 0 ? -height : height;
    image.BitCount = headers.BitCount;
    image.BytesPerPixel = headers.BitCount / 8;
    // Rounds up to a multiple of 4: 5 pixels of 3 bytes are 15 bytes, and (15 + 3) / 4 * 4 gives
    // 16.
    image.RowSize = (static_cast<size_t>(image.Width) * static_cast<size_t>(image.BytesPerPixel) + 3) / 4 * 4;
    return true;
}

bool LocatePalette(const KBmpHeaders& headers, KBmpImage& image, std::string& error)
{
    image.PaletteOffset = kHeadersSize;
    image.PaletteCount = 0;
    if (image.BitCount == 8) {
        // A stored count of 0 stands for the full 256 entries.
        uint32_t count = headers.ColorsUsed == 0 ? kMaxPaletteCount : headers.ColorsUsed;
        if (count > kMaxPaletteCount) {
            error = KFormatString("BMP palette of %u colours (at most %d)", count, kMaxPaletteCount);
            return false;
        }
        image.PaletteCount = static_cast<int>(count);
    }
    // Palette entries take 4 bytes each, so a full palette puts the pixels at 54 + 1024 = 1078,
    // and a file without one at 54.
    image.PixelOffset = kHeadersSize + static_cast<size_t>(image.PaletteCount) * 4;
    if (headers.PixelOffset != image.PixelOffset) {
        error = KFormatString("BMP pixels at offset %u, not straight after the headers (%zu)", headers.PixelOffset,
                              image.PixelOffset);
        return false;
    }
    return true;
}

bool CheckFileSize(const KBmpImage& image, size_t size, std::string& error)
{
    // Clamped to 0 so the subtraction cannot wrap when the file ends before the pixels. RowSize is
    // at least 4 after ReadSize, so the division is defined. With 16-byte rows, 159 bytes hold 9
    // whole rows and a height of 10 is refused; bytes left over after the last row are accepted.
    size_t available = size >= image.PixelOffset ? size - image.PixelOffset : 0;
    // Divide rather than multiply: rows x height is compared without overflow.
    bool fits = size >= image.PixelOffset && static_cast<size_t>(image.Height) <= available / image.RowSize;
    if (!fits) {
        error = KFormatString("BMP file too short: %d rows of %zu bytes need %zu bytes after offset %zu, %zu present",
                              image.Height, image.RowSize, image.RowSize * static_cast<size_t>(image.Height),
                              image.PixelOffset, available);
        return false;
    }
    return true;
}

} // namespace

bool KReadBmp(const uint8_t* data, size_t size, KBmpImage& image, std::string& error)
{
    // Cleared first, so a failed read cannot leave the caller with an earlier file's description.
    image = KBmpImage();
    KByteReader reader(data, size);
    KBmpHeaders headers;
    if (!ReadHeaders(reader, headers)) {
        error = KFormatString("BMP file too short for its headers (%zu of %zu bytes)", size, kHeadersSize);
        return false;
    }
    KBmpImage described;
    if (!CheckLayout(headers, error) || !ReadSize(headers, described, error) ||
        !LocatePalette(headers, described, error) || !CheckFileSize(described, size, error))
        return false;
    image = described;
    return true;
}
