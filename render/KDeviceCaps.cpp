/*
 * Translates the GPU layer's report into the old capability record and prints such a record as
 * text. KDeviceCapsFromGpu starts from a zeroed record and sets the members it can derive,
 * clamping signed limits and encoding the shader versions on the way. KAppendCapabilityLines takes
 * a finished record and appends its lines to the caller's vector through a KCapsWriter. The two
 * share no state, so a record filled in by other means prints just as well.
 */
#include "render/KDeviceCaps.h"

#include "base/KText.h"

namespace {

constexpr uint32_t kPresentIntervalOne = 0x00000001;
constexpr uint32_t kPresentIntervalImmediate = 0x80000000;
constexpr uint32_t kAllCompareFunctions = 0xFF; // never .. always

struct KShaderVersions {
    uint32_t Vertex, Pixel;
};

// Folds major and minor into one integer so that versions compare by size: 3 and 30 give 330, 4
// and 60 give 460. The minor must be in its two-digit form, 30 and not 3, or 3.30 would come out
// as 303 and miss the first threshold. The higher threshold has to be tested first, since 330 also
// passes the lower one.
KShaderVersions ShaderVersionsOf(const KGpuCaps& gpu)
{
    const int32_t version = gpu.ShadingLanguageMajor * 100 + gpu.ShadingLanguageMinor;
    if (version >= 330)
        return {KVertexShaderVersion(3, 0), KPixelShaderVersion(3, 0)};
    if (version >= 110)
        return {KVertexShaderVersion(2, 0), KPixelShaderVersion(2, 0)};
    // Below 1.10, or when no version was reported, both are plain zero, without the 0xFFFE0000 or
    // 0xFFFF0000 marker of a real version.
    return {0, 0};
}

// Converted directly, a limit of -1 would become 4294967295 and read as an enormous one; here it
// becomes 0.
uint32_t NonNegative(int32_t value) { return value > 0 ? uint32_t(value) : 0; }

// Formats one "Name: value" line per call. It keeps a reference to the caller's vector, which must
// outlive it.
class KCapsWriter {
public:
    explicit KCapsWriter(std::vector<std::string>& lines) : Lines(lines) {}
    // Unsigned members are printed as signed decimals, so flags with the top bit set come out
    // negative: 0x80000001 is logged as -2147483647, and vertex shader version 0xFFFE0300 as
    // -130304.
    void Int(const char* name, uint32_t value) { Lines.push_back(KFormatString("%s: %d", name, int32_t(value))); }
    void Int(const char* name, int32_t value) { Lines.push_back(KFormatString("%s: %d", name, value)); }
    void Float(const char* name, float value)
    {
        Lines.push_back(std::string(name) + ": " + KFloatText(value));
    }
    // Flattens a nested record into lines such as "PS20Caps.NumTemps: 0". The temporary strings
    // live until the end of each call, so the pointers passed to Int stay valid while it formats.
    void Shader(const char* prefix, const KShaderCaps20& caps, bool withSlots)
    {
        std::string p(prefix);
        Int((p + ".Caps").c_str(), caps.Caps);
        Int((p + ".DynamicFlowControlDepth").c_str(), caps.DynamicFlowControlDepth);
        Int((p + ".NumTemps").c_str(), caps.NumTemps);
        Int((p + ".StaticFlowControlDepth").c_str(), caps.StaticFlowControlDepth);
        if (withSlots)
            Int((p + ".NumInstructionSlots").c_str(), caps.NumInstructionSlots);
    }

private:
    std::vector<std::string>& Lines;
};

} // namespace

// Members not assigned here keep the zero of their initialisers and are logged as 0.
KDeviceCaps KDeviceCapsFromGpu(const KGpuCaps& gpu)
{
    KDeviceCaps caps;
    caps.DeviceType = 1; // a hardware device
    caps.Caps2 = gpu.GeneratesMipmaps ? KCaps2CanAutoGenMipmap : 0;
    // These two flags are fixed, whatever the GPU reports.
    caps.PresentationIntervals = kPresentIntervalOne | kPresentIntervalImmediate;
    caps.DevCaps = gpu.ProgrammableVertices ? KDevCapsHardwareTransform : 0;
    caps.ZCmpCaps = kAllCompareFunctions;
    // The GPU reports one size limit for both sides of a texture, so width and height share it.
    caps.MaxTextureWidth = caps.MaxTextureHeight = NonNegative(gpu.MaxTextureSize);
    caps.MaxVolumeExtent = NonNegative(gpu.Max3DTextureSize);
    // GL sets no aspect limit beyond the size limit.
    caps.MaxTextureAspectRatio = NonNegative(gpu.MaxTextureSize);
    // The fraction is cut off, so 15.9 gives 15. Anything below 1, and NaN as well, fails the
    // comparison and gives 1, which also keeps negative values away from the unsigned conversion.
    caps.MaxAnisotropy = gpu.MaxAnisotropy >= 1.0f ? uint32_t(gpu.MaxAnisotropy) : 1;
    caps.MaxSimultaneousTextures = NonNegative(gpu.MaxTextureUnits);
    caps.MaxUserClipPlanes = NonNegative(gpu.MaxClipDistances);
    caps.MaxPointSize = gpu.MaxPointSize;
    caps.MaxVertexIndex = gpu.MaxElementIndex;
    caps.MaxStreams = NonNegative(gpu.MaxVertexAttribs);
    caps.MaxStreamStride = NonNegative(gpu.MaxVertexAttribStride);
    KShaderVersions versions = ShaderVersionsOf(gpu);
    caps.VertexShaderVersion = versions.Vertex;
    caps.PixelShaderVersion = versions.Pixel;
    caps.MaxVertexShaderConst = NonNegative(gpu.MaxVertexUniformVectors);
    // The adapter forms a group by itself, which fits the ordinals left at 0.
    caps.NumberOfAdaptersInGroup = 1;
    caps.NumSimultaneousRTs = NonNegative(gpu.MaxDrawBuffers);
    return caps;
}

