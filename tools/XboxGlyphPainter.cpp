/*
 * Paints an atlas of controller button icons, one table entry per cell. PaintXboxGlyphs renders
 * the lettering once, clears the image, then walks the table and has PaintCell choose a painter by
 * name. The painters stack shapes from back to front, usually dark outline, rim, body and then
 * symbol, through a CellPainter that shifts cell coordinates to the cell's place in the atlas.
 * Coordinates run from 0 to 32 with y downwards, so a cell's centre is (16, 16).
 */
#include "tools/XboxGlyphPainter.h"

#include "tools/ContentFonts.h"
#include "tools/IconCanvas.h"

#include <cmath>
#include <cstring>

// Each entry is a name and the top-left corner of its cell as a fraction of the texture, four
// cells to a row. The names must match the strings PaintCell compares, or the cell stays clear.
const XboxGlyphCell kXboxGlyphCells[XboxGlyphCellCount] = {
    {"a", 0.0f, 0.0f},        {"b", 0.25f, 0.0f},         {"x", 0.5f, 0.0f},         {"y", 0.75f, 0.0f},
    {"dp_up", 0.0f, 0.125f},  {"dp_down", 0.25f, 0.125f}, {"dp_left", 0.5f, 0.125f}, {"dp_right", 0.75f, 0.125f},
    {"lsy+", 0.0f, 0.25f},    {"lsy-", 0.25f, 0.25f},     {"lsx-", 0.5f, 0.25f},     {"lsx+", 0.75f, 0.25f},
    {"rsy+", 0.0f, 0.375f},   {"rsy-", 0.25f, 0.375f},    {"rsx-", 0.5f, 0.375f},    {"rsx+", 0.75f, 0.375f},
    {"lsb", 0.0f, 0.5f},      {"rsb", 0.25f, 0.5f},       {"back", 0.5f, 0.5f},      {"start", 0.75f, 0.5f},
    {"lb", 0.0f, 0.625f},     {"rb", 0.25f, 0.625f},      {"lt", 0.5f, 0.625f},      {"rt", 0.75f, 0.625f},
};

namespace {

// Cell side in texels. The painters' coordinates are written for this size, and the table's steps
// of 1/4 and 1/8 must come to at least this many texels, or neighbouring cells overlap.
constexpr int kCell = 32;
// Colours are 0xRRGGBBAA and fully opaque, so only coverage at a shape's edge lets the layer
// beneath show through.
constexpr uint32_t kOutline = 0x181818FF;
constexpr uint32_t kBody = 0x3A3D42FF;
constexpr uint32_t kRim = 0xC8CCD2FF;
constexpr uint32_t kInk = 0xFFFFFFFF;

enum class Direction { Up, Down, Left, Right };

// Paints one cell; (x, y) is its top-left texel. Shapes are given in the
// cell's own units and moved by the painter.
class CellPainter {
public:
    // Keeps the corner twice: as floats to shift shapes and as integers for the texel rectangle
    // that Fill scans.
    CellPainter(IconCanvas& canvas, int x, int y) : Canvas(canvas), X(float(x)), Y(float(y)), Left(x), Top(y) {}

