#pragma once
// One frame of GPU device calls, whole enough to be drawn again without the
// program that made it: the resources the frame uses with their data, the
// state in force when it began (the prologue), its calls in order, and the
// picture it made.
//
// KGpuTraceRecorder takes a trace from a running program by standing between
// it and its device; KGpuTraceReplay draws it again on a device of its own
// with nothing above the device: the same programs, textures, buffers,
// uniform values and states, so the same picture, at the cost of the
// device's calls alone.
//
// Frames drawn again start from what the frame before them left: buffers and
// targets hold its last writes, not the ones the recorded frame began with.
// A frame that writes what it reads (as the game's do) draws the same
// picture every time; one that reads before writing sees its own last write.
//
// Calls name resources by their index in the trace's lists. A target of
// kGpuTraceBackBuffer is the device's own back buffer (its depth buffer for
// BindDepth); kGpuTraceNone is null.
#include "platform/KGpuDevice.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kGpuTraceNone = -1;
constexpr int32_t kGpuTraceBackBuffer = -2;

struct KGpuTraceTexture {
    struct Level {
        std::vector<uint8_t> Bytes;
        int32_t Width = 0;
        int32_t Height = 0;
    };
    KGpuTextureFormat Format = KGpuTextureFormat::Bgra8;
    int32_t Width = 0;
    int32_t Height = 0;
    bool Cube = false;
    bool GenerateMipmaps = false;
    std::vector<Level> Levels; // the device's order: faces, each with its levels
};

struct KGpuTraceProgram {
    std::string Vertex;
    std::string Fragment;
};

struct KGpuTraceBuffer {
    KGpuBufferKind Kind = KGpuBufferKind::Vertex;
    bool Dynamic = false;
    std::vector<uint8_t> Bytes; // the contents when the frame began
};

struct KGpuTraceTarget {
    int32_t Width = 0;
    int32_t Height = 0;
    KGpuFormat Format = KGpuFormat::Rgba8;
    bool Mipmaps = false;
    bool OwnDepth = false;
};

// A uniform as the frame's calls name it: its program and its GLSL name.
struct KGpuTraceUniform {
    int32_t Program = kGpuTraceNone;
    std::string Name;
};

struct KGpuTraceStream {
    int32_t Buffer = kGpuTraceNone;
    int32_t Location = 0;
    int32_t Components = 3;
    KGpuAttribType Type = KGpuAttribType::Float;
};

enum class KGpuTraceOp : uint8_t {
    SetDefaultStates,
    BindTarget,        // slot, target
    BindDepth,         // depth buffer
    Clear,             // colour, depth, stencil, stencil value; Floats: rgba, z
    InvalidateMipmaps, // target
    SwapBuffers,
    IssueFence,
    WaitFence,
    BindTexture,       // unit, texture; Sampler
    BindTargetTexture, // unit, target; Sampler
    UnbindTextures,
    UseProgram,        // program
    SetUniformInt,     // uniform, value
    SetUniformFloats,  // uniform, count; Floats
    SetUniformMatrix,  // uniform; Floats
    UpdateBuffer,      // buffer, offset, discard; Payload: the bytes
    SetVertexStreams,  // Payload: the stream set
    SetIndexBuffer,    // buffer
    DrawIndexed,       // primitive, first, count
    Draw,              // primitive, first, count
    SetRenderState,    // state, value
    SetViewport,       // x, y, width, height; Floats: min and max z
};

struct KGpuTraceCall {
    KGpuTraceOp Op = KGpuTraceOp::SetDefaultStates;
    int32_t Args[4] = {};
    float Floats[16] = {};
    KGpuSampler Sampler;
    uint32_t Payload = 0;
};

struct KGpuTrace {
    int32_t Width = 0; // the back buffer's size
    int32_t Height = 0;
    std::vector<KGpuTraceTexture> Textures;
    std::vector<KGpuTraceProgram> Programs;
    std::vector<KGpuTraceBuffer> Buffers;
    std::vector<KGpuTraceTarget> Targets;
    std::vector<KGpuTraceTarget> DepthBuffers; // Format and flags unused
    std::vector<KGpuTraceUniform> Uniforms;
    std::vector<std::vector<uint8_t>> BufferWrites;
    std::vector<std::vector<KGpuTraceStream>> StreamSets;
    std::vector<KGpuTraceCall> Prologue; // once, before the first frame
    std::vector<KGpuTraceCall> Frame;
    std::vector<uint8_t> Picture; // the back buffer as the frame presented it (ReadBack's layout)
};
