// Loading a KTexture from a content file.
#include "render/KTexture.h"

#include "content/KStreamMgr.h"

#include <cstring>

std::unique_ptr<KTexture> KTexture::Load(KNameId name, const char* file)
{
    auto texture = std::make_unique<KTexture>(name);
    const size_t length = file ? strlen(file) : 0;
    if (length < 4)
        return texture;
    const char* extension = file + length - 4;
    // The readers arrive with the resource branch; until then a file gives an empty texture.
    (void)extension;
    return texture;
}
