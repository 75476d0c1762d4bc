/*
 * Derives the output, the virtual backbuffer and the interface mapping from the display settings,
 * and maps window points into the backbuffer. KComputeDisplaySizes works in a fixed order: pick,
 * clamp, turn, cut, divide, then map the interface. KClientToVirtualPixels repeats the divide and
 * the turn for a single point, so it needs the same pixel size and tate that the sizes were
 * computed with. No state is kept between calls.
 */
#include "core/window/KDisplaySizes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The integer part of a non-negative float, saturated: a tiny aspect ratio must
// not turn into an out-of-range conversion.
int32_t TruncateSaturated(float value)
{
    // The negated test also catches NaN, for which every comparison is false.
    if (!(value > 0.0f))
        return 0;
    // As a float the limit rounds up to 2147483648, which an int32_t cannot hold, so equality must
    // saturate too.
    if (value >= float(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

void CutToAspectRatio(float ratio, int32_t& w, int32_t& h)
{
    if (!(ratio > 0.0f))
        return;
    // Shrinks one side: 1920x1080 at 1.3333 becomes 1440x1080, and 1080x1920 becomes 1080x810.
    // Adding 0.5 rounds to the nearest pixel.
    if (ratio > float(w) / float(h))
        h = TruncateSaturated(float(w) / ratio + 0.5f);
    else
        w = TruncateSaturated(ratio * float(h) + 0.5f);
}

} // namespace

float KEffectivePixelSize(float pixelSize) { return pixelSize >= 1.0f ? pixelSize : 1.0f; }

KInterfaceMapping KComputeInterfaceMapping(int32_t virtualWidth, int32_t virtualHeight, float a)
{
    KInterfaceMapping m;
    const float W = float(virtualWidth), H = float(virtualHeight);
    if (a >= 1.3333334f) {
        // The width of a 4:3 area at full height. For 1920x1080 it is 1440, so BarX is 0.25 and
        // OriginX is -240.
        const float u = H * 4.0f / 3.0f;
        m.ScaleX = 1.0f / (a * 0.75f * 512.0f);
        m.ScaleY = 1.0f / 384.0f;
        m.BarX = 1.0f - u / W;
        m.BarY = 0.0f;
        m.PixelsToUiX = 1024.0f / u;
        m.PixelsToUiY = 768.0f / H;
        m.OriginX = (W - u) * -0.5f;
        m.OriginY = 0.0f;
    } else {
        // The height of a 4:3 area at full width. For 768x1024 it is 576, so BarY is 0.4375 and
        // OriginY is -224.
        const float u = W * 0.75f;
        m.ScaleX = 1.0f / 512.0f;
        m.ScaleY = 1.0f / (384.0f / (a * 0.75f));
        m.BarX = 0.0f;
        m.BarY = 1.0f - u / H;
        m.PixelsToUiX = 1024.0f / W;
        m.PixelsToUiY = 768.0f / u;
        m.OriginX = 0.0f;
        m.OriginY = (H - u) * -0.5f;
    }
    return m;
}

KDisplaySizes KComputeDisplaySizes(const KDisplaySettings& s)
{
    KDisplaySizes sizes;
    int32_t w = s.Fullscreen ? s.WidthFullscreen : s.WidthWindowed;
    int32_t h = s.Fullscreen ? s.HeightFullscreen : s.HeightWindowed;
    if (s.MaxWidth > 0)
        w = std::clamp(w, 1, s.MaxWidth);
    if (s.MaxHeight > 0)
        h = std::clamp(h, 1, s.MaxHeight);
    sizes.ActualWidth = w;
    sizes.ActualHeight = h;
    // Turning before the cut applies the fixed ratio to the turned picture. Comparing with 0 also
    // covers negative odd turns, whose remainder is -1.
    if (s.Tate % 2 != 0)
        std::swap(w, h);
    // Without bounds a side can still be zero or negative here, and the cut divides by the height.
    if (w > 0 && h > 0)
        CutToAspectRatio(s.FixedAspectRatio, w, h);
    const float p = KEffectivePixelSize(s.PixelSize);
    w = TruncateSaturated(float(w) / p);
    h = TruncateSaturated(float(h) / p);
    sizes.VirtualWidth = w < 1 ? 1 : w;
    sizes.VirtualHeight = h < 1 ? 1 : h;
    sizes.VirtualAspect = float(sizes.VirtualWidth) / float(sizes.VirtualHeight);
    sizes.Interface = KComputeInterfaceMapping(sizes.VirtualWidth, sizes.VirtualHeight, sizes.VirtualAspect);
    return sizes;
}

void KClientToVirtualPixels(float clientX, float clientY, const KDisplaySizes& sizes, float pixelSize, int32_t tate,
                            float& x, float& y)
{
    const float p = KEffectivePixelSize(pixelSize);
    // The actual size is unturned, the virtual size already turned. With 1920x1080, Tate 1 and
    // pixel size 1, the point (1920, 540) has the offset (960, 0), turns to (0, -960) and lands at
    // (540, 0) of the 1080x1920 backbuffer.
    const float dx = (clientX - float(sizes.ActualWidth) / 2.0f) / p;
    const float dy = (clientY - float(sizes.ActualHeight) / 2.0f) / p;
    // The z rotation of row vectors, v * [c s; -s c], by tate quarter turns back.
    const float angle = float(tate) * -1.5707964f;
    const float c = std::cos(angle), sn = std::sin(angle);
    const float rx = dx * c - dy * sn;
    const float ry = dx * sn + dy * c;
    x = rx + float(sizes.VirtualWidth) / 2.0f;
    y = ry + float(sizes.VirtualHeight) / 2.0f;
}
