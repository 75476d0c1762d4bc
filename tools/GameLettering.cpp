// The game's lettered content: its font, and the pictures lettered with it.
#include "tools/BmpWriter.h"
#include "tools/ContentFonts.h"
#include "tools/DdsWriter.h"
#include "tools/GameTextures.h"
#include "tools/IconCanvas.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kGameName = "MIRELIGHT";

// The mask scaled down to fit width x height at most, never up.
int FittingSize(const char* text, int pixelSize, int width, int height, std::string& error)
{
    TextMask mask;
    // This rendering only measures the text, and the mask is then dropped. A result of 0 means
    // failure, with the reason in error, so callers test for it before they letter anything.
    if (!RenderTextMask(kAdventorFile, pixelSize, text, mask, error))
        return 0;
    // The tighter of the two ratios decides. A mask 640 wide and 80 high in a 480 x 100 box gives
    // min(0.75, 1.25), so a size of 110 becomes int(82.5) = 82.
    float fit = std::min(float(width) / float(mask.Width), float(height) / float(mask.Height));
    return fit >= 1.0f ? pixelSize : std::max(8, int(float(pixelSize) * fit));
}

bool Letter(ContentImage& image, const char* text, int pixelSize, float centreX, float centreY, uint32_t rgba,
            std::string& error)
{
    TextMask mask;
    if (!RenderTextMask(kAdventorFile, pixelSize, text, mask, error))
        return false;
    IconCanvas(image).Stamp(mask, centreX, centreY, rgba);
    return true;
}

} // namespace

// The page and the metrics come from separate generators that each rasterise anew from this
// request. Both must use the same values, or the cell coordinates in the metrics no longer match
// the picture. Ascent 32 in a line of 40 leaves 8 rows below the baseline.
FontPageRequest GameFontRequest()
{
    FontPageRequest pageRequest;
    pageRequest.FontFile = kAdventorFile;
    pageRequest.PixelSize = 32;
    pageRequest.LineHeight = 40;
    pageRequest.Ascent = 32;
    pageRequest.PageWidth = 1024;
    pageRequest.PageHeight = 256;
    return pageRequest;
}

bool GenerateGameFontPage(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    FontPage page;
    return RasterizeFontPage(GameFontRequest(), page, error) && WriteDds({page.Page}, DdsFormat::Dxt5, bytes, error);
}

bool GenerateGameFontMetrics(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    FontPage page;
    if (!RasterizeFontPage(GameFontRequest(), page, error))
        return false;
    bytes = WriteFontMetrics(page);
    return true;
}

bool PaintTitle(ContentImage& image, std::string& error)
{
    // White with zero alpha rather than black, so texels blended across a letter's edge stay white
    // and only alpha fades.
    image = ContentImage(512, 128, 0xFFFFFF00);
    int size = FittingSize(kGameName, 110, 480, 100, error);
    return size > 0 && Letter(image, kGameName, size, 256.0f, 64.0f, 0xFFFFFFFF, error);
}

bool GenerateTitle(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    ContentImage image;
    return PaintTitle(image, error) && WriteDds(BuildMipChain(image), DdsFormat::Dxt5, bytes, error);
}

bool GenerateMeta(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    const int width = 512, height = 128;
    ContentImage image(width, height, 0xFFFFFF00);
    int size = FittingSize("META", 120, 480, 110, error);
    if (size == 0 || !Letter(image, "META", size, 256.0f, 64.0f, 0xFFFFFFFF, error))
        return false;
    // The palette index runs across the banner twice, so the colours chase along the letters.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.At(x, y);
            // At this width the index is x & 0xFF: 255 at x = 255 and 0 again at 256. It must
            // follow the lettering, because it replaces the colour and leaves alpha, which holds
            // the letters' shape.
            p[0] = uint8_t((x * 2 * 256 / width) & 0xFF);
            p[1] = p[2] = 0;
        }
    }
    return WriteDds({image}, DdsFormat::Dxt5, bytes, error);
}

bool GenerateSplash(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    const int width = 480, height = 270;
    ContentImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float dx = (float(x) - width * 0.5f) / (width * 0.5f), dy = (float(y) - height * 0.5f) / (height * 0.5f);
            // 1 at the centre, giving (50, 106, 190), and exp(-3), about 0.05, at the top left
            // corner, giving (11, 20, 47). It never exceeds 1, so the byte casts below cannot
            // overflow.
            float glow = std::exp(-(dx * dx + dy * dy) * 1.5f);
            uint8_t* p = image.At(x, y);
            p[0] = uint8_t(10 + 40 * glow);
            p[1] = uint8_t(16 + 90 * glow);
            p[2] = uint8_t(40 + 150 * glow);
            p[3] = 255;
        }
    }
    int size = FittingSize(kGameName, 72, 420, 80, error);
    if (size == 0 || !Letter(image, kGameName, size, width * 0.5f, height * 0.45f, 0xFFFFFFFF, error))
        return false;
    bytes = WriteBmp(image);
    return true;
}
