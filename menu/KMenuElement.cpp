#include "menu/KMenuElement.h"

#include "render/text/KFont.h"

#include <cmath>

KMenuElement::KMenuElement(int32_t kind, const std::string& text, float x, float y, KFont* font)
    : Kind(kind), Text(text), AnchorX(x), AnchorY(y), Font(font), Id(KEmptyName())
{
    Layout();
}

void KMenuElement::SetText(const std::string& text)
{
    Text = text;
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

void KMenuElement::Layout()
{
    if (!Font)
        return;
    const KTextSize size = Font->MeasureText(Text.c_str(), Scale, Scale);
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