// Adds to the vector without clearing it. Names and order are written out by hand: a member added
// to KDeviceCaps appears in the log only when a line is added here, at its place in the
// declaration order.
void KAppendCapabilityLines(const KDeviceCaps& c, std::vector<std::string>& lines)
{
    lines.emplace_back();
    lines.emplace_back("[D3DCAPS9]");
    KCapsWriter w(lines);
    w.Int("DeviceType", c.DeviceType);
    w.Int("AdapterOrdinal", c.AdapterOrdinal);
    w.Int("Caps", c.Caps);
    w.Int("Caps2", c.Caps2);
    w.Int("Caps3", c.Caps3);
    w.Int("PresentationIntervals", c.PresentationIntervals);
    w.Int("CursorCaps", c.CursorCaps);
    w.Int("DevCaps", c.DevCaps);
    w.Int("PrimitiveMiscCaps", c.PrimitiveMiscCaps);
    w.Int("RasterCaps", c.RasterCaps);
    w.Int("ZCmpCaps", c.ZCmpCaps);
    w.Int("SrcBlendCaps", c.SrcBlendCaps);
    w.Int("DestBlendCaps", c.DestBlendCaps);
    w.Int("AlphaCmpCaps", c.AlphaCmpCaps);
    w.Int("ShadeCaps", c.ShadeCaps);
    w.Int("TextureCaps", c.TextureCaps);
    w.Int("TextureFilterCaps", c.TextureFilterCaps);
    w.Int("CubeTextureFilterCaps", c.CubeTextureFilterCaps);
    w.Int("VolumeTextureFilterCaps", c.VolumeTextureFilterCaps);
    w.Int("TextureAddressCaps", c.TextureAddressCaps);
    w.Int("VolumeTextureAddressCaps", c.VolumeTextureAddressCaps);
    w.Int("LineCaps", c.LineCaps);
    w.Int("MaxTextureWidth", c.MaxTextureWidth);
    w.Int("MaxTextureHeight", c.MaxTextureHeight);
    w.Int("MaxVolumeExtent", c.MaxVolumeExtent);
    w.Int("MaxTextureRepeat", c.MaxTextureRepeat);
    w.Int("MaxTextureAspectRatio", c.MaxTextureAspectRatio);
    w.Int("MaxAnisotropy", c.MaxAnisotropy);
    w.Float("MaxVertexW", c.MaxVertexW);
    w.Float("GuardBandLeft", c.GuardBandLeft);
    w.Float("GuardBandTop", c.GuardBandTop);
    w.Float("GuardBandRight", c.GuardBandRight);
    w.Float("GuardBandBottom", c.GuardBandBottom);
    w.Float("ExtentsAdjust", c.ExtentsAdjust);
    w.Int("StencilCaps", c.StencilCaps);
    w.Int("FVFCaps", c.FVFCaps);
    w.Int("TextureOpCaps", c.TextureOpCaps);
    w.Int("MaxTextureBlendStages", c.MaxTextureBlendStages);
    w.Int("MaxSimultaneousTextures", c.MaxSimultaneousTextures);
    w.Int("VertexProcessingCaps", c.VertexProcessingCaps);
    w.Int("MaxActiveLights", c.MaxActiveLights);
    w.Int("MaxUserClipPlanes", c.MaxUserClipPlanes);
    w.Int("MaxVertexBlendMatrices", c.MaxVertexBlendMatrices);
    w.Int("MaxVertexBlendMatrixIndex", c.MaxVertexBlendMatrixIndex);
    w.Float("MaxPointSize", c.MaxPointSize);
    w.Int("MaxPrimitiveCount", c.MaxPrimitiveCount);
    w.Int("MaxVertexIndex", c.MaxVertexIndex);
    w.Int("MaxStreams", c.MaxStreams);
    w.Int("MaxStreamStride", c.MaxStreamStride);
    w.Int("VertexShaderVersion", c.VertexShaderVersion);
    w.Int("MaxVertexShaderConst", c.MaxVertexShaderConst);
    w.Int("PixelShaderVersion", c.PixelShaderVersion);
    w.Float("PixelShader1xMaxValue", c.PixelShader1xMaxValue);
    w.Int("DevCaps2", c.DevCaps2);
    w.Int("MasterAdapterOrdinal", c.MasterAdapterOrdinal);
    w.Int("AdapterOrdinalInGroup", c.AdapterOrdinalInGroup);
    w.Int("NumberOfAdaptersInGroup", c.NumberOfAdaptersInGroup);
    w.Int("DeclTypes", c.DeclTypes);
    w.Int("NumSimultaneousRTs", c.NumSimultaneousRTs);
    w.Int("StretchRectFilterCaps", c.StretchRectFilterCaps);
    // The vertex shader record gives four lines and the pixel shader record five, because only the
    // latter has instruction slots.
    w.Shader("VS20Caps", c.VS20Caps, false);
    w.Shader("PS20Caps", c.PS20Caps, true);
    w.Int("VertexTextureFilterCaps", c.VertexTextureFilterCaps);
    w.Int("MaxVShaderInstructionsExecuted", c.MaxVShaderInstructionsExecuted);
    w.Int("MaxPShaderInstructionsExecuted", c.MaxPShaderInstructionsExecuted);
    w.Int("MaxVertexShader30InstructionSlots", c.MaxVertexShader30InstructionSlots);
    w.Int("MaxPixelShader30InstructionSlots", c.MaxPixelShader30InstructionSlots);
}
