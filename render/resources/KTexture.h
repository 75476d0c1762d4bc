#pragma once
// KTexture: a texture found by name. Either it owns a GPU texture made from
// a file or from levels in memory, or it wraps a render target's colour,
// which belongs to the target ("not owned") and is only borrowed.
//
// Textures are shared through the registry (render/resources/KTextureRegistry.h),
// reference counted by name; nothing else creates them for drawing.
#include "content/KNameTable.h"
#include "platform/KGpuDevice.h"

#include <memory>

class KTexture {
public:
    explicit KTexture(KNameId name) : Name(name) {}
    KTexture(const KTexture&) = delete;
    KTexture& operator=(const KTexture&) = delete;

    // The extension (the last four characters, exactly ".dds" or ".bmp")
    // picks the reader; any other name, or a file that cannot be read, gives
    // a texture without a GPU texture, which binds as none.
    static std::unique_ptr<KTexture> Load(KNameId name, const char* file);

    // Replaces what the texture holds with a new GPU texture; false (and empty) when the device refuses it.
    bool CreateFromLevels(KGpuTextureFormat format, int32_t width, int32_t height, bool cube,
                          const KGpuTextureLevel* levels, int32_t levelCount, bool generateMipmaps);
    // Borrows a render target's colour; its own texture, if any, is freed.
    void WrapTarget(KGpuTarget* target);
    void Clear();

    // Binds it to a texture unit; an empty texture unbinds the unit.
    void Bind(KGpuDevice& device, int32_t unit, const KGpuSampler& sampler) const;

    KNameId GetName() const { return Name; }
    KGpuTexture* GetGpuTexture() const { return Texture.get(); }
    KGpuTarget* GetTarget() const { return Target; }
    bool IsNotOwned() const { return NotOwned; }
    bool IsCube() const { return Cube; }
    bool IsEmpty() const { return !Texture && !Target; }

private:
    KNameId Name;
    std::unique_ptr<KGpuTexture> Texture;
    KGpuTarget* Target = nullptr;
    bool NotOwned = false;
    bool Cube = false;
};
