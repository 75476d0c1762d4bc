#pragma once
// The OpenGL backend of KGpuDevice, private to platform/. The class is split
// over four sources: KGlDevice.cpp (context, targets, clears, read-backs,
// present), KGlTextures.cpp, KGlPrograms.cpp and KGlDraw.cpp (buffers,
// vertex streams, draws, render states, viewport).
//
// The device caches what is bound (texture units, program, vertex streams,
// index buffer, states) so that a repeated bind costs nothing. GL names are
// reused as soon as an object is deleted, so every object that can sit in a
// cache tells the device when it dies, through a link that outlives neither
// side: when the device goes first the link is cleared and the object's GL
// names are already gone with the context.
#include "platform/KGpuDevice.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

class KGlDevice;

struct KGlDeviceLink {
    KGlDevice* Device = nullptr;
};
using KGlLink = std::shared_ptr<KGlDeviceLink>;

struct KGlFormat {
    GLenum Internal, Format, Type;
};
KGlFormat GlFormatOf(KGpuFormat format);

class KGlDepthBuffer : public KGpuDepthBuffer {
public:
    KGlDepthBuffer(const KGlLink& link, int32_t width, int32_t height, bool ofWindow);
    ~KGlDepthBuffer() override;
    // The window's own depth-stencil buffer needs nothing allocated.
    void Place(bool ofWindow);

    GLuint Name = 0;
    bool OfWindow = false;
    // A clear asked for and not yet done (see KGlDevice::Clear).
    bool DepthClearPending = false, StencilClearPending = false;
    float PendingZ = 1.0f;
    int32_t PendingStencil = 0;

private:
    void Release();
    KGlLink Link;
};

class KGlTarget : public KGpuTarget {
public:
    // The back buffer: the window itself, or a texture of its size, each with its own depth buffer.
    KGlTarget(const KGlLink& link, int32_t width, int32_t height, bool inWindow);
    KGlTarget(const KGlLink& link, int32_t width, int32_t height, KGpuFormat format, bool mipmaps, bool ownDepth);
    ~KGlTarget() override;
    KGpuDepthBuffer* GetDepth() override { return Depth.get(); }
    void PlaceBackBuffer(bool inWindow);

    GLuint Texture = 0;
    bool OfWindow = false;
    std::unique_ptr<KGlDepthBuffer> Depth;

private:
    void AllocateTexture();
    void ReleaseTexture();
    KGlLink Link;
};

class KGlTexture : public KGpuTexture {
public:
    explicit KGlTexture(const KGlLink& link) : Link(link) {}
    ~KGlTexture() override;
    GLuint Name = 0;
    GLenum Target = GL_TEXTURE_2D;

private:
    KGlLink Link;
};

class KGlProgram : public KGpuProgram {
public:
    explicit KGlProgram(const KGlLink& link) : Link(link) {}
    ~KGlProgram() override;
    GLuint Name = 0;
    GLint PixelOffsetLocation = -1;
    // The offset last uploaded, so that UseProgram only uploads a change.
    float PixelOffset[2] = {0.0f, 0.0f};
    bool PixelOffsetSet = false;

private:
    KGlLink Link;
};

class KGlBuffer : public KGpuBuffer {
public:
    explicit KGlBuffer(const KGlLink& link) : Link(link) {}
    ~KGlBuffer() override;
    // The largest index in [first, first + count), from the shadow copy an
    // index buffer keeps; the last range asked is remembered, as draws of one
    // mesh repeat it.
    uint16_t MaxIndex(size_t first, size_t count);
    void ShadowWrite(size_t offset, const void* data, size_t size, bool discard);
    const uint16_t* ShadowData() const { return Shadow.data(); }

    GLuint Name = 0;

private:
    std::vector<uint16_t> Shadow;
    size_t MemoFirst = 0, MemoCount = 0;
    uint16_t MemoMax = 0;
    bool MemoValid = false;
    KGlLink Link;
};

class KGlReadBuffer : public KGpuReadBuffer {
public:
    KGlReadBuffer() { glGenBuffers(1, &Name); }
    ~KGlReadBuffer() override { glDeleteBuffers(1, &Name); }
    GLuint Name = 0;
    size_t Size = 0;
};

class KGlDevice : public KGpuDevice {
public:
    KGlDevice();
    ~KGlDevice() override;

