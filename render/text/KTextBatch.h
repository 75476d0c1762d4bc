#pragma once
// KTextBatch: what fonts and glyph sets share. Both draw batches of quads
// from four dynamic streams (position, page coordinates, modulation
// coordinates, colour) with the quad index pattern, sample a page texture and
// a modulation texture, and answer the same parameters: "wvpMat" identity,
// "elemTex" the page, "modColor" white, "modTex" the modulation texture.
#include "render/resources/KRenderObject.h"
#include "render/text/KTextLayout.h"

#include <vector>

class KTextBatch : public KRenderObject {
public:
    // Acquires both textures by name and file; the buffers hold maxVertices.
    KTextBatch(const char* pageName, const char* pageFile, const char* modName, const char* modFile,
               int32_t maxVertices);
    ~KTextBatch() override;

    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;
    void OnDeviceLost() override;
    void OnDeviceReset() override;

protected:
    // Uploads the vertices (whole quads, at most maxVertices) and draws them.
    void DrawQuads(KRenderer& renderer, const std::vector<KTextVertex>& vertices);

    KNameId PageTexture;
    KNameId ModTexture;

private:
    void CreateBuffers();

    int32_t MaxVertices;
};

// Quad i uses 4i, 4i + 2, 4i + 1, 4i + 1, 4i + 2, 4i + 3.
std::vector<uint16_t> KQuadIndices(int32_t quadCount);
