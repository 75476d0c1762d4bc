/*
 * Renders characters through FreeType, either onto a texture page with a metrics record for each
 * one or as a cropped mask of one line of text. Both paths open a FreeTypeFace, then call Render
 * and read the glyph slot before the next character. RasterizeFontPage packs cells of equal height
 * with ShelfPacker and fills the FontPage that WriteFontMetrics serialises. RenderTextMask
 * composes on a temporary canvas instead.
 */
#include "tools/FontRasterizer.h"

#include "tools/Cp1252.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// One FreeType library and face for the length of a call.
class FreeTypeFace {
public:
    // Must succeed before Render or Slot is used, and is meant for one call per object. A failed
    // step resets its handle to null, so the destructor releases only what was really created.
    bool Open(const char* fontFile, int pixelSize, std::string& error)
    {
        if (FT_Init_FreeType(&Library) != 0) {
            Library = nullptr;
            error = "FreeType did not start";
            return false;
        }
        if (!fontFile || FT_New_Face(Library, fontFile, 0, &Face) != 0) {
            Face = nullptr;
            error = std::string("cannot read the font ") + (fontFile ? fontFile : "(none)");
            return false;
        }
        // A width of 0 tells FreeType to use the height for both directions.
        if (FT_Set_Pixel_Sizes(Face, 0, FT_UInt(pixelSize)) != 0) {
            error = "the font has no size " + std::to_string(pixelSize);
            return false;
        }
        return true;
    }
    ~FreeTypeFace()
    {
        // The face belongs to the library, so it has to go first.
        if (Face)
            FT_Done_Face(Face);
        if (Library)
            FT_Done_FreeType(Library);
    }

    // Renders the character as 8-bit coverage into the face's glyph slot.
    bool Render(uint32_t codePoint, std::string& error)
    {
        FT_UInt index = FT_Get_Char_Index(Face, codePoint);
        char name[16];
        snprintf(name, sizeof(name), "U+%04X", unsigned(codePoint));
        // Index 0 is the font's placeholder for missing characters. Treating it as an error keeps
        // placeholder boxes off the page.
        if (index == 0) {
            error = std::string("the font has no ") + name;
            return false;
        }
        // A blank such as the space has no bitmap rows, so its pixel mode is not tested.
        if (FT_Load_Glyph(Face, index, FT_LOAD_DEFAULT) != 0 ||
            FT_Render_Glyph(Face->glyph, FT_RENDER_MODE_NORMAL) != 0 ||
            (Face->glyph->bitmap.rows > 0 && Face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)) {
            error = std::string("FreeType cannot render ") + name;
            return false;
        }
        return true;
    }

    // The slot is shared by all glyphs of the face: the next Render overwrites its bitmap and
    // measurements.
    FT_GlyphSlot Slot() const { return Face->glyph; }

private:
    FT_Library Library = nullptr;
    FT_Face Face = nullptr;
};

uint8_t Coverage(const FT_Bitmap& bitmap, unsigned x, unsigned y)
{
    // Rows can be padded, so the step between them is the pitch and not the width.
    return bitmap.buffer[size_t(y) * size_t(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch) + x];
}

// Rows of the black box that land in the cell: a box that pokes out of the
// line is moved into it (an underscore below the descent), one taller than the
// line keeps its top rows.
int CellRow(const FontPageRequest& pageRequest, const FT_GlyphSlot slot)
{
    int rows = int(slot->bitmap.rows);
    int row = pageRequest.Ascent - slot->bitmap_top;
    if (rows >= pageRequest.LineHeight)
        return std::min(row, 0);
    // With a line of 13 and an ascent of 11, a one-row underscore whose top is 2 below the
    // baseline starts at row 13 and is moved to 12. The return above guarantees that the upper
    // limit is not below 0, as clamp requires.
    return std::clamp(row, 0, pageRequest.LineHeight - rows);
}

// Fills the page left to right in shelves of one fixed height. A free texel around each cell keeps
// texture filtering from picking up a neighbour. With rows of 13 on a page 256 high, shelves start
// at 1, 15, 29 and so on up to 239, 18 in all.
class ShelfPacker {
public:
    ShelfPacker(int width, int height, int rowHeight) : Width(width), Height(height), RowHeight(rowHeight) {}

