/*
 * Builds a four-vertex rectangle with fixed colours for its variant, then changes only a matrix to
 * resize it, so no buffer is rewritten when the height changes.
 */
#include "render/text/KBackdrop.h"

#include "render/effects/KShaderParam.h"

KBackdrop::KBackdrop(Variant variant)
{
    const float positions[12] = {-1, 0, 0, 1, 0, 0, -1, 1, 0, 1, 1, 0};
    static const uint32_t console[4] = {0xFF000000, 0xC0000000, 0xFF202020, 0xC0202020};
    static const uint32_t menu[4] = {0x80000000, 0x80000000, 0xC0000000, 0xC0000000};
    const uint32_t* argb = variant == Variant::Console ? console : menu;
    uint8_t colours[16];
    // Splits each colour from its low byte up: 0xC0202020 is stored as 20, 20, 20, C0.
    for (int i = 0; i < 4; ++i)
        for (int byte = 0; byte < 4; ++byte)
            colours[i * 4 + byte] = uint8_t(argb[i] >> (8 * byte)); // B, G, R, A
    KStreamDesc streams[2] = {{positions, 12, 0, false}, {colours, 4, 4, false}};
    StreamSet = KStreamSet::Create(streams, 2, 4);
    const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    IndexBuffer = KIndexBuffer::Create(6, indices);
}

void KBackdrop::SetHeight(float h)
{
    Matrix = KMatrix();
    // The vertices have y 0 or 1, so for h = 100 the top edge stays at 0 and the bottom edge lands
    // at -100. Starting from a fresh matrix keeps x unchanged.
    Matrix.m[1][1] = -h;
    Matrix.m[2][2] = 0.0f;
}

bool KBackdrop::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    static const KFixedName wvp("wvpMat");
    if (param.GetName() == wvp) {
        param.SetMatrix(Matrix);
        return true;
    }
    return KRenderObject::FillParameter(param, passName, caller);
}
