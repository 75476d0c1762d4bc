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
//   it keeps the CPU at most one frame ahead (the renderer decides which
//   present's fence it waits for).
// - GL never loses its device. ForceLostForTesting stands in for a real loss:
//   while forced, waits and state tests report "lost"; after it is lifted the
//   device answers "not reset" until Reset succeeds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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
    bool RasterisesOnCpu = false;      // a software renderer: its "GPU" is our own cores
    std::string Renderer;
    std::string Version;
};

// Whether a renderer name (GL_RENDERER) is one of the known software
// rasterisers, which draw on the CPU cores the program itself runs on.
bool KIsCpuRasteriser(std::string_view renderer);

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
    // Level 0 was drawn into since the chain was last built.
    bool MipmapsStale = false;
    // The target's own depth-stencil buffer, or null.
    virtual KGpuDepthBuffer* GetDepth() = 0;
    size_t ByteSize() const;
};

// System-memory staging for read-backs, kept by the renderer per name.
class KGpuReadBuffer {
public:
    virtual ~KGpuReadBuffer() = default;
};


// ---- Drawing: textures, programs, buffers, states ----

enum class KGpuTextureFormat : int32_t {
    Bgra8,   // bytes B, G, R, A (A8R8G8B8 in memory)
    Bgrx8,   // bytes B, G, R, X: alpha reads as 1 (X8R8G8B8)
    Dxt1,    // the variant with one-bit alpha
    Dxt3,
    Dxt5,
    Rgba16F,
    Rgba32F,
    R16F,
};

enum class KGpuFilter : int32_t { Point, Linear };
enum class KGpuMipFilter : int32_t { None, Point, Linear };
enum class KGpuWrap : int32_t { Wrap, Clamp, Mirror };

// How a texture unit samples. The default is what an undeclared sampler does:
// point filtering, no mipmaps, wrap.
struct KGpuSampler {
    KGpuFilter Filter = KGpuFilter::Point;
    KGpuMipFilter Mip = KGpuMipFilter::None;
    KGpuWrap WrapU = KGpuWrap::Wrap;
    KGpuWrap WrapV = KGpuWrap::Wrap;
};

class KGpuTexture {
public:
    virtual ~KGpuTexture() = default;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Levels = 1;
    bool Cube = false;
    KGpuTextureFormat Format = KGpuTextureFormat::Bgra8;
};

// One mip level of one face, rows top-down (compressed: whole blocks).
struct KGpuTextureLevel {
    const void* Data = nullptr;
    size_t Size = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// What every backend accepts of CreateTexture's arguments, so that code run on
// the null device takes the paths it takes on GL.
// Bytes of one level: pixels, or 4 x 4 blocks of a compressed format; 0 for a
// format no backend knows.
size_t KGpuLevelBytes(KGpuTextureFormat format, int32_t width, int32_t height);
inline int32_t KGpuLevelSide(int32_t side, int32_t level) { return side >> level > 1 ? side >> level : 1; }
// Levels from the given size down to 1 x 1.
int32_t KGpuFullChainLength(int32_t width, int32_t height);
// A known format, sides 1 to maxSide (equal for a cube), 1 to a full chain of
// levels, and every level of every face with data covering its size (a level
// width or height of 0 means "the size this level has").
bool KGpuTextureArgumentsUsable(KGpuTextureFormat format, int32_t width, int32_t height, bool cube,
                                const KGpuTextureLevel* levels, int32_t levelCount, int32_t maxSide);

class KGpuProgram {
public:
    virtual ~KGpuProgram() = default;
};

enum class KGpuBufferKind : int32_t { Vertex, Index };

class KGpuBuffer {
public:
    virtual ~KGpuBuffer() = default;
    KGpuBufferKind Kind = KGpuBufferKind::Vertex;
    size_t Size = 0;
    bool Dynamic = false;
};

enum class KGpuAttribType : int32_t { Float, UByte4Norm };

// One vertex attribute, fed from its own tightly packed buffer.
struct KGpuVertexStream {
    KGpuBuffer* Buffer = nullptr;
    int32_t Location = 0;   // the stream's usage hint
    int32_t Components = 3; // 1..4 (UByte4Norm: 4, read as B, G, R, A bytes into r, g, b, a)
    KGpuAttribType Type = KGpuAttribType::Float;
};

enum class KGpuPrimitive : int32_t { TriangleList, TriangleStrip, LineList, LineStrip, PointList };

enum class KGpuRenderState : int32_t {
    Blend,      // 0 or 1
    SrcBlend,   // KGpuBlend
    DestBlend,  // KGpuBlend
    BlendOp,    // KGpuBlendOp
    DepthTest,  // 0 or 1
    DepthWrite, // 0 or 1
    DepthFunc,  // KGpuCompare
    Cull,       // KGpuCull
    ColorWrite, // bits: 1 red, 2 green, 4 blue, 8 alpha
    Scissor,    // 0 or 1
};
enum class KGpuBlend : int32_t {
    Zero, One, SrcColor, InvSrcColor, SrcAlpha, InvSrcAlpha, DestAlpha, InvDestAlpha, DestColor, InvDestColor,
};
enum class KGpuBlendOp : int32_t { Add, Subtract, RevSubtract, Min, Max };
enum class KGpuCompare : int32_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
// Which triangles are culled, by their winding as seen on the picture.
enum class KGpuCull : int32_t { None, Clockwise, CounterClockwise };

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
    // Marks the chain of a mipmapped target out of date. It is rebuilt when the
    // target is next bound for reading with a mip filter, not here: a target
    // drawn into by many passes and read once would otherwise build its chain
    // once per pass, a full-picture cost each time on a software rasteriser.
    virtual void InvalidateMipmaps(KGpuTarget& target) = 0;

