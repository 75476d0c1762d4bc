#pragma once
// The null backend of KGpuDevice: everything the renderer asks of a GPU but
// the drawing, so that the engine runs where there is no driver (tests of
// logic rather than pictures) and its own CPU cost can be measured alone.
//
// It keeps the books a driver would: every resource it makes is listed live
// with its size, format and bytes until it dies; draws, clears, binds, state
// changes and uniform writes are counted; the last few draws are kept with
// the program, target and states they drew with, and every program keeps the
// last value written to each of its uniforms. Sources are split as the GL
// backend's are: KNullGpuDevice.cpp (frame, targets, checks),
// KNullGpuDraw.cpp (textures, buffers, streams, draws, states) and
// KNullGpuPrograms.cpp (programs and uniforms).
//
// What the GL backend would reject is reported rather than drawn: a draw with
// no program, or one reading past its buffers; a texture unit or target slot
// past the device's count; a resource used after it was released; a uniform
// set with no program, at a location the program has not, or with a size
// its declaration does not have. Each such call counts as a misuse and leaves
// its message (GetMisuseCount, GetLastMisuse); it changes nothing else, as GL
// would change nothing. Draws GL drops are dropped here too and not counted.
//
// What it cannot know: GLSL is not compiled. A program is made of any two
// texts with a main; its uniforms are the ones the texts declare (structs
// and arrays expanded), all of them active, where a GL linker would drop the
// unused. Read-backs give zero bytes: nothing was drawn.
#include "platform/KGpuDevice.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class KNullGpuDevice;

// Lets a resource tell the device it died, whichever of the two goes first.
struct KNullGpuLink {
    KNullGpuDevice* Device = nullptr;
};
using KNullLink = std::shared_ptr<KNullGpuLink>;

enum class KNullResourceKind : int32_t { Texture, Target, DepthBuffer, Buffer, Program, ReadBuffer, Count };

// What lives now, by kind, and what was ever made.
struct KNullResourceBooks {
    std::array<int32_t, size_t(KNullResourceKind::Count)> Live{};
    std::array<size_t, size_t(KNullResourceKind::Count)> LiveBytes{};
    uint64_t Created = 0;
    uint64_t Destroyed = 0;
};

// A draw that reached the (absent) GPU, as it was asked.
struct KNullDrawRecord {
    KGpuPrimitive Primitive = KGpuPrimitive::TriangleList;
    bool Indexed = false;
    int32_t First = 0;
    int32_t Count = 0;
    const KGpuProgram* Program = nullptr;
    const KGpuTarget* Target = nullptr; // slot 0
    int32_t TexturesBound = 0;          // units with something bound
    int32_t States[10] = {};            // by KGpuRenderState
};

// Every kind of call the device counts.
struct KNullCallCounts {
    uint64_t Draws = 0;
    uint64_t DroppedDraws = 0;
    uint64_t Clears = 0;
    uint64_t TargetBinds = 0;
    uint64_t TextureBinds = 0;
    uint64_t ProgramChanges = 0;
    uint64_t StateChanges = 0;
    uint64_t UniformWrites = 0;
    uint64_t BufferUpdates = 0;
    uint64_t StreamChanges = 0;
    uint64_t ReadBacks = 0;
};

// Each resource's entry in the device's books, for as long as the resource
// lives; Key is the resource as callers pass it back to the device.
class KNullTicket {
public:
    KNullTicket(const KNullLink& link, KNullResourceKind kind, size_t bytes, const void* key);
    ~KNullTicket();
    KNullTicket(const KNullTicket&) = delete;
    KNullTicket& operator=(const KNullTicket&) = delete;
    KNullResourceKind Kind;
    size_t Bytes;
    const void* Key;

private:
    KNullLink Link;
};

class KNullDepthBuffer : public KGpuDepthBuffer {
public:
    KNullDepthBuffer(const KNullLink& link, int32_t width, int32_t height);
    KNullTicket Ticket;
};

class KNullTarget : public KGpuTarget {
public:
    KNullTarget(const KNullLink& link, int32_t width, int32_t height, KGpuFormat format, bool mipmaps, bool ownDepth);
    KGpuDepthBuffer* GetDepth() override { return Depth.get(); }
    KNullTicket Ticket;
    std::unique_ptr<KNullDepthBuffer> Depth;
};

