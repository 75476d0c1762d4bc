#pragma once
// A hidden window with a renderer device on it, for tests that need a GPU.
// A plain application is registered for the render targets that follow the
// display sizes.
#include "core/KApplication.h"
#include "platform/KPlatformWindow.h"
#include "render/KRenderer.h"

#include <gtest/gtest.h>

#include <cstring>

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override { CreateDevice(64, 48); }

    void CreateDevice(int32_t width, int32_t height)
    {
        KRenderer::Destroy();
        Window.reset();
        KApplication::Register(&App);
        App.VirtualWidth = width;
        App.VirtualHeight = height;
        Window = KPlatformWindow::Create("renderer test", width, height, KWindowStyle::Windowed);
        ASSERT_NE(Window, nullptr);
        bool fullscreen = false;
        ASSERT_TRUE(KRenderer::Instance().CreateDevice(*Window, width, height, false, fullscreen));
    }

    void TearDown() override
    {
        KRenderer::Destroy();
        Window.reset();
        KApplication::Register(nullptr);
    }

    static uint64_t Swaps() { return KRenderer::Instance().GetDevice()->GetSwapCount(); }

    KApplication App;
    std::unique_ptr<KPlatformWindow> Window;
};

// IEEE half to float, for reading back the half-float formats.
inline float HalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half >> 15) << 31;
    int32_t exponent = (half >> 10) & 0x1F;
    uint32_t mantissa = half & 0x3FF;
    uint32_t bits;
    if (exponent == 0 && mantissa == 0) {
        bits = sign;
    } else if (exponent == 0) {
        // Subnormal: normalise.
        exponent = 1;
        while (!(mantissa & 0x400)) {
            mantissa <<= 1;
            --exponent;
        }
        mantissa &= 0x3FF;
        bits = sign | uint32_t(exponent + 112) << 23 | mantissa << 13;
    } else if (exponent == 31) {
        bits = sign | 0x7F800000u | mantissa << 13;
    } else {
        bits = sign | uint32_t(exponent + 112) << 23 | mantissa << 13;
    }
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}
