/*
 * Supplies four generators that each fill a byte vector with one finished file and return false
 * with a reason on failure. None of them draws on the random source.
 */
#include "tools/EngineContent.h"

#include "tools/ContentFonts.h"
#include "tools/DdsWriter.h"
#include "tools/XboxGlyphPainter.h"

FontPageRequest EngineFontRequest()
{
    FontPageRequest pageRequest;
    pageRequest.FontFile = kDejaVuSansFile;
    pageRequest.PixelSize = 11;
    pageRequest.LineHeight = 13;
    pageRequest.Ascent = 11;
    pageRequest.PageWidth = 256;
    pageRequest.PageHeight = 256;
    return pageRequest;
}

bool GenerateEngineFontPage(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    FontPage page;
    // A single level is passed, so the page has no mip levels.
    return RasterizeFontPage(EngineFontRequest(), page, error) && WriteDds({page.Page}, DdsFormat::Dxt5, bytes, error);
}

bool GenerateEngineFontMetrics(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    // The page is rasterised again here. Both font generators must use the same EngineFontRequest,
    // or the coordinates in the metrics no longer match the texture.
    FontPage page;
    if (!RasterizeFontPage(EngineFontRequest(), page, error))
        return false;
    bytes = WriteFontMetrics(page);
    return true;
}

bool GenerateModWhite(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    return WriteDds({ContentImage(8, 8, 0xFFFFFFFF)}, DdsFormat::A8R8G8B8, bytes, error);
}

bool GenerateXboxGlyphs(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    ContentImage icons;
    return PaintXboxGlyphs(icons, error) && WriteDds(BuildMipChain(icons), DdsFormat::Dxt5, bytes, error);
}