class KNullTexture : public KGpuTexture {
public:
    KNullTexture(const KNullLink& link, size_t bytes) : Ticket(link, KNullResourceKind::Texture, bytes, this) {}
    KNullTicket Ticket;
};

class KNullBuffer : public KGpuBuffer {
public:
    KNullBuffer(const KNullLink& link, KGpuBufferKind kind, size_t size, bool dynamic);
    KNullTicket Ticket;
    // The largest index in [first, first + count). The range last asked is
    // remembered, as GL's backend does: draws of one mesh repeat it, and a
    // scan per draw would make this device's checks the frame's largest cost.
    uint16_t MaxIndex(size_t first, size_t count);
    void Changed() { MemoValid = false; }
    // Index buffers keep their indices, for the same range checks GL's backend makes.
    std::vector<uint16_t> Indices;

private:
    size_t MemoFirst = 0, MemoCount = 0;
    uint16_t MemoMax = 0;
    bool MemoValid = false;
};

class KNullReadBuffer : public KGpuReadBuffer {
public:
    explicit KNullReadBuffer(const KNullLink& link) : Ticket(link, KNullResourceKind::ReadBuffer, 0, this) {}
    KNullTicket Ticket;
};

// A uniform as the program's texts declare it; Values hold the last write.
struct KNullUniform {
    std::string Name;
    std::string Type;
    int32_t Floats = 0;   // 1..4 for float and vecN, 16 for mat4, 0 otherwise
    bool TakesInt = false; // int, bool and the samplers
    bool Written = false;
    float Values[16] = {};
    int32_t Int = 0;
};

class KNullProgram : public KGpuProgram {
public:
    explicit KNullProgram(const KNullLink& link) : Ticket(link, KNullResourceKind::Program, 0, this) {}
    KNullTicket Ticket;
    // Locations are indexes into this list.
    std::vector<KNullUniform> Uniforms;
};

class KNullGpuDevice : public KGpuDevice {
public:
    static constexpr int32_t kRecordedDraws = 16;

    KNullGpuDevice();
    ~KNullGpuDevice() override;

    // Context, targets and frame (KNullGpuDevice.cpp).
    bool Create(KPlatformWindow& window, int32_t width, int32_t height, bool vsync) override;
    bool Reset(int32_t width, int32_t height, bool vsync) override;
    const KGpuCaps& GetCaps() const override { return Caps; }
    void SetDefaultStates() override;
    KGpuTarget* GetBackBuffer() override { return BackBuffer.get(); }
    KGpuDepthBuffer* GetBackBufferDepth() override { return BackBuffer ? BackBuffer->GetDepth() : nullptr; }
    std::unique_ptr<KGpuTarget> CreateTarget(int32_t width, int32_t height, KGpuFormat format, bool mipmaps,
                                             bool ownDepth) override;
    std::unique_ptr<KGpuDepthBuffer> CreateDepthBuffer(int32_t width, int32_t height) override;
    std::unique_ptr<KGpuReadBuffer> CreateReadBuffer() override;
    void BindTarget(int32_t slot, KGpuTarget* target) override;
    void BindDepth(KGpuDepthBuffer* depth) override;
    void Clear(bool colour, const float rgba[4], bool depth, float z, bool stencil, int32_t s) override;
    void InvalidateMipmaps(KGpuTarget& target) override;
    bool ReadBack(KGpuTarget& target, KGpuReadBuffer* staging, void* destination, size_t byteCount) override;
    void SwapBuffers() override;
    void IssueFence() override {}
    bool WaitFence() override { return !ForcedLost; }
    void BeginTimer(int32_t id) override;
    void EndTimer() override { TimerOpen = false; }
    bool ReadTimer(int32_t id, double& milliseconds) override;
    KGpuState TestState() override;
    void ForceLostForTesting(bool lost) override;
    uint64_t GetSwapCount() const override { return SwapCount; }

