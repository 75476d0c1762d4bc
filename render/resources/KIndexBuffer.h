#pragma once
// KIndexBuffer: the 16-bit indices of one mesh. Binding goes through the
// renderer, which remembers the buffer last bound.
#include "platform/KGpuDevice.h"

#include <cstdint>
#include <memory>

class KRenderer;

class KIndexBuffer {
public:
    // Null without a device or indices.
    static std::unique_ptr<KIndexBuffer> Create(int32_t indexCount, const uint16_t* indices);
    ~KIndexBuffer();
    KIndexBuffer(const KIndexBuffer&) = delete;
    KIndexBuffer& operator=(const KIndexBuffer&) = delete;

    // Makes this the bound index buffer unless it is already.
    void Bind(KRenderer& renderer);
    int32_t GetIndexCount() const { return IndexCount; }
    KGpuBuffer* GetBuffer() const { return Buffer.get(); }

private:
    KIndexBuffer() = default;
    std::unique_ptr<KGpuBuffer> Buffer;
    int32_t IndexCount = 0;
};
