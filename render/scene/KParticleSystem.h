#pragma once
// Point particles drawn as camera-facing quads (render/scene/KSceneObject.h
// has this folder's rules).
//
// Each particle becomes four vertices that all carry its position and
// colour; the particle effect spreads them around the position with the
// static corner offsets of stream 3 and samples with the corner coordinates
// of stream 2. A draw streams the particles in batches of 8192 quads: per
// batch one upload of each dynamic stream (only the part in use, into storage
// the driver hands out afresh, so nothing waits for the previous batch) and
// one indexed draw. The staging memory is kept from construction on, so a
// draw allocates nothing.
//
// Device loss releases the buffers; reset creates them again, static corners
// and indices included. The particles themselves are kept. Positions are
// world positions: "wvpMat" is the camera's view and projection alone (the
// identity without a camera, so positions are then clip-space points). A
// system is in at most one object group, the one its group name names, and
// leaves it when destroyed.
#include "base/KArray.h"
#include "math/KVector3.h"
#include "render/resources/KRenderObject.h"

#include <cstdint>
#include <vector>

class KCamera;

struct KParticle {
    KVector3 Position;
    KVector3 Velocity;
    float Unused = 0.0f;
    uint8_t Flag = 0;
    uint32_t Colour = 0xFFFFFFFFu; // A, R, G, B from the top byte down
};

class KParticleSystem : public KRenderObject {
public:
    static constexpr int32_t kBatchParticles = 8192;
    static constexpr int32_t kBatchVertices = kBatchParticles * 4;
    static constexpr int32_t kBatchIndices = kBatchParticles * 6;

    KParticleSystem();
    ~KParticleSystem() override;

    void Draw(KRenderer& renderer, KRenderInstance* instance) override;
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;
    void OnDeviceLost() override;
    void OnDeviceReset() override;

    // The camera drawn with: the application's.
    virtual KCamera* GetCamera();
    // Leaves the current group; a null name stops there and keeps the old name.
    void MoveToGroup(KNameId groupName);

    // The owner sets the minimum capacity.
    KArray<KParticle> Particles;
    KNameId GroupName = KNullName();

private:
    int32_t FillBatch(int32_t first);

    std::vector<KVector3> Positions;
    std::vector<uint32_t> Colours;
};
