#include "tools/EngineContent.h"

#include "tools/ContentFonts.h"
#include "tools/DdsWriter.h"
#include "tools/XboxGlyphPainter.h"

FontPageSpec EngineFontSpec()
{
    FontPageSpec spec;
    spec.FontFile = kDejaVuSansFile;
    spec.PixelSize = 11;
    spec.LineHeight = 13;
    spec.Ascent = 11;
    spec.PageWidth = 256;
    spec.PageHeight = 256;
    return spec;
}

bool GenerateEngineFontPage(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    FontPage page;
    return RasterizeFontPage(EngineFontSpec(), page, error) && WriteDds({page.Page}, DdsFormat::Dxt5, bytes, error);
}

bool GenerateEngineFontMetrics(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    FontPage page;
    if (!RasterizeFontPage(EngineFontSpec(), page, error))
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
