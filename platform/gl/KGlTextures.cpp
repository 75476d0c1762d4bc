// Textures and texture units of the GL device.
//
// Sampling state lives in sampler objects, one per distinct KGpuSampler,
// bound per unit with the texture: a texture carries no filtering of its own,
// so one texture can be read point-sampled by one pass and filtered by the
// next, as Direct3D's per-stage sampler states allowed. Every texture ends its
// chain at the last level it really has (GL_TEXTURE_MAX_LEVEL), so a sampler
// asking for mipmaps never makes a one-level texture incomplete (black).
#include "platform/gl/KGlDevice.h"

#include <algorithm>

namespace {

// Values of GL_EXT_texture_compression_s3tc, which llvmpipe offers.
constexpr GLenum kCompressedDxt1 = 0x83F1; // GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
constexpr GLenum kCompressedDxt3 = 0x83F2;
constexpr GLenum kCompressedDxt5 = 0x83F3;

// Format and Type serve glTexImage2D alone. Compressed formats leave them 0, since UploadLevel
// sends those through glCompressedTexImage2D, which takes a byte count instead.
struct KTextureFormatInfo {
    GLenum Internal, Format, Type;
    bool Compressed;
};

// Answers false and leaves info unset for a format outside the list, so the result must be tested
// before info is read. CreateTexture does that before it makes a GL object.
bool FormatInfoOf(KGpuTextureFormat format, KTextureFormatInfo& info)
{
    switch (format) {
    case KGpuTextureFormat::Bgra8:
    case KGpuTextureFormat::Bgrx8: info = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false}; return true;
    case KGpuTextureFormat::Dxt1: info = {kCompressedDxt1, 0, 0, true}; return true;
    case KGpuTextureFormat::Dxt3: info = {kCompressedDxt3, 0, 0, true}; return true;
    case KGpuTextureFormat::Dxt5: info = {kCompressedDxt5, 0, 0, true}; return true;
    case KGpuTextureFormat::Rgba16F: info = {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, false}; return true;
    case KGpuTextureFormat::Rgba32F: info = {GL_RGBA32F, GL_RGBA, GL_FLOAT, false}; return true;
    case KGpuTextureFormat::R16F: info = {GL_R16F, GL_RED, GL_HALF_FLOAT, false}; return true;
    }
    return false;
}

void UploadLevel(GLenum face, KGpuTextureFormat format, const KTextureFormatInfo& info, int32_t level, int32_t width,
                 int32_t height, const void* data)
{
    if (info.Compressed)
        glCompressedTexImage2D(face, level, info.Internal, width, height, 0,
                               GLsizei(KGpuLevelBytes(format, width, height)), data);
    else
        glTexImage2D(face, level, GLint(info.Internal), width, height, 0, info.Format, info.Type, data);
}

// GL packs both filters into one value: the first word picks texels within a level, the last one
// picks between levels. Filter Linear with Mip Point gives GL_LINEAR_MIPMAP_NEAREST; Mip None
// reads the base level alone.
GLenum MinFilterOf(const KGpuSampler& sampler)
{
    const bool linear = sampler.Filter == KGpuFilter::Linear;
    switch (sampler.Mip) {
    case KGpuMipFilter::Point: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case KGpuMipFilter::Linear: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    case KGpuMipFilter::None: break;
    }
    return linear ? GL_LINEAR : GL_NEAREST;
}

GLenum WrapOf(KGpuWrap wrap)
{
    switch (wrap) {
    case KGpuWrap::Clamp: return GL_CLAMP_TO_EDGE;
    case KGpuWrap::Mirror: return GL_MIRRORED_REPEAT;
    case KGpuWrap::Wrap: break;
    }
    return GL_REPEAT;
}

