// Which renderers draw on the CPU: the renderer stops running a frame ahead on them.
#include "platform/KGpuDevice.h"

#include <gtest/gtest.h>

TEST(KGpuDevice, KnowsTheSoftwareRasterisersByName)
{
    struct Case {
        const char* Renderer;
        bool OnCpu;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Google SwiftShader", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KIsCpuRasteriser(c.Renderer), c.OnCpu) << c.Renderer;
}
