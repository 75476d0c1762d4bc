// The DDS reader over arbitrary bytes: textures are content a mod can replace.
// Small levels are decoded too, so the software decoder sees every range the
// reader hands out.
#include "fuzz/KFuzzTarget.h"

#include "render/formats/KDdsReader.h"

#include <string>
#include <vector>

KILN_FUZZ_TARGET(Dds)
{
    KDdsImage image;
    std::string error;
    if (!KReadDds(data, size, image, error))
        return 0;
    std::vector<uint8_t> rgba;
    for (size_t face = 0; face < image.Faces.size(); ++face) {
        const std::vector<KDdsLevel>& levels = image.Faces[face].Levels;
        for (size_t level = 0; level < levels.size(); ++level) {
            if (static_cast<size_t>(levels[level].Width) * levels[level].Height <= 4096)
                KDecodeDdsLevel(image, data, size, static_cast<int>(face), static_cast<int>(level), rgba);
        }
    }
    return 0;
}
