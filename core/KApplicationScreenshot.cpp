// Screenshots: the virtual backbuffer, read back and saved as a numbered BMP.
#include "core/KApplication.h"

#include "console/KConsole.h"
#include "render/formats/KBitmap.h"
#include "render/KRenderer.h"
#include "render/formats/KScreenshotFile.h"

#include <cstring>
#include <vector>

// Reads the rendered image back into memory, turns it into a 24-bit bitmap and writes that to the
// screenshots folder. The result is the written file's path, or an empty string when any step
// fails.
std::string KApplication::SaveScreenshot()
{
    KRenderer& renderer = KRenderer::Instance();
    KRenderTargetDesc* source = renderer.GetDefaultTarget();
    KGpuTarget* surface = source && source->Target ? source->Target.get() : renderer.GetSavedBackBuffer();
    if (!surface)
        return std::string();
    const int width = surface->Width, height = surface->Height;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    // The size is in bytes, four to a pixel: 640 by 480 gives 307200 pixels and 1228800 bytes.
    if (!renderer.ReadBack(surface, KNullName(), pixels.data(), pixels.size() * 4))
        return std::string();
    KBitmap bitmap;
    if (!bitmap.Create(width, height, 3, 24))
        return std::string();
    // SetPixel takes the row first. The mask drops the top byte, so 0xFF123456 is stored as
    // 0x123456.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel(y, x, pixels[size_t(y) * size_t(width) + size_t(x)] & 0x00FFFFFF);
    std::vector<uint8_t> bytes;
    bitmap.Encode(bytes);
    std::string folder = MakeUserFolder(GetScreenshotsFolder());
    // Without a folder nothing is written, and the empty path leads to the message below.
    std::string path = folder.empty() ? std::string()
                                      : KWriteNumberedFile(folder, GetScreenshotPrefix(), bytes.data(), bytes.size());
    if (path.empty())
        KConsole::Print("Screenshot could not be saved");
    return path;
}
