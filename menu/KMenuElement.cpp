#include "menu/KMenuElement.h"

#include "render/text/KFont.h"
#include "render/text/KTextMarkup.h"

#include <algorithm>
#include <cmath>

KMenuElement::KMenuElement(int32_t kind, const std::string& text, float x, float y, KFont* font)
    : Kind(kind), Text(ExpandMarkup(text)), AnchorX(x), AnchorY(y), Font(font), Id(KEmptyName())
{
    Layout();
}

// Table texts write a line break as a backslash and n and a controller icon as
// a glyph tag; fonts draw line feeds and glyph escapes. Expanding here, once,
// after any format has been filled in, keeps the escapes' name bytes (which
// may be '%' or zero) out of every format and string function.
std::string KMenuElement::ExpandMarkup(const std::string& text)
{
    return ExpandGlyphTags(ExpandLineBreaks(text));
}

// A text without markup is copied into the storage the item already has: the
// menus that change a text every few frames allocate nothing for it.
void KMenuElement::SetText(const std::string& text)
{
    if (text.find_first_of("\\<") == std::string::npos)
        Text.assign(text);
    else
        Text = ExpandMarkup(text);
    Layout();
}

void KMenuElement::SetAnchor(float x, float y)
{
    AnchorX = x;
    AnchorY = y;
    Layout();
}

void KMenuElement::SetAlignment(int32_t alignment)
{
    Alignment = alignment;
    Layout();
}

void KMenuElement::SetFont(KFont* font)
{
    Font = font;
    Layout();
}

void KMenuElement::SetScale(float scale)
{
    Scale = scale;
    Layout();
}

namespace {

// The menu space's width, and the edge no text of an item comes closer to.
constexpr float kMenuWidth = 1024.0f;
constexpr float kEdgeMargin = 16.0f;

} // namespace

// How wide the item's text may be from its anchor before it leaves the menu
// space; 0 when the anchor itself is outside, where nothing can be done.
float KMenuElement::RoomFromAnchor() const
{
    const float toLeft = AnchorX - kEdgeMargin, toRight = kMenuWidth - kEdgeMargin - AnchorX;
    float room = 2.0f * std::min(toLeft, toRight);
    switch (Alignment) {
    case 1: case 4: case 6: room = toRight; break;
    case 3: case 5: case 8: room = toLeft; break;
    default: break;
    }
    return std::max(room, 0.0f);
}

void KMenuElement::Layout()
{
    if (!Font)
        return;
    // A text too long for the space beside its anchor (a translation, a long
    // list of bindings) is drawn smaller rather than cut by the screen's edge.
    DrawScale = Scale;
    KTextSize size = Font->MeasureText(Text, DrawScale, DrawScale);
    const float room = RoomFromAnchor();
    if (room > 0.0f && size.Width > room) {
        DrawScale = Scale * room / size.Width;
        size = Font->MeasureText(Text, DrawScale, DrawScale);
    }
    const float w = size.Width, h = size.Height, x = AnchorX, y = AnchorY;
    float left = x - w / 2, top = y - h / 2;
    switch (Alignment) {
    case 1: left = x; top = y; break;
    case 2: left = x - w / 2; top = y; break;
    case 3: left = x - w; top = y; break;
    case 4: left = x; top = y - h / 2; break;
    case 5: left = x - w; top = y - h / 2; break;
    case 6: left = x; top = y - h; break;
    case 7: left = x - w / 2; top = y - h; break;
    case 8: left = x - w; top = y - h; break;
    default: break;
    }
    // Whole units, so text lands on whole pixels at the native 1024 x 768.
    Left = std::floor(left);
    Top = std::floor(top);
    Width = w;
    Height = h;
}
