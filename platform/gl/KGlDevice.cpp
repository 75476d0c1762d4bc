// The GPU device on OpenGL 3.3 core through SDL: context, targets, clears,
// read-backs and the present. See KGpuDevice.h for the rules.
#include "platform/gl/KGlDevice.h"

#include "platform/KPlatformWindow.h"

#include <algorithm>
#include <cstring>
#include <vector>

size_t KGpuTarget::ByteSize() const
{
    size_t texel = 4;
    switch (Format) {
    case KGpuFormat::Rgba8: texel = 4; break;
    case KGpuFormat::Rgba16F: texel = 8; break;
    case KGpuFormat::Rgba32F: texel = 16; break;
    case KGpuFormat::R16F: texel = 2; break;
    }
    return size_t(Width) * size_t(Height) * texel;
}

KGlFormat GlFormatOf(KGpuFormat format)
{
    switch (format) {
    case KGpuFormat::Rgba16F: return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
    case KGpuFormat::Rgba32F: return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
    case KGpuFormat::R16F: return {GL_R16F, GL_RED, GL_HALF_FLOAT};
    case KGpuFormat::Rgba8: break;
    }
    // Direct3D's A8R8G8B8 lies in memory as B, G, R, A.
    return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
}

namespace {

// Not in glcorearb.h before GL 4.6; the extension's value is the same.
constexpr GLenum kMaxTextureMaxAnisotropy = 0x84FF;

GLint QueryInt(GLenum what)
{
    GLint value = 0;
    glGetIntegerv(what, &value);
    // A limit this context does not know reads as 0, not as an error left behind.
    return glGetError() == GL_NO_ERROR ? value : 0;
}

float QueryFloat(GLenum what)
{
    GLfloat value = 0.0f;
    glGetFloatv(what, &value);
    return glGetError() == GL_NO_ERROR ? value : 0.0f;
}

const char* QueryText(GLenum what)
{
    const GLubyte* text = glGetString(what);
    return text ? reinterpret_cast<const char*>(text) : "";
}

void ParseVersion(const char* text, int32_t& major, int32_t& minor)
{
    major = minor = 0;
    while (*text >= '0' && *text <= '9')
        major = major * 10 + (*text++ - '0');
    if (*text++ != '.')
        return;
    while (*text >= '0' && *text <= '9')
        minor = minor * 10 + (*text++ - '0');
}

} // namespace

// ---- Depth buffers and targets ----

KGlDepthBuffer::KGlDepthBuffer(const KGlLink& link, int32_t width, int32_t height, bool ofWindow) : Link(link)
{
    Width = width;
    Height = height;
    Place(ofWindow);
}

KGlDepthBuffer::~KGlDepthBuffer()
{
    if (Link && Link->Device)
        Link->Device->ForgetDepth(this);
    Release();
}