    void Disc(float cx, float cy, float r, uint32_t rgba) { Fill(rgba, IconCanvas::Disc(X + cx, Y + cy, r)); }
    void Ring(float cx, float cy, float inner, float outer, uint32_t rgba)
    {
        Fill(rgba, IconCanvas::Ring(X + cx, Y + cy, inner, outer));
    }
    void RoundRect(float x0, float y0, float x1, float y1, float r, uint32_t rgba)
    {
        Fill(rgba, IconCanvas::RoundRect(X + x0, Y + y0, X + x1, Y + y1, r));
    }
    void Triangle(IconPoint a, IconPoint b, IconPoint c, uint32_t rgba)
    {
        Fill(rgba, IconCanvas::Triangle({X + a.X, Y + a.Y}, {X + b.X, Y + b.Y}, {X + c.X, Y + c.Y}));
    }
    // Two bars across the cell, each 2 * half wide, with grow widening them on every side for an
    // outline pass.
    void Cross(float half, float grow, uint32_t rgba)
    {
        // Filling the union in one go counts a texel touched by both bars once; two fills would
        // blend its soft edge twice. At grow 1.5 the bars reach from -0.5 to 32.5, and the cell
        // rectangle cuts off the excess.
        Fill(rgba, IconCanvas::Union(
                       IconCanvas::RoundRect(X + 16 - half - grow, Y + 1 - grow, X + 16 + half + grow, Y + 31 + grow, 2),
                       IconCanvas::RoundRect(X + 1 - grow, Y + 16 - half - grow, X + 31 + grow, Y + 16 + half + grow, 2)));
    }
    // An arrow head with its tip at (tx, ty), pointing along the direction,
    // with a dark edge so it reads on light and dark backgrounds.
    void Arrow(float tx, float ty, Direction direction, float length, float halfWidth, uint32_t rgba)
    {
        // The first pass draws a larger dark triangle, the second the real one on top, leaving the
        // difference as the edge.
        for (int pass = 0; pass < 2; ++pass) {
            float grow = pass == 0 ? 1.2f : 0.0f;
            // The tip moves out by grow while the length gains 1.6 * grow, so the base moves back
            // by 0.6 * grow. For length 6, half width 6 and grow 1.2 that gives 7.92 and 7.68.
            float l = length + grow * 1.6f, w = halfWidth + grow * 1.4f;
            float tipX = tx, tipY = ty;
            IconPoint a, b, c;
            switch (direction) {
            case Direction::Up: tipY -= grow; a = {tipX, tipY}; b = {tipX - w, tipY + l}; c = {tipX + w, tipY + l}; break;
            case Direction::Down: tipY += grow; a = {tipX, tipY}; b = {tipX + w, tipY - l}; c = {tipX - w, tipY - l}; break;
            case Direction::Left: tipX -= grow; a = {tipX, tipY}; b = {tipX + l, tipY + w}; c = {tipX + l, tipY - w}; break;
            case Direction::Right: tipX += grow; a = {tipX, tipY}; b = {tipX - l, tipY - w}; c = {tipX - l, tipY + w}; break;
            }
            Triangle(a, b, c, pass == 0 ? kOutline : rgba);
        }
    }
    void Text(const TextMask& mask, float cx, float cy, uint32_t rgba) { Canvas.Stamp(mask, X + cx, Y + cy, rgba); }

private:
    // Every shape is limited to the cell's own rectangle, so an oversized outline cannot spill
    // into a neighbour.
    void Fill(uint32_t rgba, const IconShape& shape) { Canvas.Fill(Left, Top, Left + kCell, Top + kCell, rgba, shape); }

