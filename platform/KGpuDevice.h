#pragma once
// The GPU device: what the renderer needs from the graphics API, and nothing
// of the engine.
//
// The backend is OpenGL 3.3 core through SDL. Rules every backend keeps:
// - One picture convention: clip-space y points up, depth runs 0..1, and
//   triangles keep the winding they have on screen. Texture targets hold the
//   picture's top row first (upper-left clip origin), so they sample as
//   Direct3D's did; the window is drawn with the lower-left origin so that it
//   shows the same picture upright. Read-backs always come top row first.
// - The back buffer is the window itself when their sizes agree. Otherwise
//   (a fullscreen mode other than the desktop's) it is an offscreen target
//   that the present scales onto the window: a copy llvmpipe pays ~5 ms for
//   at 1280 x 720, which the direct path never pays. Under SDL's offscreen
//   driver the back buffer is always a texture target (its window surface
//   reads back garbage) and nothing is copied, as nothing is shown.
// - Texture targets without a depth buffer of their own share one
//   depth-stencil buffer that the renderer supplies; the window draws with its own.
// - Clears ignore write masks and the scissor.
// - The frame fence is a sync object issued after each present; waiting for
//   it keeps the CPU at most one frame ahead.
// - GL never loses its device. ForceLostForTesting stands in for a real loss:
//   while forced, waits and state tests report "lost"; after it is lifted the
//   device answers "not reset" until Reset succeeds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class KPlatformWindow;

enum class KGpuFormat : int32_t {
    Rgba8,   // read back as B, G, R, A bytes
    Rgba16F, // half floats R, G, B, A
    Rgba32F, // floats R, G, B, A
    R16F,    // one half float
};

enum class KGpuState { Ok, Lost, NotReset };

// What the API reports; zero where it has nothing to say.
struct KGpuCaps {
    int32_t MaxTextureSize = 0;
    int32_t Max3DTextureSize = 0;
    float MaxAnisotropy = 0.0f;
    int32_t MaxTextureUnits = 0;       // fragment stage
    int32_t MaxVertexTextureUnits = 0;
    int32_t MaxVertexAttribs = 0;
    int32_t MaxVertexAttribStride = 0;
    uint32_t MaxElementIndex = 0;
    int32_t MaxClipDistances = 0;
    float MaxPointSize = 0.0f;
    int32_t MaxDrawBuffers = 0;
    int32_t MaxVertexUniformVectors = 0;
    int32_t MaxFragmentUniformVectors = 0;
    int32_t ShadingLanguageMajor = 0;
    int32_t ShadingLanguageMinor = 0;
    bool ProgrammableVertices = false; // vertices are transformed on the GPU
    bool GeneratesMipmaps = false;
    std::string Renderer;
    std::string Version;
};

class KGpuDepthBuffer {
public:
    virtual ~KGpuDepthBuffer() = default;
    int32_t Width = 0;
    int32_t Height = 0;
};

class KGpuTarget {
public:
    virtual ~KGpuTarget() = default;
    int32_t Width = 0;
    int32_t Height = 0;
    KGpuFormat Format = KGpuFormat::Rgba8;
    bool Mipmaps = false;
    // The target's own depth-stencil buffer, or null.
    virtual KGpuDepthBuffer* GetDepth() = 0;
    size_t ByteSize() const;
};

// System-memory staging for read-backs, kept by the renderer per name.
class KGpuReadBuffer {
public:
    virtual ~KGpuReadBuffer() = default;
};

class KGpuDevice {
public:
    virtual ~KGpuDevice() = default;

    // Makes a context for the window with a back buffer of the given size.
    virtual bool Create(KPlatformWindow& window, int32_t width, int32_t height, bool vsync) = 0;
    // A new back buffer size and swap interval; the old back buffer's pixels are gone.
    virtual bool Reset(int32_t width, int32_t height, bool vsync) = 0;
    virtual const KGpuCaps& GetCaps() const = 0;

    // Less-or-equal depth test, culling of clockwise triangles, depth on,
    // blending off with source-alpha / inverse-source-alpha.
    virtual void SetDefaultStates() = 0;

    virtual KGpuTarget* GetBackBuffer() = 0;
    // The back buffer's own depth-stencil buffer, the fallback when the shared one cannot be made.
    virtual KGpuDepthBuffer* GetBackBufferDepth() = 0;
    virtual std::unique_ptr<KGpuTarget> CreateTarget(int32_t width, int32_t height, KGpuFormat format, bool mipmaps,
                                                     bool ownDepth) = 0;
    virtual std::unique_ptr<KGpuDepthBuffer> CreateDepthBuffer(int32_t width, int32_t height) = 0;
    virtual std::unique_ptr<KGpuReadBuffer> CreateReadBuffer() = 0;

    // Null detaches the slot. Binding slot 0 sets the viewport to the whole target.
    virtual void BindTarget(int32_t slot, KGpuTarget* target) = 0;
    virtual void BindDepth(KGpuDepthBuffer* depth) = 0;
    virtual void Clear(bool colour, const float rgba[4], bool depth, float z, bool stencil, int32_t s) = 0;
    virtual void GenerateMipmaps(KGpuTarget& target) = 0;

    // Copies the first byteCount bytes of the target's pixels (rows top-down,
    // unpadded) to destination, through staging when given.
    virtual bool ReadBack(KGpuTarget& target, KGpuReadBuffer* staging, void* destination, size_t byteCount) = 0;

    virtual void SwapBuffers() = 0;
    virtual void IssueFence() = 0;
    // Blocks until the fence issued last has passed; false when the device is lost.
    virtual bool WaitFence() = 0;
    virtual KGpuState TestState() = 0;

    virtual void ForceLostForTesting(bool lost) = 0;
    virtual uint64_t GetSwapCount() const = 0;
};

std::unique_ptr<KGpuDevice> KCreateGlDevice();
