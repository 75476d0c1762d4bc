/*
 * Paints flat shapes and text masks into an image, texel by texel. The shape functions return
 * tests that carry their geometry by value; Fill turns such a test into a coverage per texel,
 * while Stamp takes its coverage from a ready mask. Both end in Blend, which does the actual
 * mixing, so each call lies over what earlier calls painted and the order of calls is the order of
 * layers.
 */
#include "tools/IconCanvas.h"

#include <algorithm>
#include <cmath>

void IconCanvas::Blend(int x, int y, uint32_t rgba, float coverage)
{
    // Texels off the image are dropped here, so Fill and Stamp may be given positions that run
    // past its edges.
    if (x < 0 || y < 0 || x >= Image.Width || y >= Image.Height || coverage <= 0.0f)
        return;
    uint8_t* texel = Image.At(x, y);
    float source = coverage * float(rgba & 0xFF) / 255.0f;
    float destination = float(texel[3]) / 255.0f;
    float out = source + destination * (1.0f - source);
    if (out <= 0.0f)
        return;
    for (int c = 0; c < 3; ++c) {
        float colour = float((rgba >> (24 - 8 * c)) & 0xFF);
        // Dividing by the resulting alpha keeps colour unpremultiplied. Half coverage of an opaque
        // colour over a clear texel gives that full colour at alpha 128, and black at half
        // coverage over opaque white gives 128 grey at alpha 255.
        float mixed = (colour * source + float(texel[c]) * destination * (1.0f - source)) / out;
        texel[c] = uint8_t(std::clamp(std::lround(mixed), 0L, 255L));
    }
    texel[3] = uint8_t(std::clamp(std::lround(out * 255.0f), 0L, 255L));
}

void IconCanvas::Fill(int x0, int y0, int x1, int y1, uint32_t rgba, const IconShape& inside)
{
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            int hits = 0;
            // Samples sit at 1/8, 3/8, 5/8 and 7/8 of the texel; a vertical edge through its
            // middle hits 8 of 16, coverage 0.5.
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    hits += inside(float(x) + (float(sx) + 0.5f) / 4.0f, float(y) + (float(sy) + 0.5f) / 4.0f);
            Blend(x, y, rgba, float(hits) / 16.0f);
        }
    }
}

void IconCanvas::Stamp(const TextMask& mask, float centreX, float centreY, uint32_t rgba)
{
    // A mask 5 wide centred at 16 starts at 13.5, rounded to 14, and covers columns 14 to 18.
    int left = int(std::lround(centreX - float(mask.Width) / 2.0f));
    int top = int(std::lround(centreY - float(mask.Height) / 2.0f));
    for (int y = 0; y < mask.Height; ++y)
        for (int x = 0; x < mask.Width; ++x)
            Blend(left + x, top + y, rgba, float(mask.Alpha[size_t(y) * size_t(mask.Width) + size_t(x)]) / 255.0f);
}

IconShape IconCanvas::Disc(float cx, float cy, float radius)
{
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; };
}

IconShape IconCanvas::Ring(float cx, float cy, float inner, float outer)
{
    return [=](float x, float y) {
        float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d <= outer * outer && d >= inner * inner;
    };
}

IconShape IconCanvas::RoundRect(float x0, float y0, float x1, float y1, float radius)
{
    return [=](float x, float y) {
        if (x < x0 || x > x1 || y < y0 || y > y1)
            return false;
        // The nearest point of the rectangle shrunk by the radius: only in the corners does it
        // differ in both axes, which rounds them. The radius must not exceed half of either side,
        // or the clamp bounds cross.
        float nx = std::clamp(x, x0 + radius, x1 - radius), ny = std::clamp(y, y0 + radius, y1 - radius);
        return (x - nx) * (x - nx) + (y - ny) * (y - ny) <= radius * radius;
    };
}

IconShape IconCanvas::Triangle(IconPoint a, IconPoint b, IconPoint c)
{
    return [=](float x, float y) {
        auto side = [&](IconPoint p, IconPoint q) { return (q.X - p.X) * (y - p.Y) - (q.Y - p.Y) * (x - p.X); };
        float ab = side(a, b), bc = side(b, c), ca = side(c, a);
        // Accepting all signs alike, positive or negative, lets the corners come in either
        // winding; points on an edge count as inside.
        return (ab >= 0.0f && bc >= 0.0f && ca >= 0.0f) || (ab <= 0.0f && bc <= 0.0f && ca <= 0.0f);
    };
}

IconShape IconCanvas::Union(IconShape a, IconShape b)
{
    return [a = std::move(a), b = std::move(b)](float x, float y) { return a(x, y) || b(x, y); };
}