    IconCanvas& Canvas;
    float X, Y;
    int Left, Top;
};

// Masks shared by all cells, so each text is rasterised once: single letters for face buttons and
// sticks, pairs for shoulders and triggers.
struct Lettering {
    TextMask A, B, X, Y, L, R, LB, RB, LT, RT;
};

bool MakeLettering(Lettering& letters, std::string& error)
{
    const char* bold = kDejaVuSansBoldFile;
    // The chain stops at the first text that fails, so error is left as that call set it. Face
    // buttons use the larger size 19, as their letter is the whole symbol; the others use 11.
    return RenderTextMask(bold, 19, "A", letters.A, error) && RenderTextMask(bold, 19, "B", letters.B, error) &&
           RenderTextMask(bold, 19, "X", letters.X, error) && RenderTextMask(bold, 19, "Y", letters.Y, error) &&
           RenderTextMask(bold, 11, "L", letters.L, error) && RenderTextMask(bold, 11, "R", letters.R, error) &&
           RenderTextMask(bold, 11, "LB", letters.LB, error) && RenderTextMask(bold, 11, "RB", letters.RB, error) &&
           RenderTextMask(bold, 11, "LT", letters.LT, error) && RenderTextMask(bold, 11, "RT", letters.RT, error);
}

void PaintFaceButton(CellPainter& cell, const TextMask& letter, uint32_t colour, uint32_t dark)
{
    // Each disc covers the middle of the one before, so the radii 15.5, 14 and 12.5 leave two
    // rings 1.5 texels wide around the coloured face.
    cell.Disc(16, 16, 15.5f, kOutline);
    cell.Disc(16, 16, 14.0f, dark);
    cell.Disc(16, 16, 12.5f, colour);
    cell.Text(letter, 16, 16, kInk);
}

// The pad with the pressed arm lit and an arrow on it.
void PaintDpad(CellPainter& cell, Direction pressed)
{
    // The wider cross goes first, so the body laid over it leaves a 1.5 texel outline.
    cell.Cross(5.5f, 1.5f, kOutline);
    cell.Cross(5.5f, 0.0f, kBody);
    switch (pressed) {
    // The lit arm is as wide as the cross, 16 - 5.5 to 16 + 5.5, and stops 3 texels short of the
    // centre, so the hub keeps the body colour.
    case Direction::Up: cell.RoundRect(10.5f, 1.0f, 21.5f, 13.0f, 2.0f, kInk); break;
    case Direction::Down: cell.RoundRect(10.5f, 19.0f, 21.5f, 31.0f, 2.0f, kInk); break;
    case Direction::Left: cell.RoundRect(1.0f, 10.5f, 13.0f, 21.5f, 2.0f, kInk); break;
    case Direction::Right: cell.RoundRect(19.0f, 10.5f, 31.0f, 21.5f, 2.0f, kInk); break;
    }
    switch (pressed) {
    // The arrow uses the body colour, so it looks cut out of the white arm; it has to be painted
    // after the arm.
    case Direction::Up: cell.Triangle({16, 3.0f}, {11.5f, 10.0f}, {20.5f, 10.0f}, kBody); break;
    case Direction::Down: cell.Triangle({16, 29.0f}, {20.5f, 22.0f}, {11.5f, 22.0f}, kBody); break;
    case Direction::Left: cell.Triangle({3.0f, 16}, {10.0f, 20.5f}, {10.0f, 11.5f}, kBody); break;
    case Direction::Right: cell.Triangle({29.0f, 16}, {22.0f, 11.5f}, {22.0f, 20.5f}, kBody); break;
    }
}

void PaintStickBody(CellPainter& cell, float cx, float cy, float r, const TextMask& letter)
{
    // The given radius is that of the rim; the outline adds 1.5 texels beyond it, which callers
    // must leave room for.
    cell.Disc(cx, cy, r + 1.5f, kOutline);
    cell.Disc(cx, cy, r, kRim);
    cell.Disc(cx, cy, r - 2.0f, kBody);
    cell.Text(letter, cx, cy, kInk);
}

// A stick pushed one way: the stick, shifted away from the arrow, and the
// arrow in the space it leaves.
void PaintStickPush(CellPainter& cell, const TextMask& letter, Direction direction)
{
    const float r = 10.5f;
    switch (direction) {
    // The stick moves 3.5 texels off centre. Pushed up, its outline spans 19.5 - 12 = 7.5 to 31.5,
    // and the arrow runs from its tip at 1.5 to its base at 7.5, so the two just meet. The other
    // directions mirror these numbers.
    case Direction::Up: PaintStickBody(cell, 16, 19.5f, r, letter); cell.Arrow(16, 1.5f, Direction::Up, 6, 6, kInk); break;
    case Direction::Down: PaintStickBody(cell, 16, 12.5f, r, letter); cell.Arrow(16, 30.5f, Direction::Down, 6, 6, kInk); break;
    case Direction::Left: PaintStickBody(cell, 19.5f, 16, r, letter); cell.Arrow(1.5f, 16, Direction::Left, 6, 6, kInk); break;
    case Direction::Right: PaintStickBody(cell, 12.5f, 16, r, letter); cell.Arrow(30.5f, 16, Direction::Right, 6, 6, kInk); break;
    }
}

// A stick clicked: the stick seen from above with a second ring pressed in.
void PaintStickClick(CellPainter& cell, const TextMask& letter)
{
    // With the outline this reaches radius 15, nearly filling the cell, since no arrow needs
    // space.
    PaintStickBody(cell, 16, 16, 13.5f, letter);
    // Lies within the body, whose radius is 11.5, and so shows as a separate ring around the
    // letter.
    cell.Ring(16, 16, 8.5f, 9.5f, kRim);
}

void PaintMenuButton(CellPainter& cell, Direction pointing)
{
    cell.Disc(16, 16, 13.5f, kOutline);
    cell.Disc(16, 16, 12.0f, kRim);
    cell.Disc(16, 16, 10.5f, kBody);
    // Any direction other than Left gives the right-pointing triangle. The tip is 5.5 texels from
    // the centre and the base 3.5, which puts the triangle's centroid within half a texel of the
    // middle.
    if (pointing == Direction::Left)
        cell.Triangle({10.5f, 16}, {19.5f, 10.5f}, {19.5f, 21.5f}, kInk);
    else
        cell.Triangle({21.5f, 16}, {12.5f, 10.5f}, {12.5f, 21.5f}, kInk);
}

void PaintShoulder(CellPainter& cell, const TextMask& label)
{
    // Each layer is inset by 1.5 texels and its corner radius shrinks by the same amount (7, 5.5,
    // 4), so the corners stay concentric and the borders even.
    cell.RoundRect(1.0f, 8.0f, 31.0f, 24.0f, 7.0f, kOutline);
    cell.RoundRect(2.5f, 9.5f, 29.5f, 22.5f, 5.5f, kRim);
    cell.RoundRect(4.0f, 11.0f, 28.0f, 21.0f, 4.0f, kBody);
    cell.Text(label, 16, 16, kInk);
}

void PaintTrigger(CellPainter& cell, const TextMask& label)
{
    // The same layering as the shoulder button but upright, with the label one texel below the
    // cell's centre.
    cell.RoundRect(6.0f, 1.0f, 26.0f, 31.0f, 8.0f, kOutline);
    cell.RoundRect(7.5f, 2.5f, 24.5f, 29.5f, 6.5f, kRim);
    cell.RoundRect(9.0f, 4.0f, 23.0f, 28.0f, 5.0f, kBody);
    cell.Text(label, 16, 17, kInk);
}

void PaintCell(CellPainter& cell, const char* name, const Lettering& letters)
{
    // Compares the characters, not the pointers, and is case sensitive. A name that matches no
    // branch paints nothing and raises no error.
    auto is = [name](const char* other) { return strcmp(name, other) == 0; };
    // The two colours are the face and its darker rim. Further down, the stick names carry axis
    // and sign: lsy+ is drawn as up, although y grows downwards in the image.
    if (is("a")) PaintFaceButton(cell, letters.A, 0x4CB03CFF, 0x2E7424FF);
    else if (is("b")) PaintFaceButton(cell, letters.B, 0xE0433AFF, 0x962620FF);
    else if (is("x")) PaintFaceButton(cell, letters.X, 0x3370E0FF, 0x1F4496FF);
    else if (is("y")) PaintFaceButton(cell, letters.Y, 0xECBE1EFF, 0x9C7A0AFF);
    else if (is("dp_up")) PaintDpad(cell, Direction::Up);
    else if (is("dp_down")) PaintDpad(cell, Direction::Down);
    else if (is("dp_left")) PaintDpad(cell, Direction::Left);
    else if (is("dp_right")) PaintDpad(cell, Direction::Right);
    else if (is("lsy+")) PaintStickPush(cell, letters.L, Direction::Up);
    else if (is("lsy-")) PaintStickPush(cell, letters.L, Direction::Down);
    else if (is("lsx-")) PaintStickPush(cell, letters.L, Direction::Left);
    else if (is("lsx+")) PaintStickPush(cell, letters.L, Direction::Right);
    else if (is("rsy+")) PaintStickPush(cell, letters.R, Direction::Up);
    else if (is("rsy-")) PaintStickPush(cell, letters.R, Direction::Down);
    else if (is("rsx-")) PaintStickPush(cell, letters.R, Direction::Left);
    else if (is("rsx+")) PaintStickPush(cell, letters.R, Direction::Right);
    else if (is("lsb")) PaintStickClick(cell, letters.L);
    else if (is("rsb")) PaintStickClick(cell, letters.R);
    else if (is("back")) PaintMenuButton(cell, Direction::Left);
    else if (is("start")) PaintMenuButton(cell, Direction::Right);
    else if (is("lb")) PaintShoulder(cell, letters.LB);
    else if (is("rb")) PaintShoulder(cell, letters.RB);
    else if (is("lt")) PaintTrigger(cell, letters.LT);
    else if (is("rt")) PaintTrigger(cell, letters.RT);
}

} // namespace

bool PaintXboxGlyphs(ContentImage& image, std::string& error)
{
    Lettering letters;
    // Done before the image is replaced, so a failure to render the letters leaves the caller's
    // picture as it was.
    if (!MakeLettering(letters, error))
        return false;
    // Clear texels are white so filtering at an icon's edge does not darken it.
    image = ContentImage(XboxGlyphTextureWidth, XboxGlyphTextureHeight, 0xFFFFFF00);
    IconCanvas canvas(image);
    for (const XboxGlyphCell& glyph : kXboxGlyphCells) {
        // Rounding to the nearest texel keeps a product that falls just under a whole number from
        // shifting the cell by one.
        int x = int(std::lround(glyph.U * float(XboxGlyphTextureWidth)));
        int y = int(std::lround(glyph.V * float(XboxGlyphTextureHeight)));
        CellPainter cell(canvas, x, y);
        PaintCell(cell, glyph.Name, letters);
    }
    return true;
}
