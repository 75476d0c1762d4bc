#pragma once
// render/resources/: what lives on the device and can be drawn or sampled -
// stream sets and index buffers, render objects and meshes (with the
// procedural builders and tangent frames), textures and their registry,
// render targets, the screen quad. Each is a KDeviceResource: the renderer
// tells it when the device is lost and reset, and it rebuilds itself. File
// bytes come from render/formats/; drawing order comes from the passes at the
// root of render/.
//
// KRenderObject: the ordinary draw item, one stream set drawn with one index
// buffer under the material its creator gives it.
//
// Ownership: the object owns its stream set and index buffer (subclasses
// replace them when they rebuild); the material belongs to the creator.
// Primitive modes: 0 triangle list, 1 line list, 2 point list.
#include "render/KDeviceResource.h"
#include "render/KDrawItem.h"
#include "render/resources/KIndexBuffer.h"
#include "render/resources/KStreamSet.h"

#include <memory>

class KRenderObject : public KDrawItem, public KDeviceResource {
public:
    enum : int32_t { TriangleList = 0, LineList = 1, PointList = 2 };

    KRenderObject() = default;
    ~KRenderObject() override = default;
    KRenderObject(const KRenderObject&) = delete;
    KRenderObject& operator=(const KRenderObject&) = delete;

    KMaterial* GetMaterial() override { return Material; }
    // Binds the streams and indices (skipping what is bound) and draws them.
    // Triangle and line lists draw only with the object's own index buffer.
    void Draw(KRenderer& renderer, KRenderInstance* instance) override;

    // Static buffers survive a device loss; subclasses with dynamic ones override these.
    void OnDeviceLost() override {}
    void OnDeviceReset() override {}

    KMaterial* Material = nullptr;
    std::unique_ptr<KStreamSet> StreamSet;
    std::unique_ptr<KIndexBuffer> IndexBuffer;
    int32_t PrimitiveMode = TriangleList;
};