    // Context, targets and frame (KGlDevice.cpp).
    bool Create(KPlatformWindow& window, int32_t width, int32_t height, bool vsync) override;
    bool Reset(int32_t width, int32_t height, bool vsync) override;
    const KGpuCaps& GetCaps() const override { return Caps; }
    void SetDefaultStates() override;
    KGpuTarget* GetBackBuffer() override { return BackBuffer.get(); }
    KGpuDepthBuffer* GetBackBufferDepth() override { return BackBuffer ? BackBuffer->GetDepth() : nullptr; }
    std::unique_ptr<KGpuTarget> CreateTarget(int32_t width, int32_t height, KGpuFormat format, bool mipmaps,
                                             bool ownDepth) override;
    std::unique_ptr<KGpuDepthBuffer> CreateDepthBuffer(int32_t width, int32_t height) override;
    std::unique_ptr<KGpuReadBuffer> CreateReadBuffer() override { return std::make_unique<KGlReadBuffer>(); }
    void BindTarget(int32_t slot, KGpuTarget* target) override;
    void BindDepth(KGpuDepthBuffer* depth) override;
    void Clear(bool colour, const float rgba[4], bool depth, float z, bool stencil, int32_t s) override;
    void InvalidateMipmaps(KGpuTarget& target) override;
    bool ReadBack(KGpuTarget& target, KGpuReadBuffer* staging, void* destination, size_t byteCount) override;
    void SwapBuffers() override;
    void IssueFence() override;
    bool WaitFence() override;
    void BeginTimer(int32_t id) override;
    void EndTimer() override;
    bool ReadTimer(int32_t id, double& milliseconds) override;
    KGpuState TestState() override;
    void ForceLostForTesting(bool lost) override;
    uint64_t GetSwapCount() const override { return SwapCount; }

    // Textures (KGlTextures.cpp).
    std::unique_ptr<KGpuTexture> CreateTexture(KGpuTextureFormat format, int32_t width, int32_t height, bool cube,
                                               const KGpuTextureLevel* levels, int32_t levelCount,
                                               bool generateMipmaps) override;
    void BindTexture(int32_t unit, KGpuTexture* texture, const KGpuSampler& sampler) override;
    void BindTargetTexture(int32_t unit, KGpuTarget* target, const KGpuSampler& sampler) override;
    void UnbindTextures() override;
    int32_t GetTextureUnitCount() const override;

    // Programs and uniforms (KGlPrograms.cpp).
    std::unique_ptr<KGpuProgram> CreateProgram(const std::string& vertex, const std::string& fragment,
                                               std::string& log) override;
    int32_t GetUniformLocation(KGpuProgram& program, const char* name) override;
    void UseProgram(KGpuProgram* program) override;
    void SetUniformInt(int32_t location, int32_t value) override;
    void SetUniformFloats(int32_t location, const float* values, int32_t count) override;
    void SetUniformMatrix(int32_t location, const float* values16) override;

    // Buffers, streams, draws, states (KGlDraw.cpp).
    std::unique_ptr<KGpuBuffer> CreateBuffer(KGpuBufferKind kind, size_t size, bool dynamic,
                                             const void* data) override;
    void UpdateBuffer(KGpuBuffer& buffer, size_t offset, const void* data, size_t size, bool discard) override;
    void SetVertexStreams(const KGpuVertexStream* streams, int32_t count) override;
    void SetIndexBuffer(KGpuBuffer* indices) override;
    void DrawIndexed(KGpuPrimitive primitive, int32_t firstIndex, int32_t indexCount) override;
    void Draw(KGpuPrimitive primitive, int32_t firstVertex, int32_t vertexCount) override;
    void SetRenderState(KGpuRenderState state, int32_t value) override;
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ) override;
    uint64_t GetDrawCount() const override { return DrawCount; }

    // Called by dying objects so that no cache keeps a name GL may hand out again.
    void ForgetTexture(GLenum target, GLuint name);
    void ForgetProgram(const KGlProgram* program);
    void ForgetBuffer(const KGlBuffer* buffer);
    void ForgetDepth(const KGlDepthBuffer* depth);