// Two bits per setting. With Mip at value 1, WrapU at 2 and the rest 0, the key is 4 + 32 = 36. An
// enum value above 3, or a new sampler setting left out here, would make different samplers share
// one GL object.
uint32_t SamplerKey(const KGpuSampler& sampler)
{
    return (uint32_t(sampler.Filter) & 3u) | (uint32_t(sampler.Mip) & 3u) << 2 |
           (uint32_t(sampler.WrapU) & 3u) << 4 | (uint32_t(sampler.WrapV) & 3u) << 6;
}

} // namespace

KGlTexture::~KGlTexture()
{
    if (!Name || !Link->Device)
        return;
    // The cache must drop the name before GL frees it: GL may give the same number to a new
    // texture, and BindUnit would then take that one for already bound and skip the bind.
    Link->Device->ForgetTexture(Target, Name);
    glDeleteTextures(1, &Name);
}

std::unique_ptr<KGpuTexture> KGlDevice::CreateTexture(KGpuTextureFormat format, int32_t width, int32_t height,
                                                      bool cube, const KGpuTextureLevel* levels, int32_t levelCount,
                                                      bool generateMipmaps)
{
    KTextureFormatInfo info;
    if (!FormatInfoOf(format, info) ||
        !KGpuTextureArgumentsUsable(format, width, height, cube, levels, levelCount, Caps.MaxTextureSize))
        return nullptr;
    const int32_t faces = cube ? 6 : 1;

    // Drains errors left by earlier calls, so that the check after the upload answers for this
    // texture alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    auto texture = std::make_unique<KGlTexture>(Link);
    texture->Width = width;
    texture->Height = height;
    texture->Cube = cube;
    texture->Format = format;
    texture->Target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    glGenTextures(1, &texture->Name);
    glBindTexture(texture->Target, texture->Name);
    // Rows are packed as the file has them; R16F rows of odd width are not 4-aligned.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int32_t face = 0; face < faces; ++face) {
        const GLenum target = cube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : GL_TEXTURE_2D;
        // levels runs face by face: level 1 of face 2 in a three-level cube is entry 2 * 3 + 1 =
        // 7.
        for (int32_t level = 0; level < levelCount; ++level)
            UploadLevel(target, format, info, level, KGpuLevelSide(width, level), KGpuLevelSide(height, level),
                        levels[face * levelCount + level].Data);
    }
    texture->Levels = levelCount;
    if (generateMipmaps) {
        glGenerateMipmap(texture->Target);
        texture->Levels = KGpuFullChainLength(width, height);
    }
    glTexParameteri(texture->Target, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(texture->Target, GL_TEXTURE_MAX_LEVEL, texture->Levels - 1);
    // The fourth byte of Bgrx8 is uploaded as it comes, so the swizzle makes every read of alpha
    // 1.
    if (format == KGpuTextureFormat::Bgrx8)
        glTexParameteri(texture->Target, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    const bool ok = glGetError() == GL_NO_ERROR;
    // The new texture was bound on the active unit without telling Units, so the unit gets back
    // what the cache says it holds. On failure the unique_ptr then deletes the texture.
    RestoreActiveUnit();
    if (!ok)
        return nullptr;
    return texture;
}

void KGlDevice::BindTexture(int32_t unit, KGpuTexture* texture, const KGpuSampler& sampler)
{
    auto* gl = static_cast<KGlTexture*>(texture);
    BindUnit(unit, gl ? gl->Target : GL_TEXTURE_2D, gl ? gl->Name : 0, sampler);
}

void KGlDevice::BindTargetTexture(int32_t unit, KGpuTarget* target, const KGpuSampler& sampler)
{
    // The window's back buffer has no texture to read.
    auto* gl = static_cast<KGlTarget*>(target);
    // The chain is rebuilt only when a sampler will read it; until then the stale mark stays. The
    // direct bind bypasses the cache, hence the restore.
    if (gl && gl->MipmapsStale && sampler.Mip != KGpuMipFilter::None) {
        glBindTexture(GL_TEXTURE_2D, gl->Texture);
        glGenerateMipmap(GL_TEXTURE_2D);
        RestoreActiveUnit();
        gl->MipmapsStale = false;
    }
    BindUnit(unit, GL_TEXTURE_2D, gl ? gl->Texture : 0, sampler);
}

void KGlDevice::UnbindTextures()
{
    for (int32_t unit = 0; unit < kMaxUnits; ++unit)
        if (Units[size_t(unit)].Texture)
            BindUnit(unit, GL_TEXTURE_2D, 0, KGpuSampler());
}

int32_t KGlDevice::GetTextureUnitCount() const { return std::min(Caps.MaxTextureUnits, kMaxUnits); }

// The public bind calls end here. Units mirrors what GL has bound, so repeating a binding costs no
// GL call; a unit out of range is ignored.
void KGlDevice::BindUnit(int32_t unit, GLenum target, GLuint texture, const KGpuSampler& sampler)
{
    if (unit < 0 || unit >= GetTextureUnitCount())
        return;
    KUnitBinding& bound = Units[size_t(unit)];
    // An empty unit takes sampler 0, so unbinding never creates a sampler object.
    const GLuint samplerName = texture ? SamplerFor(sampler) : 0;
    if (bound.Texture != texture || bound.Target != target) {
        ActivateUnit(unit);
        // A unit holds one texture per target; the one left behind would be
        // invisible to the cache, so it goes.
        if (bound.Target != target && bound.Texture)
            glBindTexture(bound.Target, 0);
        glBindTexture(target, texture);
        bound.Target = target;
        bound.Texture = texture;
    }
    // Compared apart from the texture, since the same texture may return with another sampler.
    // glBindSampler takes the unit as an argument, so the active unit doesn't matter.
    if (bound.Sampler != samplerName) {
        glBindSampler(GLuint(unit), samplerName);
        bound.Sampler = samplerName;
    }
}

void KGlDevice::ActivateUnit(int32_t unit)
{
    if (unit == ActiveUnit)
        return;
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    ActiveUnit = unit;
}

// Needed after any glBindTexture that bypasses Units. Both targets are rewritten: the one the
// cache names gets its texture back, the other ends at 0, as BindUnit expects of a target it
// doesn't track.
void KGlDevice::RestoreActiveUnit()
{
    const KUnitBinding& bound = Units[size_t(ActiveUnit)];
    glBindTexture(GL_TEXTURE_2D, bound.Target == GL_TEXTURE_2D ? bound.Texture : 0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, bound.Target == GL_TEXTURE_CUBE_MAP ? bound.Texture : 0);
}

GLuint KGlDevice::SamplerFor(const KGpuSampler& sampler)
{
    const uint32_t key = SamplerKey(sampler);
    auto found = Samplers.find(key);
    if (found != Samplers.end())
        return found->second;
    GLuint name = 0;
    glGenSamplers(1, &name);
    glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, GLint(MinFilterOf(sampler)));
    glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, sampler.Filter == KGpuFilter::Linear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(name, GL_TEXTURE_WRAP_S, GLint(WrapOf(sampler.WrapU)));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_T, GLint(WrapOf(sampler.WrapV)));
    // The R wrap is no part of SamplerKey, so it has to be the same for every sampler.
    glSamplerParameteri(name, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    Samplers[key] = name;
    return name;
}

// GL resets units that hold a deleted sampler to 0, so the cached names must go as well; a reused
// name would otherwise look bound already.
void KGlDevice::DeleteSamplers()
{
    for (auto& [key, name] : Samplers)
        glDeleteSamplers(1, &name);
    Samplers.clear();
    Units.fill(KUnitBinding());
}

void KGlDevice::ForgetTexture(GLenum target, GLuint name)
{
    // GL unbinds a deleted texture from every unit of the current context.
    for (KUnitBinding& bound : Units)
        if (bound.Texture == name && bound.Target == target)
            bound.Texture = 0;
}