    // Textures, buffers, streams, draws, states (KNullGpuDraw.cpp).
    std::unique_ptr<KGpuTexture> CreateTexture(KGpuTextureFormat format, int32_t width, int32_t height, bool cube,
                                               const KGpuTextureLevel* levels, int32_t levelCount,
                                               bool generateMipmaps) override;
    void BindTexture(int32_t unit, KGpuTexture* texture, const KGpuSampler& sampler) override;
    void BindTargetTexture(int32_t unit, KGpuTarget* target, const KGpuSampler& sampler) override;
    void UnbindTextures() override;
    int32_t GetTextureUnitCount() const override { return kMaxUnits; }
    std::unique_ptr<KGpuBuffer> CreateBuffer(KGpuBufferKind kind, size_t size, bool dynamic,
                                             const void* data) override;
    void UpdateBuffer(KGpuBuffer& buffer, size_t offset, const void* data, size_t size, bool discard) override;
    void SetVertexStreams(const KGpuVertexStream* streams, int32_t count) override;
    void SetIndexBuffer(KGpuBuffer* indices) override;
    void DrawIndexed(KGpuPrimitive primitive, int32_t firstIndex, int32_t indexCount) override;
    void Draw(KGpuPrimitive primitive, int32_t firstVertex, int32_t vertexCount) override;
    void SetRenderState(KGpuRenderState state, int32_t value) override;
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ) override;
    uint64_t GetDrawCount() const override { return Counts.Draws; }

    // Programs and uniforms (KNullGpuPrograms.cpp).
    std::unique_ptr<KGpuProgram> CreateProgram(const std::string& vertex, const std::string& fragment,
                                               std::string& log) override;
    int32_t GetUniformLocation(KGpuProgram& program, const char* name) override;
    void UseProgram(KGpuProgram* program) override;
    void SetUniformInt(int32_t location, int32_t value) override;
    void SetUniformFloats(int32_t location, const float* values, int32_t count) override;
    void SetUniformMatrix(int32_t location, const float* values16) override;

    // ---- What tests inspect ----
    const KNullResourceBooks& GetBooks() const { return Books; }
    const KNullCallCounts& GetCounts() const { return Counts; }
    uint64_t GetMisuseCount() const { return MisuseCount; }
    const std::string& GetLastMisuse() const { return LastMisuse; }
    // The draws recorded, oldest first (at most kRecordedDraws).
    std::vector<KNullDrawRecord> GetRecentDraws() const;
    int32_t GetRenderState(KGpuRenderState state) const { return States[size_t(state)]; }
    const KGpuProgram* GetCurrentProgram() const { return CurrentProgram; }
    const KGpuTarget* GetBoundTarget(int32_t slot) const;
    // What a unit holds: a texture, a target's colour, or null.
    const void* GetBoundTexture(int32_t unit) const;
    // The uniform of that name in the program, or null.
    static const KNullUniform* FindUniform(const KGpuProgram& program, const char* name);
    void GetViewport(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;

    // Kept by the resources' tickets.
    void Track(const KNullTicket& ticket, bool live);

private:
    static constexpr int32_t kMaxSlots = 8;
    static constexpr int32_t kMaxUnits = 16;
    static constexpr int32_t kMaxStreams = 16;

    void Misuse(const char* message);
    // False (and a misuse) when the device does not hold that resource alive.
    bool Alive(const void* resource, const char* what);
    void ReadCaps();
    void Record(KGpuPrimitive primitive, bool indexed, int32_t first, int32_t count);
    bool DrawableWithProgram(const char* call);
    void Forget(const void* resource);
    bool SetStreamsFrom(const KGpuVertexStream* streams, int32_t count);
    KNullUniform* UniformAt(int32_t location, const char* setter);

    KNullLink Link;
    KGpuCaps Caps;
    std::unique_ptr<KNullTarget> BackBuffer;
    std::unordered_set<const void*> LiveResources;
    KNullResourceBooks Books;
    KNullCallCounts Counts;
    uint64_t MisuseCount = 0;
    std::string LastMisuse;
    std::array<KNullDrawRecord, kRecordedDraws> RecentDraws{};
    uint64_t Recorded = 0;

    bool Created = false;
    bool ForcedLost = false;
    bool NeedsReset = false;
    uint64_t SwapCount = 0;
    std::vector<bool> Timed;
    bool TimerOpen = false;

    KGpuTarget* Bound[kMaxSlots] = {};
    KGpuDepthBuffer* BoundDepthBuffer = nullptr;
    std::array<const void*, kMaxUnits> Units{};
    KNullProgram* CurrentProgram = nullptr;
    int32_t States[10] = {};
    int32_t ViewportX = 0, ViewportY = 0, ViewportWidth = 1, ViewportHeight = 1;

    std::array<KGpuVertexStream, kMaxStreams> Streams{};
    int32_t StreamCount = 0;
    size_t StreamVertexCount = 0;
    KNullBuffer* IndexBuffer = nullptr;
};