    // Copies the first byteCount bytes of the target's pixels (rows top-down,
    // unpadded) to destination, through staging when given.
    virtual bool ReadBack(KGpuTarget& target, KGpuReadBuffer* staging, void* destination, size_t byteCount) = 0;

    virtual void SwapBuffers() = 0;
    virtual void IssueFence() = 0;
    // Blocks until the fence issued last has passed; false when the device is lost.
    virtual bool WaitFence() = 0;
    virtual KGpuState TestState() = 0;

    // GPU-side timing of marked spans of work, for the pass breakdown: spans
    // never overlap, ids are small numbers the caller picks, and a span's
    // time is read once the GPU has passed it (false before that, and for an
    // id never timed).
    virtual void BeginTimer(int32_t id) = 0;
    virtual void EndTimer() = 0;
    virtual bool ReadTimer(int32_t id, double& milliseconds) = 0;

    virtual void ForceLostForTesting(bool lost) = 0;
    virtual uint64_t GetSwapCount() const = 0;

    // ---- Drawing ----
    // Rules of the drawing calls:
    // - Programs get the pixel-centre convention of the engine's content
    //   (Direct3D 9: pixel centres on whole numbers): the device wraps every
    //   vertex shader so gl_Position moves half a pixel of the current
    //   viewport right and down on the picture (clip x by +1/W, y by
    //   -(63/64)/H, times w; KGlPrograms.cpp says why 63/64). Shaders and
    //   uniforms never see it; a uniform named KilnPixelOffset is taken.
    // - A draw that would read past a buffer (index range past the index
    //   buffer, an index past the shortest vertex stream, a vertex range past
    //   it) is dropped and not counted.
    // - Matrices are uploaded untransposed: GLSL's M * v is the engine's v * M.
    // - Render states stay in force until set again; nothing is saved or restored.

    // A 2D texture (levels in order) or a cube texture (six faces in file order,
    // +X -X +Y -Y +Z -Z, each with its levels). generateMipmaps builds the rest
    // of the chain from level 0. Null when the format or data is unusable.
    virtual std::unique_ptr<KGpuTexture> CreateTexture(KGpuTextureFormat format, int32_t width, int32_t height,
                                                       bool cube, const KGpuTextureLevel* levels, int32_t levelCount,
                                                       bool generateMipmaps) = 0;
    // Binds a texture, or a render target's colour, to a unit; null unbinds the unit.
    virtual void BindTexture(int32_t unit, KGpuTexture* texture, const KGpuSampler& sampler) = 0;
    virtual void BindTargetTexture(int32_t unit, KGpuTarget* target, const KGpuSampler& sampler) = 0;
    virtual void UnbindTextures() = 0;
    virtual int32_t GetTextureUnitCount() const = 0;

    // Compiles and links GLSL 330 code; null with the compiler's and linker's text in log.
    virtual std::unique_ptr<KGpuProgram> CreateProgram(const std::string& vertex, const std::string& fragment,
                                                       std::string& log) = 0;
    // -1 when the program has no such active uniform.
    virtual int32_t GetUniformLocation(KGpuProgram& program, const char* name) = 0;
    // Null uses no program. Uniform setters act on the program in use.
    virtual void UseProgram(KGpuProgram* program) = 0;
    virtual void SetUniformInt(int32_t location, int32_t value) = 0;
    // count 1 to 4 floats: float, vec2, vec3, vec4.
    virtual void SetUniformFloats(int32_t location, const float* values, int32_t count) = 0;
    virtual void SetUniformMatrix(int32_t location, const float* values16) = 0;

    virtual std::unique_ptr<KGpuBuffer> CreateBuffer(KGpuBufferKind kind, size_t size, bool dynamic,
                                                     const void* data) = 0;
    // discard: the old contents may go (a dynamic buffer refilled every frame).
    virtual void UpdateBuffer(KGpuBuffer& buffer, size_t offset, const void* data, size_t size, bool discard) = 0;
    virtual void SetVertexStreams(const KGpuVertexStream* streams, int32_t count) = 0;
    // 16-bit indices.
    virtual void SetIndexBuffer(KGpuBuffer* indices) = 0;
    virtual void DrawIndexed(KGpuPrimitive primitive, int32_t firstIndex, int32_t indexCount) = 0;
    virtual void Draw(KGpuPrimitive primitive, int32_t firstVertex, int32_t vertexCount) = 0;

    virtual void SetRenderState(KGpuRenderState state, int32_t value) = 0;
    // In pixels of the target in slot 0, x and y from its top-left corner.
    virtual void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ) = 0;
    virtual uint64_t GetDrawCount() const = 0;
};

std::unique_ptr<KGpuDevice> KCreateGlDevice();