    // Top-left corner of a cell of the given width; false when the page is full.
    bool Place(int cellWidth, int& x, int& y)
    {
        if (CursorX + cellWidth + 1 > Width) {
            CursorX = 1;
            CursorY += RowHeight + 1;
        }
        // The first test catches a cell too wide for even an empty shelf, the second a page with
        // no shelf left.
        if (cellWidth + 2 > Width || CursorY + RowHeight + 1 > Height)
            return false;
        x = CursorX;
        y = CursorY;
        CursorX += cellWidth + 1;
        return true;
    }

private:
    int Width, Height, RowHeight;
    int CursorX = 1, CursorY = 1;
};

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

void PutF32(std::vector<uint8_t>& out, float value)
{
    uint32_t bits;
    // Copies the bit pattern; reading the float through an integer pointer would break the
    // aliasing rules.
    memcpy(&bits, &value, sizeof(bits));
    PutU32(out, bits);
}

} // namespace

bool RasterizeFontPage(const FontPageRequest& pageRequest, FontPage& page, std::string& error)
{
    // Results of an earlier call are discarded. After a failure the page may hold the characters
    // placed so far, so use it only when the call returns true.
    page = FontPage();
    if (pageRequest.LineHeight < 1 || pageRequest.Ascent < 0 || pageRequest.Ascent > pageRequest.LineHeight || pageRequest.PageWidth < 4 ||
        pageRequest.PageHeight < 4) {
        error = "font page layout out of range";
        return false;
    }
    FreeTypeFace face;
    if (!face.Open(pageRequest.FontFile, pageRequest.PixelSize, error))
        return false;
    // The loop below writes only the fourth byte of a texel, so the colour stays as filled here
    // even where coverage is zero.
    page.Page = ContentImage(pageRequest.PageWidth, pageRequest.PageHeight, 0xFFFFFF00);
    page.LineHeight = pageRequest.LineHeight;
    ShelfPacker packer(pageRequest.PageWidth, pageRequest.PageHeight, pageRequest.LineHeight);
    const float invWidth = 1.0f / float(pageRequest.PageWidth), invHeight = 1.0f / float(pageRequest.PageHeight);
    // Codes are visited in rising order, which is also the order of the glyph records. One
    // character that is missing or does not fit fails the whole page.
    for (int code = 0; code < 256; ++code) {
        uint32_t codePoint = Cp1252ToUnicode(uint8_t(code));
        if (codePoint == 0)
            continue;
        if (!face.Render(codePoint, error))
            return false;
        FT_GlyphSlot slot = face.Slot();
        const FT_Bitmap& bitmap = slot->bitmap;
        int width = int(bitmap.width);
        int x = 0, y = 0;
        // A blank of width 0 still gets a position and a glyph record, and uses up one column of
        // spacing.
        if (!packer.Place(width, x, y)) {
            error = "the characters do not fit on a " + std::to_string(pageRequest.PageWidth) + "x" +
                    std::to_string(pageRequest.PageHeight) + " page";
            return false;
        }
        int top = CellRow(pageRequest, slot);
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            int cellRow = top + int(row);
            if (cellRow < 0 || cellRow >= pageRequest.LineHeight)
                continue;
            for (unsigned column = 0; column < bitmap.width; ++column)
                page.Page.At(x + int(column), y + cellRow)[3] = Coverage(bitmap, column, row);
        }
        FontGlyph glyph;
        glyph.Code = uint8_t(code);
        glyph.Width = uint32_t(width);
        // The rectangle leaves out the spacing: a glyph 6 wide at x = 1 on a 256 page runs from
        // 1/256 to 7/256. Its height is always the full line, so every glyph can be drawn at the
        // same top.
        glyph.Left = float(x) * invWidth;
        glyph.Top = float(y) * invHeight;
        glyph.Right = float(x + width) * invWidth;
        glyph.Bottom = float(y + pageRequest.LineHeight) * invHeight;
        // FreeType counts advances in 64ths of a pixel; adding 32 rounds to the nearest: 416 (6.5
        // pixels) becomes 448 >> 6 = 7.
        int advance = int((slot->advance.x + 32) >> 6);
        glyph.PreAdvance = slot->bitmap_left;
        // Chosen so that the two advances and the width add up to the full advance: 7 with a left
        // bearing of 1 and a width of 5 leaves 1. Either advance can be negative when the glyph
        // overhangs.
        glyph.PostAdvance = advance - glyph.PreAdvance - width;
        page.Glyphs.push_back(glyph);
    }
    return true;
}

