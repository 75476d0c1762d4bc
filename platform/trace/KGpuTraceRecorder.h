#pragma once
// A device that stands between a program and its real device, passes every
// call on, and takes one frame of them as a KGpuTrace (KGpuTrace.h).
//
// It watches the whole run, not only the frame: a frame draws with textures
// and programs made at start-up and with state set long before it (a depth
// buffer bound once, a uniform a material sets once). So it copies every
// resource's data as it is made, mirrors every buffer's contents, and keeps
// the last value of every piece of state; Arm turns that state into the
// trace's prologue and records the calls that follow until the frame's
// fence has been waited for.
//
// Resources are handed out as the real device made them, so the program
// sees no difference; the recorder knows them by address. An address that a
// new resource takes over names the new one from then on, which is all a
// later call can mean by it.
//
// Watching costs a copy and a map update per call: a program is timed
// without it, and recorded in a run of its own.
#include "platform/trace/KGpuTrace.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

class KGpuTraceRecorder : public KGpuDevice {
public:
    explicit KGpuTraceRecorder(std::unique_ptr<KGpuDevice> device) : Device(std::move(device)) {}
    ~KGpuTraceRecorder() override;

    // Records from the next call; the frame ends when the fence after its
    // present has been waited for, and GetTrace then has it.
    void Arm();
    bool HasTrace() const { return Done; }
    const KGpuTrace& GetTrace() const { return Trace; }

    bool Create(KPlatformWindow& window, int32_t width, int32_t height, bool vsync) override;
    bool Reset(int32_t width, int32_t height, bool vsync) override;
    const KGpuCaps& GetCaps() const override { return Device->GetCaps(); }
    void SetDefaultStates() override;
    KGpuTarget* GetBackBuffer() override { return Device->GetBackBuffer(); }
    KGpuDepthBuffer* GetBackBufferDepth() override { return Device->GetBackBufferDepth(); }
    std::unique_ptr<KGpuTarget> CreateTarget(int32_t width, int32_t height, KGpuFormat format, bool mipmaps,
                                             bool ownDepth) override;
    std::unique_ptr<KGpuDepthBuffer> CreateDepthBuffer(int32_t width, int32_t height) override;
    std::unique_ptr<KGpuReadBuffer> CreateReadBuffer() override { return Device->CreateReadBuffer(); }
    void BindTarget(int32_t slot, KGpuTarget* target) override;
    void BindDepth(KGpuDepthBuffer* depth) override;
    void Clear(bool colour, const float rgba[4], bool depth, float z, bool stencil, int32_t s) override;
    void InvalidateMipmaps(KGpuTarget& target) override;
    bool ReadBack(KGpuTarget& target, KGpuReadBuffer* staging, void* destination, size_t byteCount) override
    {
        return Device->ReadBack(target, staging, destination, byteCount);
    }
    void SwapBuffers() override;
    void IssueFence() override;
    bool WaitFence() override;
    KGpuState TestState() override { return Device->TestState(); }
    void BeginTimer(int32_t id) override { Device->BeginTimer(id); }
    void EndTimer() override { Device->EndTimer(); }
    bool ReadTimer(int32_t id, double& milliseconds) override { return Device->ReadTimer(id, milliseconds); }
    void ForceLostForTesting(bool lost) override { Device->ForceLostForTesting(lost); }
    uint64_t GetSwapCount() const override { return Device->GetSwapCount(); }

    std::unique_ptr<KGpuTexture> CreateTexture(KGpuTextureFormat format, int32_t width, int32_t height, bool cube,
                                               const KGpuTextureLevel* levels, int32_t levelCount,
                                               bool generateMipmaps) override;
    void BindTexture(int32_t unit, KGpuTexture* texture, const KGpuSampler& sampler) override;
    void BindTargetTexture(int32_t unit, KGpuTarget* target, const KGpuSampler& sampler) override;
    void UnbindTextures() override;
    int32_t GetTextureUnitCount() const override { return Device->GetTextureUnitCount(); }
    std::unique_ptr<KGpuProgram> CreateProgram(const std::string& vertex, const std::string& fragment,
                                               std::string& log) override;
    int32_t GetUniformLocation(KGpuProgram& program, const char* name) override;
    void UseProgram(KGpuProgram* program) override;
    void SetUniformInt(int32_t location, int32_t value) override;
    void SetUniformFloats(int32_t location, const float* values, int32_t count) override;
    void SetUniformMatrix(int32_t location, const float* values16) override;
    std::unique_ptr<KGpuBuffer> CreateBuffer(KGpuBufferKind kind, size_t size, bool dynamic,
                                             const void* data) override;
    void UpdateBuffer(KGpuBuffer& buffer, size_t offset, const void* data, size_t size, bool discard) override;
    void SetVertexStreams(const KGpuVertexStream* streams, int32_t count) override;
    void SetIndexBuffer(KGpuBuffer* indices) override;
    void DrawIndexed(KGpuPrimitive primitive, int32_t firstIndex, int32_t indexCount) override;
    void Draw(KGpuPrimitive primitive, int32_t firstVertex, int32_t vertexCount) override;
    void SetRenderState(KGpuRenderState state, int32_t value) override;
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ) override;
    uint64_t GetDrawCount() const override { return Device->GetDrawCount(); }

private:
    // The kinds of lasting state, in the order the prologue sets them.
    enum class StateKind : int32_t { Target, Depth, Viewport, RenderState, Uniform, Program, Texture, Streams, Index };
    using StateKey = std::pair<StateKind, int32_t>;

    // A call of the frame being recorded, and the state it leaves.
    void Record(const KGpuTraceCall& call);
    void Keep(StateKind kind, int32_t slot, const KGpuTraceCall& call) { State[{kind, slot}] = call; }
    void SetUniform(int32_t location, KGpuTraceCall call);
    void BuildPrologue();

    int32_t TargetIndex(const KGpuTarget* target) const;
    int32_t DepthIndex(const KGpuDepthBuffer* depth) const;
    static int32_t IndexOf(const std::unordered_map<const void*, int32_t>& indices, const void* resource);

    std::unique_ptr<KGpuDevice> Device;
    KGpuTrace Trace; // every resource so far; the calls once armed
    bool Recording = false;
    bool Presented = false; // the frame's present, its fence issued, waited for
    bool Fenced = false;
    bool Waited = false;
    bool Done = false;
    std::unordered_map<const void*, int32_t> Textures, Programs, Buffers, Targets, DepthBuffers;
    std::map<std::pair<int32_t, int32_t>, int32_t> UniformAt; // (program, location) -> uniform
    int32_t CurrentProgram = kGpuTraceNone;
    std::map<StateKey, KGpuTraceCall> State;
};

// For KSetGpuDeviceWrapper: puts a recorder round the device and keeps it in
// KGpuTraceRecorder's last-made slot, for the benchmark to arm.
std::unique_ptr<KGpuDevice> KWrapInTraceRecorder(std::unique_ptr<KGpuDevice> device);
KGpuTraceRecorder* KLastTraceRecorder();
