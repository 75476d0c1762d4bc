// The BMP reader and KBitmap over arbitrary bytes: a bitmap that loads is read
// at its corners and written back out, the path a texture and a screenshot take.
#include "fuzz/KFuzzTarget.h"

#include "render/formats/KBitmap.h"

#include <string>
#include <vector>

KILN_FUZZ_TARGET(Bmp)
{
    KBitmap bitmap;
    std::string error;
    if (!bitmap.Load(data, size, error))
        return 0;
    int w = bitmap.GetWidth();
    int h = bitmap.GetHeight();
    volatile uint32_t sum = bitmap.GetPixel(0, 0) + bitmap.GetPixel(w - 1, h - 1) + bitmap.GetPixel(w, h);
    (void)sum;
    bitmap.SetPixel(h - 1, w - 1, 0x11223344u);
    std::vector<uint8_t> bytes;
    bitmap.Encode(bytes);
    return 0;
}
