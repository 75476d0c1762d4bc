#pragma once
// The device's capabilities in the record the capability log has always
// written: one member per line, in the record's declaration order.
//
// The values are derived from what the GPU layer reports (texture limits,
// shading-language version, draw buffers ...). Members that have no
// counterpart on this API are 0. Shader versions use the old encoding:
// 0xFFFE0000 | major << 8 | minor for vertex shaders, 0xFFFF0000 | ... for
// pixel shaders; GLSL 3.30 counts as 3.0, anything from GLSL 1.10 as 2.0.
#include "platform/KGpuDevice.h"

#include <cstdint>
#include <string>
#include <vector>

struct KShaderCaps20 {
    uint32_t Caps = 0;
    int32_t DynamicFlowControlDepth = 0;
    int32_t NumTemps = 0;
    int32_t StaticFlowControlDepth = 0;
    int32_t NumInstructionSlots = 0; // pixel shaders only
};

struct KDeviceCaps {
    uint32_t DeviceType = 0, AdapterOrdinal = 0;
    uint32_t Caps = 0, Caps2 = 0, Caps3 = 0, PresentationIntervals = 0, CursorCaps = 0, DevCaps = 0;
    uint32_t PrimitiveMiscCaps = 0, RasterCaps = 0, ZCmpCaps = 0, SrcBlendCaps = 0, DestBlendCaps = 0;
    uint32_t AlphaCmpCaps = 0, ShadeCaps = 0, TextureCaps = 0, TextureFilterCaps = 0, CubeTextureFilterCaps = 0;
    uint32_t VolumeTextureFilterCaps = 0, TextureAddressCaps = 0, VolumeTextureAddressCaps = 0, LineCaps = 0;
    uint32_t MaxTextureWidth = 0, MaxTextureHeight = 0, MaxVolumeExtent = 0, MaxTextureRepeat = 0;
    uint32_t MaxTextureAspectRatio = 0, MaxAnisotropy = 0;
    float MaxVertexW = 0.0f, GuardBandLeft = 0.0f, GuardBandTop = 0.0f, GuardBandRight = 0.0f;
    float GuardBandBottom = 0.0f, ExtentsAdjust = 0.0f;
    uint32_t StencilCaps = 0, FVFCaps = 0, TextureOpCaps = 0, MaxTextureBlendStages = 0, MaxSimultaneousTextures = 0;
    uint32_t VertexProcessingCaps = 0, MaxActiveLights = 0, MaxUserClipPlanes = 0, MaxVertexBlendMatrices = 0;
    uint32_t MaxVertexBlendMatrixIndex = 0;
    float MaxPointSize = 0.0f;
    uint32_t MaxPrimitiveCount = 0, MaxVertexIndex = 0, MaxStreams = 0, MaxStreamStride = 0;
    uint32_t VertexShaderVersion = 0, MaxVertexShaderConst = 0, PixelShaderVersion = 0;
    float PixelShader1xMaxValue = 0.0f;
    uint32_t DevCaps2 = 0;
    uint32_t MasterAdapterOrdinal = 0, AdapterOrdinalInGroup = 0, NumberOfAdaptersInGroup = 0;
    uint32_t DeclTypes = 0, NumSimultaneousRTs = 0, StretchRectFilterCaps = 0;
    KShaderCaps20 VS20Caps, PS20Caps;
    uint32_t VertexTextureFilterCaps = 0, MaxVShaderInstructionsExecuted = 0, MaxPShaderInstructionsExecuted = 0;
    uint32_t MaxVertexShader30InstructionSlots = 0, MaxPixelShader30InstructionSlots = 0;
};

constexpr uint32_t KDevCapsHardwareTransform = 0x00010000;
constexpr uint32_t KCaps2CanAutoGenMipmap = 0x40000000;
constexpr uint32_t KVertexShaderVersion(uint32_t major, uint32_t minor) { return 0xFFFE0000u | major << 8 | minor; }
constexpr uint32_t KPixelShaderVersion(uint32_t major, uint32_t minor) { return 0xFFFF0000u | major << 8 | minor; }

KDeviceCaps KDeviceCapsFromGpu(const KGpuCaps& gpu);

// Appends an empty line, "[D3DCAPS9]" and one "Name: value" line per member.
void KAppendCapabilityLines(const KDeviceCaps& caps, std::vector<std::string>& lines);
