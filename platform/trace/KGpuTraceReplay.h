#pragma once
// Draws a KGpuTrace (KGpuTrace.h) again, frame after frame, on a GL device
// of its own in a hidden window of the trace's size: the calls the traced
// program made, with nothing of that program left. What a frame costs here
// is the floor of the traced frame: the same pictures by the same shaders,
// paid for in device calls and GPU work alone.
#include "platform/trace/KGpuTrace.h"

#include <memory>
#include <vector>

class KPlatformWindow;

class KGpuTraceReplay {
public:
    explicit KGpuTraceReplay(const KGpuTrace& trace);
    ~KGpuTraceReplay();
    KGpuTraceReplay(const KGpuTraceReplay&) = delete;
    KGpuTraceReplay& operator=(const KGpuTraceReplay&) = delete;

    bool IsReady() const { return Ready; }
    // One frame: the trace's calls in order, its present and fence included.
    void DrawFrame();
    // One frame, and the back buffer as it presented it (ReadBack's layout).
    std::vector<uint8_t> DrawFrameReadingPicture();

private:
    bool MakeResources();
    void Execute(const KGpuTraceCall& call);
    KGpuTarget* Target(int32_t index) const;

    const KGpuTrace& Trace;
    bool Ready = false;
    std::vector<uint8_t>* PictureOut = nullptr; // while a frame reads its picture
    std::unique_ptr<KPlatformWindow> Window;
    std::unique_ptr<KGpuDevice> Device;
    // After the device, so that they go before it.
    std::vector<std::unique_ptr<KGpuTexture>> Textures;
    std::vector<std::unique_ptr<KGpuProgram>> Programs;
    std::vector<std::unique_ptr<KGpuBuffer>> Buffers;
    std::vector<std::unique_ptr<KGpuTarget>> Targets;
    std::vector<std::unique_ptr<KGpuDepthBuffer>> DepthBuffers;
    std::vector<int32_t> UniformLocations;
    std::vector<std::vector<KGpuVertexStream>> StreamSets;
};