std::vector<uint8_t> WriteFontMetrics(const FontPage& page)
{
    std::vector<uint8_t> out;
    PutU32(out, uint32_t(page.Glyphs.size()));
    PutU32(out, uint32_t(page.LineHeight));
    // Zeros bring the header to 60 bytes. The records follow without alignment, 29 bytes each: one
    // for the code and seven 32-bit values.
    out.resize(out.size() + 52, 0);
    for (const FontGlyph& glyph : page.Glyphs) {
        out.push_back(glyph.Code);
        PutU32(out, glyph.Width);
        PutF32(out, glyph.Left);
        PutF32(out, glyph.Top);
        PutF32(out, glyph.Right);
        PutF32(out, glyph.Bottom);
        PutU32(out, uint32_t(glyph.PreAdvance));
        PutU32(out, uint32_t(glyph.PostAdvance));
    }
    return out;
}

bool RenderTextMask(const char* fontFile, int pixelSize, const char* text, TextMask& mask, std::string& error)
{
    mask = TextMask();
    FreeTypeFace face;
    if (!face.Open(fontFile, pixelSize, error))
        return false;
    // Draw on a generous canvas around the baseline, then crop to the ink.
    const int margin = pixelSize * 2;
    const int length = int(strlen(text));
    // Allows two pixel sizes per character plus a margin on each side: 3 characters at size 10 get
    // 100 by 60 with the baseline at row 40.
    const int canvasWidth = margin * 2 + length * pixelSize * 2, canvasHeight = margin * 3;
    std::vector<uint8_t> canvas(size_t(canvasWidth) * size_t(canvasHeight), 0);
    int penX = margin, baseline = margin * 2;
    for (int i = 0; i < length; ++i) {
        // The cast matters where char is signed: without it a byte above 0x7F would turn into a
        // huge code point.
        if (!face.Render(uint8_t(text[i]), error))
            return false;
        FT_GlyphSlot slot = face.Slot();
        for (unsigned row = 0; row < slot->bitmap.rows; ++row) {
            for (unsigned column = 0; column < slot->bitmap.width; ++column) {
                int x = penX + slot->bitmap_left + int(column), y = baseline - slot->bitmap_top + int(row);
                if (x < 0 || y < 0 || x >= canvasWidth || y >= canvasHeight)
                    continue;
                uint8_t& at = canvas[size_t(y) * size_t(canvasWidth) + size_t(x)];
                // Where neighbouring glyphs overlap, the stronger coverage wins, so a later glyph
                // cannot erase an earlier one.
                at = std::max(at, Coverage(slot->bitmap, column, row));
            }
        }
        penX += int((slot->advance.x + 32) >> 6);
    }
    // The box starts inverted, and right stays at -1 if no texel has ink. Empty text or text of
    // spaces thus succeeds with the mask as it was reset.
    int left = canvasWidth, right = -1, top = canvasHeight, bottom = -1;
    for (int y = 0; y < canvasHeight; ++y) {
        for (int x = 0; x < canvasWidth; ++x) {
            if (canvas[size_t(y) * size_t(canvasWidth) + size_t(x)] == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return true; // nothing but blanks
    // Both bounds are inclusive, hence the 1 added to each side.
    mask.Width = right - left + 1;
    mask.Height = bottom - top + 1;
    mask.Alpha.resize(size_t(mask.Width) * size_t(mask.Height));
    for (int y = 0; y < mask.Height; ++y)
        for (int x = 0; x < mask.Width; ++x)
            mask.Alpha[size_t(y) * size_t(mask.Width) + size_t(x)] =
                canvas[size_t(top + y) * size_t(canvasWidth) + size_t(left + x)];
    return true;
}