void KGlDepthBuffer::Place(bool ofWindow)
{
    Release();
    OfWindow = ofWindow;
    if (ofWindow)
        return;
    glGenRenderbuffers(1, &Name);
    glBindRenderbuffer(GL_RENDERBUFFER, Name);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, Width, Height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

void KGlDepthBuffer::Release()
{
    if (Name)
        glDeleteRenderbuffers(1, &Name);
    Name = 0;
}

KGlTarget::KGlTarget(const KGlLink& link, int32_t width, int32_t height, bool inWindow) : Link(link)
{
    Width = width;
    Height = height;
    Depth = std::make_unique<KGlDepthBuffer>(link, width, height, inWindow);
    PlaceBackBuffer(inWindow);
}

KGlTarget::KGlTarget(const KGlLink& link, int32_t width, int32_t height, KGpuFormat format, bool mipmaps,
                     bool ownDepth)
    : Link(link)
{
    Width = width;
    Height = height;
    Format = format;
    Mipmaps = mipmaps;
    AllocateTexture();
    if (ownDepth)
        Depth = std::make_unique<KGlDepthBuffer>(link, width, height, false);
}

KGlTarget::~KGlTarget() { ReleaseTexture(); }

void KGlTarget::PlaceBackBuffer(bool inWindow)
{
    OfWindow = inWindow;
    Depth->Place(inWindow);
    if (inWindow)
        ReleaseTexture();
    else
        AllocateTexture();
}

void KGlTarget::AllocateTexture()
{
    ReleaseTexture();
    KGlFormat gl = GlFormatOf(Format);
    glGenTextures(1, &Texture);
    glBindTexture(GL_TEXTURE_2D, Texture);
    // The chain's levels are allocated one by one rather than generated:
    // nothing has been drawn yet, and generating them would make a software
    // rasteriser compile its mipmap blit during start-up (a sixth of it).
    int32_t levelWidth = Width, levelHeight = Height;
    for (int32_t level = 0; level == 0 || (Mipmaps && (levelWidth > 1 || levelHeight > 1)); ++level) {
        if (level > 0) {
            levelWidth = std::max(1, levelWidth / 2);
            levelHeight = std::max(1, levelHeight / 2);
        }
        glTexImage2D(GL_TEXTURE_2D, level, GLint(gl.Internal), levelWidth, levelHeight, 0, gl.Format, gl.Type, nullptr);
    }
    // Without a chain the texture must end at level 0 to be complete; the
    // sampler a draw binds decides the filtering.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, Mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (!Mipmaps)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void KGlTarget::ReleaseTexture()
{
    if (!Texture)
        return;
    if (Link->Device) {
        Link->Device->ForgetTexture(GL_TEXTURE_2D, Texture);
        glDeleteTextures(1, &Texture);
    }
    Texture = 0;
}

// ---- The device: context and frame ----

KGlDevice::KGlDevice() : Link(std::make_shared<KGlDeviceLink>()) { Link->Device = this; }

KGlDevice::~KGlDevice()
{
    DestroyContext();
    Link->Device = nullptr;
}

bool KGlDevice::Create(KPlatformWindow& window, int32_t width, int32_t height, bool vsync)
{
    Window = static_cast<SDL_Window*>(window.GetSystemWindow());
    const char* driver = SDL_GetCurrentVideoDriver();
    Headless = driver && strcmp(driver, "offscreen") == 0;
    Context = SDL_GL_CreateContext(Window);
    if (!Context)
        return false;
    SDL_GL_MakeCurrent(Window, Context);
    ReadCaps();
    glGenFramebuffers(1, &DrawFramebuffer);
    glGenFramebuffers(1, &ReadFramebuffer);
    MakeVertexArray();
    return Reset(width, height, vsync);
}

bool KGlDevice::Reset(int32_t width, int32_t height, bool vsync)
{
    if (ForcedLost)
        return false;
    if (!Context)
        return false;
    SDL_GL_MakeCurrent(Window, Context);
    std::fill(std::begin(Bound), std::end(Bound), nullptr);
    BindDrawFramebuffer(false);
    BackBuffer.reset();
    width = std::max(1, width);
    height = std::max(1, height);
    BackBuffer = std::make_unique<KGlTarget>(Link, width, height, CanDrawInWindow(width, height));
    RestoreActiveUnit();
    // Xvfb refuses a swap interval; the frame is then simply not paced.
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    NeedsReset = false;
    return true;
}

std::unique_ptr<KGpuTarget> KGlDevice::CreateTarget(int32_t width, int32_t height, KGpuFormat format, bool mipmaps,
                                                    bool ownDepth)
{
    if (width < 1 || height < 1)
        return nullptr;
    auto target = std::make_unique<KGlTarget>(Link, width, height, format, mipmaps && Caps.GeneratesMipmaps, ownDepth);
    RestoreActiveUnit();
    return target;
}

std::unique_ptr<KGpuDepthBuffer> KGlDevice::CreateDepthBuffer(int32_t width, int32_t height)
{
    if (width < 1 || height < 1 || width > Caps.MaxTextureSize || height > Caps.MaxTextureSize)
        return nullptr;
    return std::make_unique<KGlDepthBuffer>(Link, width, height, false);
}

void KGlDevice::BindTarget(int32_t slot, KGpuTarget* target)
{
    if (slot < 0 || slot >= kMaxSlots)
        return;
    auto* gl = static_cast<KGlTarget*>(target);
    Bound[slot] = gl;
    if (slot == 0)
        BindDrawFramebuffer(gl && gl->OfWindow);
    if (!gl || !gl->OfWindow)
        AttachToFramebuffer(GLenum(GL_COLOR_ATTACHMENT0 + slot), gl ? gl->Texture : 0);
    if (slot == 0 && gl)
        FullViewport(gl->Width, gl->Height);
}

void KGlDevice::BindDepth(KGpuDepthBuffer* depth)
{
    // The window draws with its own depth buffer; the shared one serves the targets.
    auto* gl = static_cast<KGlDepthBuffer*>(depth);
    if (gl && gl->OfWindow)
        return;
    FramebufferDepth = gl;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, DrawFramebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, gl ? gl->Name : 0);
    RestoreDrawFramebuffer();
}

void KGlDevice::ForgetDepth(const KGlDepthBuffer* depth)
{
    if (FramebufferDepth == depth)
        FramebufferDepth = nullptr;
}

KGlDepthBuffer* KGlDevice::DrawDepth() const
{
    if (DrawingToWindow)
        return BackBuffer && BackBuffer->OfWindow ? BackBuffer->Depth.get() : nullptr;
    return FramebufferDepth;
}

// A depth or stencil clear waits for the first draw that tests depth against
// that buffer, and is never done if none does. A buffer that was cleared and
// never tested (every pass of a game whose effects all draw without depth)
// then costs nothing: a software rasteriser otherwise writes its cleared
// tiles back every frame, which at 1280 x 720 is a millisecond and a half.
// Nothing reads depth but the depth test, so the picture is the same.
void KGlDevice::Clear(bool colour, const float rgba[4], bool depth, float z, bool stencil, int32_t s)
{
    if (KGlDepthBuffer* buffer = DrawDepth(); buffer && (depth || stencil)) {
        if (depth) {
            buffer->DepthClearPending = true;
            buffer->PendingZ = z;
        }
        if (stencil) {
            buffer->StencilClearPending = true;
            buffer->PendingStencil = s;
        }
        depth = stencil = false;
    }
    if (colour || depth || stencil)
        ClearAttachments(colour, rgba, depth, z, stencil, s);
}

void KGlDevice::DoPendingDepthClear()
{
    if (!State.DepthTest)
        return;
    KGlDepthBuffer* buffer = DrawDepth();
    if (!buffer || !(buffer->DepthClearPending || buffer->StencilClearPending))
        return;
    ClearAttachments(false, nullptr, buffer->DepthClearPending, buffer->PendingZ, buffer->StencilClearPending,
                     buffer->PendingStencil);
    buffer->DepthClearPending = buffer->StencilClearPending = false;
}

// Direct3D clears ignore the write masks and the scissor; GL's obey them, so
// they are lifted around the clear and put back from the state shadow.
void KGlDevice::ClearAttachments(bool colour, const float rgba[4], bool depth, float z, bool stencil, int32_t s)
{
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(~0u);
    glDisable(GL_SCISSOR_TEST);
    RestoreDrawFramebuffer();
    if (colour)
        for (int i = 0; i < (DrawingToWindow ? 1 : kMaxSlots); ++i)
            if (Bound[i])
                glClearBufferfv(GL_COLOR, i, rgba);
    if (depth && stencil)
        glClearBufferfi(GL_DEPTH_STENCIL, 0, z, s);
    else if (depth)
        glClearBufferfv(GL_DEPTH, 0, &z);
    else if (stencil)
        glClearBufferiv(GL_STENCIL, 0, &s);
    const int32_t mask = State.ColourMask;
    glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    glDepthMask(State.DepthWrite ? GL_TRUE : GL_FALSE);
    if (State.Scissor)
        glEnable(GL_SCISSOR_TEST);
}

void KGlDevice::InvalidateMipmaps(KGpuTarget& target)
{
    if (target.Mipmaps)
        target.MipmapsStale = true;
}

bool KGlDevice::ReadBack(KGpuTarget& target, KGpuReadBuffer* staging, void* destination, size_t byteCount)
{
    auto& gl = static_cast<KGlTarget&>(target);
    KGlFormat format = GlFormatOf(gl.Format);
    size_t size = gl.ByteSize();
    // Never copy past the picture, whatever the caller asked for.
    size_t count = std::min(byteCount, size);
    if (gl.OfWindow)
        return ReadWindow(gl, format, static_cast<uint8_t*>(destination), count);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ReadFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl.Texture, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (auto* buffer = static_cast<KGlReadBuffer*>(staging)) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer->Name);
        if (buffer->Size != size) {
            glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(size), nullptr, GL_STREAM_READ);
            buffer->Size = size;
        }
        glReadPixels(0, 0, gl.Width, gl.Height, format.Format, format.Type, nullptr);
        glGetBufferSubData(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(count), destination);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    } else {
        std::vector<uint8_t> pixels(size);
        glReadPixels(0, 0, gl.Width, gl.Height, format.Format, format.Type, pixels.data());
        memcpy(destination, pixels.data(), count);
    }
    bool ok = glGetError() == GL_NO_ERROR;
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return ok;
}

