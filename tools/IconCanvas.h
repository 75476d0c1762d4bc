#pragma once
// IconCanvas: anti-aliased flat shapes painted over a ContentImage, for the
// small pictures the content tool draws (controller buttons and the like).
//
// Shapes are tests "is this point inside" in pixel units (the texel centre
// of column x is x + 0.5); a texel's coverage is the share of its 4x4
// sample points inside, and colour is laid over what is there with straight
// alpha ("over"). No randomness and no library, so the result is the same
// wherever the tool runs.
#include "tools/ContentImage.h"
#include "tools/FontRasterizer.h"

#include <cstdint>
#include <functional>

struct IconPoint {
    float X, Y;
};

using IconShape = std::function<bool(float x, float y)>;

class IconCanvas {
public:
    explicit IconCanvas(ContentImage& image) : Image(image) {}

    // Lays rgba (0xRRGGBBAA) over every texel of the rectangle [x0, x1) x
    // [y0, y1) in proportion to how much of it lies inside the shape.
    void Fill(int x0, int y0, int x1, int y1, uint32_t rgba, const IconShape& inside);
    // Lays rgba over the texels under a coverage mask whose centre is placed
    // at (centreX, centreY), rounded to whole texels.
    void Stamp(const TextMask& mask, float centreX, float centreY, uint32_t rgba);

    static IconShape Disc(float cx, float cy, float radius);
    static IconShape Ring(float cx, float cy, float inner, float outer);
    static IconShape RoundRect(float x0, float y0, float x1, float y1, float radius);
    static IconShape Triangle(IconPoint a, IconPoint b, IconPoint c);
    static IconShape Union(IconShape a, IconShape b);

private:
    void Blend(int x, int y, uint32_t rgba, float coverage);

    ContentImage& Image;
};
