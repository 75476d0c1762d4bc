/*
 * Streams particles to the GPU as quads, one batch at a time. FillBatch expands particles into two
 * staging arrays, and Draw uploads these to the dynamic streams and issues an indexed draw. Corner
 * data and indices never change, so OnDeviceReset builds them once for a full batch and every draw
 * uses a prefix of them. The constructor creates its buffers through that same reset path, and
 * Draw does nothing while they are missing.
 */
#include "render/scene/KParticleSystem.h"

#include "core/KApplication.h"
#include "core/KProfiler.h"
#include "entity/KCamera.h"
#include "render/KRenderer.h"
#include "render/effects/KShaderParam.h"
#include "render/scene/KGroupMove.h"

#include <algorithm>

namespace {

// These values are indices into the descriptor array in OnDeviceReset, so the two orders must
// change together.
enum : int32_t { kPositionStream, kColourStream, kCornerStream, kOffsetStream };

// Texture coordinates and offsets of a quad's corners, in vertex order.
const float kCornerUv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
// Corners run top left, top right, bottom left, bottom right, with y up here and v down in the
// coordinates above. The index pattern relies on this order.
const float kCornerOffset[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};

} // namespace

KParticleSystem::KParticleSystem()
    : Positions(size_t(kBatchVertices)), Colours(size_t(kBatchVertices))
{
    OnDeviceReset();
    KRenderer::Instance().AddDeviceResource(this);
}

KParticleSystem::~KParticleSystem()
{
    // The renderer must stop referring to this object before it is gone, so both the group and the
    // device resource list are left here.
    KLeaveGroup(*this, GroupName);
    OnDeviceLost();
    if (KRenderer::Exists())
        KRenderer::Instance().RemoveDeviceResource(this);
}

void KParticleSystem::OnDeviceLost()
{
    StreamSet.reset();
    IndexBuffer.reset();
}

void KParticleSystem::OnDeviceReset()
{
    std::vector<float> corners(size_t(kBatchVertices) * 2), offsets(size_t(kBatchVertices) * 2);
    // The corner repeats every four vertices: vertex 6 is corner 2 of quad 1.
    for (int32_t v = 0; v < kBatchVertices; ++v) {
        std::copy_n(kCornerUv[v % 4], 2, &corners[size_t(v) * 2]);
        std::copy_n(kCornerOffset[v % 4], 2, &offsets[size_t(v) * 2]);
    }
    const KStreamDesc streams[] = {
        {nullptr, 12, 0, true},
        {nullptr, 4, 4, true},
        {corners.data(), 8, 5, false},
        {offsets.data(), 8, 6, false},
    };
    StreamSet = KStreamSet::Create(streams, 4, kBatchVertices);
    std::vector<uint16_t> indices(static_cast<size_t>(kBatchIndices));
    for (int32_t quad = 0; quad < kBatchParticles; ++quad) {
        // Quad 1 starts at vertex 4 and gets the indices 4, 6, 5, 5, 6, 7. The highest index of a
        // batch is 8191 * 4 + 3 = 32767, which fits 16 bits; a larger batch size must keep that
        // true.
        const uint16_t first = uint16_t(quad * 4);
        const uint16_t pattern[6] = {first, uint16_t(first + 2), uint16_t(first + 1),
                                     uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 3)};
        std::copy_n(pattern, 6, &indices[size_t(quad) * 6]);
    }
    IndexBuffer = KIndexBuffer::Create(kBatchIndices, indices.data());
}

void KParticleSystem::MoveToGroup(KNameId groupName) { KMoveToGroup(*this, GroupName, groupName); }

KCamera* KParticleSystem::GetCamera()
{
    KApplication* app = KApplication::Get();
    return app ? app->GetCamera() : nullptr;
}

// Writes the particles from first on (at most one batch) into the staging
// memory; the number of vertices written.
int32_t KParticleSystem::FillBatch(int32_t first)
{
    // With 10000 particles the first batch takes 8192 and the second, from 8192 on, takes 1808 and
    // returns 7232 vertices. The staging arrays hold exactly one full batch, so the cap also keeps
    // the writes inside them.
    const int32_t count = std::min(Particles.Count() - first, kBatchParticles);
    KVector3* position = Positions.data();
    uint32_t* colour = Colours.data();
    for (int32_t i = 0; i < count; ++i) {
        const KParticle& particle = Particles[first + i];
        position[0] = position[1] = position[2] = position[3] = particle.Position;
        colour[0] = colour[1] = colour[2] = colour[3] = particle.Colour;
        position += 4;
        colour += 4;
    }
    return count * 4;
}

void KParticleSystem::Draw(KRenderer& renderer, KRenderInstance*)
{
    static const KNameId kParticlesDraw = KName("ParticlesDraw");
    KProfileScope profile(kParticlesDraw);
    KGpuDevice* device = renderer.GetDevice();
    if (Particles.IsEmpty() || !device || !StreamSet || !IndexBuffer)
        return;
    for (int32_t first = 0; first < Particles.Count(); first += kBatchParticles) {
        const int32_t vertices = FillBatch(first);
        StreamSet->Write(kPositionStream, Positions.data(), vertices);
        StreamSet->Write(kColourStream, Colours.data(), vertices);
        if (vertices / 2 <= 0)
            continue;
        StreamSet->Bind(renderer);
        if (renderer.GetVertexBinding().IndexBuffer != IndexBuffer.get())
            IndexBuffer->Bind(renderer);
        // Four vertices make two triangles, so half the vertex count is the triangle count: 7232
        // vertices give 3616 triangles and 10848 indices, six for each of the 1808 particles.
        device->DrawIndexed(KGpuPrimitive::TriangleList, 0, vertices / 2 * 3);
    }
}

bool KParticleSystem::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    static const KFixedName wvp("wvpMat");
    if (param.GetName() != wvp)
        return KRenderObject::FillParameter(param, passName, caller);
    KMatrix viewProjection;
    if (KCamera* camera = GetCamera()) {
        // The matrices are brought up to date here, at the moment the parameter is asked for, so
        // the product does not use stale ones.
        camera->UpdateMatrices();
        KMatrixMultiply(viewProjection, camera->View, camera->Projection);
    }
    param.SetMatrix(viewProjection);
    return true;
}
