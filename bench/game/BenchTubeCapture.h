#pragma once
// What the tube scene benchmark saw of the game, for the bare-GL floor to draw
// the same: the size it ran at, the camera, every fish and player mesh's world
// matrix and every particle's centre.
#include "math/KMatrix.h"
#include "math/KVector3.h"

#include <vector>

struct TubeSceneCapture {
    int Width = 800, Height = 335;
    KMatrix ViewProjection;
    std::vector<KMatrix> MeshWorlds; // one per torus and sphere pair
    std::vector<KVector3> Particles;
    float InvAspect = 1.0f;          // the particles' screen-space spread
    float InvTanHalfFov = 1.0f;
    float ParticleSize = 0.015f;
};

TubeSceneCapture& TheTubeScene();

// One frame of play as the game's device saw it, recorded by TubeFrameAgainstFloor.
struct KGpuTrace;
KGpuTrace& TheTubeTrace();

// Frames of the bare-GL floor drawing the captured scene, in milliseconds,
// after warmFrames untimed ones.
std::vector<double> RunTubeFloorFrames(int warmFrames, int frames);
