// The splash texts, rasterised with stb_truetype (which ImGui ships in libstb)
// from the dialog font.
#include "platform/KSplashWindow.h"

#include "platform/KTextEncoding.h"

#include <stb_truetype.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The system's message font was 9-point text, about 12 pixels high.
constexpr float kFontPixels = 12.0f;
// Pixels kept free between the text and the picture's edges; the one-pixel outline reaches into
// them.
constexpr int kMargin = 4;

// Info holds a raw pointer into Data, so Data must neither be resized nor freed while Info is in
// use. Ascent and LineHeight are already scaled to whole pixels.
struct KFont {
    std::vector<unsigned char> Data;
    stbtt_fontinfo Info{};
    float Scale = 0.0f;
    int Ascent = 0;
    int LineHeight = 0;
    bool Ready = false;
};

// Loads the font on the first call and keeps it for the life of the program. A failed load is kept
// as well, with Ready false, and is not tried again.
const KFont& Font()
{
    static KFont font = [] {
        KFont loaded;
        std::ifstream file(kFontFile, std::ios::binary);
        loaded.Data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        // Returning the local keeps Info valid: the vector is moved or built in place, so its
        // bytes stay at the same address. A copy would leave Info pointing at freed memory.
        if (loaded.Data.empty() || !stbtt_InitFont(&loaded.Info, loaded.Data.data(), 0))
            return loaded;
        loaded.Scale = stbtt_ScaleForPixelHeight(&loaded.Info, kFontPixels);
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&loaded.Info, &ascent, &descent, &gap);
        loaded.Ascent = int(std::lround(ascent * loaded.Scale));
        // The descent is negative below the baseline, so subtracting it adds to the height.
        loaded.LineHeight = int(std::lround((ascent - descent + gap) * loaded.Scale));
        loaded.Ready = true;
        return loaded;
    }();
    return font;
}

// Turns UTF-8 into code points, since stb_truetype looks glyphs up by code point. The lead byte
// gives the number of bytes that follow, and each of those adds six bits: E2 82 AC starts as 2,
// becomes 0x82, then 0x20AC, the euro sign. A sequence cut off by the end of the string gives the
// bits read so far.
std::u32string Decode(const std::string& utf8)
{
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t code = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= extra && i + size_t(k) < utf8.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + size_t(k)]) & 0x3F);
        out.push_back(code);
        i += size_t(extra) + 1;
    }
    return out;
}

// Width in pixels, rounded up. It adds advances and kerning just as DrawLine moves its pen; the
// two must stay alike or right-aligned lines miss their margin.
int Measure(const KFont& font, const std::u32string& text)
{
    float width = 0.0f;
    for (size_t i = 0; i < text.size(); ++i) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font.Info, int(text[i]), &advance, &bearing);
        width += advance * font.Scale;
        if (i + 1 < text.size())
            width += stbtt_GetCodepointKernAdvance(&font.Info, int(text[i]), int(text[i + 1])) * font.Scale;
    }
    return int(std::ceil(width));
}

