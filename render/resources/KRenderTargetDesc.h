#pragma once
// One render target: what it is (size, format, mipmaps, own depth, name) and
// the GPU objects made from that. Owned by whoever created it; the renderer
// lists it so that a reset can rebuild it.
#include "content/KNameTable.h"
#include "platform/KGpuDevice.h"

#include <cstdint>
#include <memory>

// Format kinds: 0 A8R8G8B8, 1 A16B16G16R16F, 2 A32B32G32R32F, 3 R16F; any
// other kind is unknown and no target can be made of it.
enum KRenderTargetFormat : int32_t {
    KFormatA8R8G8B8 = 0,
    KFormatA16B16G16R16F = 1,
    KFormatA32B32G32R32F = 2,
    KFormatR16F = 3,
};

struct KRenderTargetDesc {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t FormatKind = KFormatA8R8G8B8;
    bool AutoMipmaps = false;
    bool HasDepth = false;
    KNameId Name = KNullName(); // its texture's registered name, or the null name
    // The texture with its level-0 surface and, with HasDepth, its own depth buffer.
    std::unique_ptr<KGpuTarget> Target;
};
