#include "platform/KGpuDevice.h"

#include <array>

bool KIsCpuRasteriser(std::string_view renderer)
{
    // Mesa's llvmpipe and softpipe, and SwiftShader; Mesa's swrast names itself
    // "Software Rasterizer".
    static constexpr std::array<std::string_view, 4> kNames = {"llvmpipe", "softpipe", "SwiftShader",
                                                               "Software Rasterizer"};
    for (std::string_view name : kNames)
        if (renderer.find(name) != std::string_view::npos)
            return true;
    return false;
}