void KGlDevice::SwapBuffers()
{
    if (!BackBuffer)
        return;
    if (!BackBuffer->OfWindow && !Headless)
        BlitBackBufferToWindow();
    SDL_GL_SwapWindow(Window);
    ++SwapCount;
    FollowWindowSize();
}

void KGlDevice::IssueFence()
{
    if (Fence)
        glDeleteSync(Fence);
    Fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

bool KGlDevice::WaitFence()
{
    if (ForcedLost)
        return false;
    if (!Fence)
        return true;
    // A blocking wait in slices rather than a busy poll: the GPU thread of
    // llvmpipe needs the core the poll would burn.
    constexpr GLuint64 kSliceNs = 100'000'000;
    // Ten seconds of a GPU that never finishes is a lost device, and a result
    // that is neither a timeout nor done (no current context answers 0) is a
    // failure: the frame must never hang here.
    constexpr int kMaxSlices = 100;
    for (int slice = 0; slice < kMaxSlices; ++slice) {
        GLenum result = glClientWaitSync(Fence, GL_SYNC_FLUSH_COMMANDS_BIT, kSliceNs);
        if (result == GL_ALREADY_SIGNALED || result == GL_CONDITION_SATISFIED)
            return true;
        if (result != GL_TIMEOUT_EXPIRED)
            return false;
    }
    return false;
}

void KGlDevice::BeginTimer(int32_t id)
{
    if (id < 0 || TimerOpen)
        return;
    if (size_t(id) >= TimerQueries.size()) {
        const size_t first = TimerQueries.size();
        TimerQueries.resize(size_t(id) + 1, 0);
        Timed.resize(size_t(id) + 1, false);
        glGenQueries(GLsizei(TimerQueries.size() - first), &TimerQueries[first]);
    }
    glBeginQuery(GL_TIME_ELAPSED, TimerQueries[size_t(id)]);
    Timed[size_t(id)] = true;
    TimerOpen = true;
}

void KGlDevice::EndTimer()
{
    if (!TimerOpen)
        return;
    // A software rasteriser keeps the draws into one target until something
    // flushes them, so without this a span would time the spans before it
    // that drew into the same target, and none of its own.
    glFlush();
    glEndQuery(GL_TIME_ELAPSED);
    TimerOpen = false;
}

bool KGlDevice::ReadTimer(int32_t id, double& milliseconds)
{
    if (id < 0 || size_t(id) >= Timed.size() || !Timed[size_t(id)])
        return false;
    GLint available = 0;
    glGetQueryObjectiv(TimerQueries[size_t(id)], GL_QUERY_RESULT_AVAILABLE, &available);
    if (!available)
        return false;
    GLuint64 nanoseconds = 0;
    glGetQueryObjectui64v(TimerQueries[size_t(id)], GL_QUERY_RESULT, &nanoseconds);
    milliseconds = double(nanoseconds) / 1.0e6;
    return true;
}

KGpuState KGlDevice::TestState()
{
    if (ForcedLost)
        return KGpuState::Lost;
    return NeedsReset ? KGpuState::NotReset : KGpuState::Ok;
}

void KGlDevice::ForceLostForTesting(bool lost)
{
    if (ForcedLost && !lost)
        NeedsReset = true;
    ForcedLost = lost;
}

// Drawing straight into the window costs nothing at present; a back buffer
// of another size than the window (a fullscreen mode other than the
// desktop's) is drawn offscreen and scaled by the present.
bool KGlDevice::CanDrawInWindow(int32_t width, int32_t height) const
{
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(Window, &drawableWidth, &drawableHeight);
    return !Headless && drawableWidth == width && drawableHeight == height;
}

// The window system may settle a window's size after the reset asked for
// it (a style change is asynchronous on X11). The back buffer then moves
// between the window and a texture for the next frame, keeping its
// identity, so nothing above the device notices.
void KGlDevice::FollowWindowSize()
{
    const bool inWindow = CanDrawInWindow(BackBuffer->Width, BackBuffer->Height);
    if (inWindow == BackBuffer->OfWindow)
        return;
    const bool bound = Bound[0] == BackBuffer.get();
    if (bound)
        AttachToFramebuffer(GL_COLOR_ATTACHMENT0, 0);
    BackBuffer->PlaceBackBuffer(inWindow);
    RestoreActiveUnit();
    if (bound)
        BindTarget(0, BackBuffer.get());
}

// Targets are drawn with the top row first in memory; the window shows its
// last row at the top, so it is drawn with the lower-left origin. Clip
// space and winding are the same either way.
void KGlDevice::BindDrawFramebuffer(bool window)
{
    if (window != DrawingToWindow || !ClipControlSet) {
        glClipControl(window ? GL_LOWER_LEFT : GL_UPPER_LEFT, GL_ZERO_TO_ONE);
        ClipControlSet = true;
    }
    DrawingToWindow = window;
    RestoreDrawFramebuffer();
}

void KGlDevice::RestoreDrawFramebuffer() { glBindFramebuffer(GL_DRAW_FRAMEBUFFER, DrawingToWindow ? 0 : DrawFramebuffer); }

void KGlDevice::AttachToFramebuffer(GLenum attachment, GLuint texture)
{
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, DrawFramebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, 0);
    GLenum buffers[kMaxSlots];
    int count = 0;
    for (int i = 0; i < kMaxSlots; ++i)
        if (Bound[i] && !Bound[i]->OfWindow)
            count = i + 1;
    for (int i = 0; i < count; ++i)
        buffers[i] = (Bound[i] && !Bound[i]->OfWindow) ? GLenum(GL_COLOR_ATTACHMENT0 + i) : GL_NONE;
    glDrawBuffers(count, buffers);
    RestoreDrawFramebuffer();
}