private:
    static constexpr int kMaxSlots = 8;
    static constexpr int kMaxUnits = 16;
    static constexpr int kMaxStreams = 16;

    // KGlDevice.cpp
    bool CanDrawInWindow(int32_t width, int32_t height) const;
    void FollowWindowSize();
    void BindDrawFramebuffer(bool window);
    void RestoreDrawFramebuffer();
    void AttachToFramebuffer(GLenum attachment, GLuint texture);
    bool ReadWindow(KGlTarget& gl, const KGlFormat& format, uint8_t* destination, size_t count);
    void BlitBackBufferToWindow();
    // The depth-stencil buffer draws now test against: the window's own, or
    // the one attached to the target framebuffer.
    KGlDepthBuffer* DrawDepth() const;
    // Lifts the write masks and the scissor, which Direct3D clears ignore, for one clear.
    void ClearAttachments(bool colour, const float rgba[4], bool depth, float z, bool stencil, int32_t s);
    // Before a draw that tests depth: does the clear still pending on its buffer.
    void DoPendingDepthClear();
    void ReadCaps();
    void DestroyContext();

    // KGlTextures.cpp
    struct KUnitBinding {
        GLenum Target = GL_TEXTURE_2D;
        GLuint Texture = 0;
        GLuint Sampler = 0;
    };
    void BindUnit(int32_t unit, GLenum target, GLuint texture, const KGpuSampler& sampler);
    void ActivateUnit(int32_t unit);
    // Creation binds textures to the active unit; this puts back what the cache says is there.
    void RestoreActiveUnit();
    GLuint SamplerFor(const KGpuSampler& sampler);
    void DeleteSamplers();

    // KGlPrograms.cpp
    void UploadPixelOffset(KGlProgram& program);

    // KGlDraw.cpp
    struct KStateShadow {
        bool Blend = false;
        GLenum Src = GL_SRC_ALPHA, Dest = GL_ONE_MINUS_SRC_ALPHA;
        bool DepthTest = true, DepthWrite = true;
        int32_t ColourMask = 15;
        bool Scissor = false;
        GLenum CullMode = 0; // 0 none, else the face culled
    };
    void MakeVertexArray();
    bool StreamsEqual(const KGpuVertexStream* streams, int32_t count) const;
    bool StreamUsable(const KGpuVertexStream& stream) const;
    void ApplyViewport();
    void FullViewport(int32_t width, int32_t height);
    void SetCull(int32_t value);
    void SetBlendState(KGpuRenderState state, int32_t value);
    void SetDepthState(KGpuRenderState state, int32_t value);
    int32_t TargetHeight() const;

    SDL_Window* Window = nullptr;
    SDL_GLContext Context = nullptr;
    KGlLink Link;
    KGpuCaps Caps;
    std::unique_ptr<KGlTarget> BackBuffer;
    KGlTarget* Bound[kMaxSlots] = {};
    GLuint DrawFramebuffer = 0;
    KGlDepthBuffer* FramebufferDepth = nullptr;
    GLuint ReadFramebuffer = 0;
    bool DrawingToWindow = false;
    // SDL's offscreen driver shows nothing, and its window surface does not
    // read back what was drawn into it: there the back buffer is always a
    // texture target and the present copies nothing.
    bool Headless = false;
    bool ClipControlSet = false;
    GLsync Fence = nullptr;
    // Time-elapsed queries by timer id; Timed marks those begun at least once.
    std::vector<GLuint> TimerQueries;
    std::vector<bool> Timed;
    bool TimerOpen = false;
    bool ForcedLost = false;
    bool NeedsReset = false;
    uint64_t SwapCount = 0;

    // Texture units.
    std::array<KUnitBinding, kMaxUnits> Units{};
    int32_t ActiveUnit = 0;
    std::map<uint32_t, GLuint> Samplers;

    // Program and viewport.
    KGlProgram* CurrentProgram = nullptr;
    int32_t ViewportX = 0, ViewportY = 0, ViewportWidth = 1, ViewportHeight = 1;
    float ViewportMinZ = 0.0f, ViewportMaxZ = 1.0f;

    // Vertex input: one vertex array, the streams last specified and the index buffer.
    GLuint VertexArray = 0;
    std::array<KGpuVertexStream, kMaxStreams> Streams{};
    int32_t StreamCount = 0;
    bool StreamsValid = false;
    uint32_t EnabledAttribs = 0;
    size_t StreamVertexCount = 0;
    KGlBuffer* IndexBuffer = nullptr;
    KStateShadow State;
    uint64_t DrawCount = 0;
};