// Breaks at spaces to fit maxWidth; a word longer than a line stands alone.
std::vector<std::u32string> Wrap(const KFont& font, const std::u32string& text, int maxWidth)
{
    std::vector<std::u32string> lines;
    std::u32string paragraph;
    auto wrapParagraph = [&](const std::u32string& words) {
        std::u32string line;
        size_t start = 0;
        // Running up to and including the size lets an empty paragraph pass once and yield one
        // empty line, so blank lines in the text keep their height.
        while (start <= words.size()) {
            size_t end = words.find(U' ', start);
            if (end == std::u32string::npos)
                end = words.size();
            const std::u32string word = words.substr(start, end - start);
            const std::u32string tried = line.empty() ? word : line + U' ' + word;
            // The test for an empty line lets an overlong word through; what sticks out of the
            // picture is clipped in BlendGlyph.
            if (!line.empty() && Measure(font, tried) > maxWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line = tried;
            }
            start = end + 1;
        }
        lines.push_back(line);
    };
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(U'\n', start);
        if (end == std::u32string::npos)
            end = text.size();
        wrapParagraph(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Mixes one colour into the picture through an 8-bit coverage map and clips at all four edges, so
// callers may pass positions partly or wholly outside. The alpha byte of the colour is ignored,
// and touched pixels become opaque.
void BlendGlyph(KSplashPicture& picture, const unsigned char* alpha, int width, int height, int left, int top,
                uint32_t colour)
{
    for (int y = 0; y < height; ++y) {
        const int py = top + y;
        if (py < 0 || py >= picture.Height)
            continue;
        for (int x = 0; x < width; ++x) {
            const int px = left + x;
            const unsigned a = alpha[y * width + x];
            if (px < 0 || px >= picture.Width || a == 0)
                continue;
            uint32_t& pixel = picture.Pixels[size_t(py) * size_t(picture.Width) + size_t(px)];
            uint32_t blended = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const unsigned under = (pixel >> shift) & 0xFF;
                const unsigned over = (colour >> shift) & 0xFF;
                // Adding 127 rounds to the nearest value: white over 100 at coverage 128 is (32640
                // + 12700 + 127) / 255 = 178, where plain division would give 177.
                blended |= ((over * a + under * (255 - a) + 127) / 255) << shift;
            }
            pixel = blended;
        }
    }
}

void DrawLine(KSplashPicture& picture, const KFont& font, const std::u32string& line, int left, int baseline,
              uint32_t colour)
{
    // The pen stays fractional and is rounded per glyph, so rounding errors don't add up along the
    // line.
    float penX = float(left);
    for (size_t i = 0; i < line.size(); ++i) {
        const int code = int(line[i]);
        int width = 0, height = 0, offsetX = 0, offsetY = 0;
        unsigned char* alpha =
            stbtt_GetCodepointBitmap(&font.Info, font.Scale, font.Scale, code, &width, &height, &offsetX, &offsetY);
        // A glyph without an outline, such as a space, has no bitmap but still moves the pen.
        if (alpha) {
            BlendGlyph(picture, alpha, width, height, int(std::lround(penX)) + offsetX, baseline + offsetY, colour);
            stbtt_FreeBitmap(alpha, nullptr);
        }
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font.Info, code, &advance, &bearing);
        penX += advance * font.Scale;
        if (i + 1 < line.size())
            penX += stbtt_GetCodepointKernAdvance(&font.Info, code, int(line[i + 1])) * font.Scale;
    }
}

// Stacks the wrapped lines upwards from the bottom margin: in a picture 300 high, two lines of 14
// pixels start at 296 - 28 = 268.
void DrawText(KSplashPicture& picture, const KFont& font, const KSplashText& text)
{
    const int maxWidth = picture.Width - 2 * kMargin;
    const std::vector<std::u32string> lines = Wrap(font, Decode(KPlatform::Cp1252ToUtf8(text.Text)), maxWidth);
    const int bottom = picture.Height - kMargin;
    const int firstTop = bottom - int(lines.size()) * font.LineHeight;
    struct Pass {
        int dx, dy;
        uint32_t colour;
    };
    // Four black copies, each shifted by one pixel, form an outline. White comes last and covers
    // all lines after every black pass, so no outline darkens a neighbouring line's letters.
    const Pass passes[] = {{-1, 0, 0xFF000000u}, {1, 0, 0xFF000000u}, {0, -1, 0xFF000000u},
                           {0, 1, 0xFF000000u},  {0, 0, 0xFFFFFFFFu}};
    for (const Pass& pass : passes) {
        for (size_t i = 0; i < lines.size(); ++i) {
            const int width = Measure(font, lines[i]);
            const int left = text.RightAligned ? picture.Width - kMargin - width : kMargin;
            const int baseline = firstTop + int(i) * font.LineHeight + font.Ascent;
            DrawLine(picture, font, lines[i], left + pass.dx, baseline + pass.dy, pass.colour);
        }
    }
}

} // namespace

// Without a usable font the picture stays as it is. The size test guards the pixel indexing in
// BlendGlyph.
void KDrawSplashTexts(KSplashPicture& picture, const std::vector<KSplashText>& texts)
{
    const KFont& font = Font();
    if (!font.Ready || picture.Pixels.size() != size_t(picture.Width) * size_t(picture.Height))
        return;
    for (const KSplashText& text : texts)
        DrawText(picture, font, text);
}