bool KGlDevice::ReadWindow(KGlTarget& gl, const KGlFormat& format, uint8_t* destination, size_t count)
{
    const size_t row = size_t(gl.Width) * 4;
    std::vector<uint8_t> pixels(row * size_t(gl.Height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, gl.Width, gl.Height, format.Format, format.Type, pixels.data());
    bool ok = glGetError() == GL_NO_ERROR;
    // The window's rows come bottom-up; callers get the picture's top first.
    for (size_t y = 0, copied = 0; y < size_t(gl.Height) && copied < count; ++y) {
        size_t n = std::min(row, count - copied);
        memcpy(destination + copied, &pixels[(size_t(gl.Height) - 1 - y) * row], n);
        copied += n;
    }
    return ok;
}

void KGlDevice::BlitBackBufferToWindow()
{
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(Window, &drawableWidth, &drawableHeight);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ReadFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, BackBuffer->Texture, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    bool sameSize = drawableWidth == BackBuffer->Width && drawableHeight == BackBuffer->Height;
    // Row 0 of the back buffer is the picture's top; the window's row 0 is its bottom.
    glBlitFramebuffer(0, 0, BackBuffer->Width, BackBuffer->Height, 0, drawableHeight, drawableWidth, 0,
                      GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    RestoreDrawFramebuffer();
    if (State.Scissor)
        glEnable(GL_SCISSOR_TEST);
}

void KGlDevice::ReadCaps()
{
    while (glGetError() != GL_NO_ERROR) {
    }
    Caps.MaxTextureSize = QueryInt(GL_MAX_TEXTURE_SIZE);
    Caps.Max3DTextureSize = QueryInt(GL_MAX_3D_TEXTURE_SIZE);
    Caps.MaxAnisotropy = QueryFloat(kMaxTextureMaxAnisotropy);
    Caps.MaxTextureUnits = QueryInt(GL_MAX_TEXTURE_IMAGE_UNITS);
    Caps.MaxVertexTextureUnits = QueryInt(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS);
    Caps.MaxVertexAttribs = QueryInt(GL_MAX_VERTEX_ATTRIBS);
    Caps.MaxVertexAttribStride = QueryInt(GL_MAX_VERTEX_ATTRIB_STRIDE);
    Caps.MaxElementIndex = uint32_t(QueryInt(GL_MAX_ELEMENT_INDEX));
    Caps.MaxClipDistances = QueryInt(GL_MAX_CLIP_DISTANCES);
    GLfloat pointRange[2] = {0.0f, 0.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, pointRange);
    Caps.MaxPointSize = glGetError() == GL_NO_ERROR ? pointRange[1] : 0.0f;
    Caps.MaxDrawBuffers = std::min(QueryInt(GL_MAX_DRAW_BUFFERS), kMaxSlots);
    Caps.MaxVertexUniformVectors = QueryInt(GL_MAX_VERTEX_UNIFORM_VECTORS);
    Caps.MaxFragmentUniformVectors = QueryInt(GL_MAX_FRAGMENT_UNIFORM_VECTORS);
    ParseVersion(QueryText(GL_SHADING_LANGUAGE_VERSION), Caps.ShadingLanguageMajor, Caps.ShadingLanguageMinor);
    Caps.ProgrammableVertices = Caps.ShadingLanguageMajor > 0;
    Caps.GeneratesMipmaps = true; // glGenerateMipmap is core since 3.0
    Caps.Renderer = QueryText(GL_RENDERER);
    Caps.RasterisesOnCpu = KIsCpuRasteriser(Caps.Renderer);
    Caps.Version = QueryText(GL_VERSION);
}

void KGlDevice::DestroyContext()
{
    if (!Context)
        return;
    SDL_GL_MakeCurrent(Window, Context);
    BackBuffer.reset();
    if (Fence)
        glDeleteSync(Fence);
    Fence = nullptr;
    if (TimerOpen)
        glEndQuery(GL_TIME_ELAPSED);
    if (!TimerQueries.empty())
        glDeleteQueries(GLsizei(TimerQueries.size()), TimerQueries.data());
    TimerQueries.clear();
    Timed.clear();
    TimerOpen = false;
    DeleteSamplers();
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &VertexArray);
    glDeleteFramebuffers(1, &DrawFramebuffer);
    glDeleteFramebuffers(1, &ReadFramebuffer);
    SDL_GL_MakeCurrent(Window, nullptr);
    SDL_GL_DeleteContext(Context);
    Context = nullptr;
}

std::unique_ptr<KGpuDevice> KCreateGlDevice() { return std::make_unique<KGlDevice>(); }
