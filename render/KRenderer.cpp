/*
 * Brings the GPU device up and down, wraps each frame in begin, draw, end and present, and keeps
 * the render targets, depth buffer and bindings in step with the device. CreateDevice must succeed
 * first; until then the drawing and binding calls return at once. The InScene, FramePresented and
 * DrawnSincePresent flags pass control from BeginScene to EndScene to Present. BoundTargets and
 * BoundDepth mirror what the device has bound, so code that binds on the device must update them
 * as well. A loss found by Present or Reset stops drawing until a later Reset succeeds.
 */
#include "render/KRenderer.h"

#include "core/KSessionLog.h"
// The fullscreen mode is only accepted when the display really offers it.
#include "core/window/KDisplayModes.h"

#include "platform/KPlatformDialogs.h"
#include "platform/KPlatformDisplay.h"
#include "platform/KGpuDeviceFactory.h"
#include "platform/KPlatformWindow.h"
#include "render/resources/KRenderTargetRegistry.h"
#include "render/effects/KShader.h"

#include <algorithm>

namespace {

std::unique_ptr<KRenderer> g_Renderer;

// A range test, so it relies on the kinds between the two bounds all being valid formats.
// CreateRenderTarget checks it before GpuFormatOf, whose default would turn any other kind into
// Rgba8.
bool KnownFormat(int32_t kind) { return kind >= KFormatA8R8G8B8 && kind <= KFormatR16F; }

KGpuFormat GpuFormatOf(int32_t kind)
{
    switch (kind) {
    case KFormatA16B16G16R16F: return KGpuFormat::Rgba16F;
    case KFormatA32B32G32R32F: return KGpuFormat::Rgba32F;
    case KFormatR16F: return KGpuFormat::R16F;
    default: return KGpuFormat::Rgba8;
    }
}

// 32 for the 8-bit-per-channel desktops, 16 for the 16-bit ones, else none.
int32_t DesktopColourDepth()
{
    KPlatform::KDisplayModeRecord desktop;
    if (!KPlatform::DesktopDisplayMode(desktop))
        return 0;
    return (desktop.BitsPerPixel == 32 || desktop.BitsPerPixel == 16) ? desktop.BitsPerPixel : 0;
}

void Warn(const char* text)
{
    KPlatform::ShowMessageBox("Warning", text, KPlatform::KBoxButtons::Ok, KPlatform::KBoxIcon::Warning,
                              KPlatform::KBoxAnswer::Ok);
}

// The capability lines follow the session log's start-up section.
void HandCapabilitiesToSessionLog(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        KSessionLog::Instance().Log(line.c_str());
}

} // namespace

KRenderer& KRenderer::Instance()
{
    if (!g_Renderer)
        g_Renderer = std::make_unique<KRenderer>();
    return *g_Renderer;
}

bool KRenderer::Exists() { return g_Renderer != nullptr; }
void KRenderer::Destroy() { g_Renderer.reset(); }

KRenderer::~KRenderer()
{
    // The device goes first: releasing the targets unregisters their names, and that would make a
    // new registry if the old one were already gone.
    DestroyDevice();
    KRenderTargetRegistry::Destroy();
}

bool KRenderer::FullscreenAvailable(int32_t width, int32_t height) const
{
    const int32_t depth = DesktopColourDepth();
    return DisplayModes && depth != 0 && DisplayModes->HasMode(width, height, depth);
}

void KRenderer::ShowMissingCapabilityWarnings() const
{
    // The hardware-vertex box only makes sense where vertices could be
    // transformed elsewhere; GL always transforms them in its vertex stage.
    if (!(Caps.DevCaps & KDevCapsHardwareTransform))
        Warn("Hardware vertex processing unsupported.\nSwitching to software vertex processing.");
    if (Caps.VertexShaderVersion < KVertexShaderVersion(2, 0))
        Warn("Vertex Shader 2.0 support not detected.");
    if (Caps.PixelShaderVersion < KPixelShaderVersion(2, 0))
        Warn("Pixel Shader 2.0 support not detected.");
}

bool KRenderer::CreateDevice(KPlatformWindow& window, int32_t width, int32_t height, bool vsync, bool& fullscreen)
{
    if (DeviceReady)
        return true;
    if (fullscreen && !FullscreenAvailable(width, height))
        fullscreen = false;
    // Kept local until Create succeeds, so a failure leaves Device null and DestroyDevice has
    // nothing to do.
    auto device = KCreateGpuDevice();
    // GL reports its limits only from a live context, so the capabilities are
    // read right after the context exists rather than before.
    if (!device->Create(window, width, height, vsync))
        return false;
    Device = std::move(device);
    Caps = KDeviceCapsFromGpu(Device->GetCaps());
    CapabilityLog.clear();
    LogCapabilities(CapabilityLog);
    HandCapabilitiesToSessionLog(CapabilityLog);
    ShowMissingCapabilityWarnings();

    Device->SetDefaultStates();
    // Runs before DeviceReady is set, so it binds through Device directly; BindBackBuffer would
    // return without doing anything.
    MakeSizeDependentObjects(width, height);
    DeviceLost = false;
    InScene = false;
    FramePresented = true;
    DrawnSincePresent = false;
    DeviceReady = true;
    return true;
}

void KRenderer::LogCapabilities(std::vector<std::string>& lines) const { KAppendCapabilityLines(Caps, lines); }

void KRenderer::CreateDefaultDepthStencil(int32_t width, int32_t height)
{
    // A window of 1280 by 720 gets a 1280 by 1280 buffer, and a size of 0 by 0 still gets 1 by 1.
    const int32_t side = std::max(std::max(width, height), 1);
    DefaultDepthStencil = Device->CreateDepthBuffer(side, side);
    BoundDepth = CurrentDefaultDepth();
    Device->BindDepth(BoundDepth);
}

KGpuDepthBuffer* KRenderer::CurrentDefaultDepth() const
{
    if (DefaultDepthStencil)
        return DefaultDepthStencil.get();
    return Device ? Device->GetBackBufferDepth() : nullptr;
}

void KRenderer::MakeSizeDependentObjects(int32_t width, int32_t height)
{
    SavedBackBuffer = Device->GetBackBuffer();
    ForgetBindings();
    Device->BindTarget(0, SavedBackBuffer);
    BoundTargets[0] = SavedBackBuffer;
    CreateDefaultDepthStencil(width, height);
    // Gives the first Present a fence to wait for, since on a hardware GPU it waits before issuing
    // its own.
    Device->IssueFence();
}

void KRenderer::ReleaseSizeDependentObjects()
{
    if (Device) {
        // Everything is unbound before the depth buffer is freed. The back buffer belongs to the
        // device, so only the pointer is dropped.
        Device->BindDepth(nullptr);
        for (int slot = 0; slot < kMaxSlots; ++slot)
            Device->BindTarget(slot, nullptr);
    }
    ForgetBindings();
    DefaultDepthStencil.reset();
    SavedBackBuffer = nullptr;
}

void KRenderer::ForgetBindings()
{
    std::fill(std::begin(BoundTargets), std::end(BoundTargets), nullptr);
    BoundDepth = nullptr;
    VertexBinding = KVertexBinding();
}

void KRenderer::ForgetStreamSet(const KStreamSet* set)
{
    // The comparison is by address: a new stream set allocated where the dead one was would
    // otherwise pass for the one already bound.
    if (VertexBinding.StreamSet == set) {
        VertexBinding.StreamSet = nullptr;
        VertexBinding.VertexCount = 0;
    }
}

void KRenderer::ForgetIndexBuffer(const KIndexBuffer* buffer)
{
    if (VertexBinding.IndexBuffer == buffer) {
        VertexBinding.IndexBuffer = nullptr;
        VertexBinding.IndexCount = 0;
    }
}

void KRenderer::DestroyDevice()
{
    if (!Device)
        return;
    ReadbackCache.clear();
    // Programs cannot outlive the context they were made in.
    if (KShaderRegistry::Exists())
        KShaderRegistry::Instance().ReleaseAllDeviceObjects();
    CurrentEffect = nullptr;
    // Walks a copy, so that a callback which adds or removes a resource does not invalidate the
    // loop.
    for (KDeviceResource* resource : std::vector<KDeviceResource*>(DeviceResources))
        resource->OnDeviceLost();
    // The descriptors stay listed; only their GPU objects go, and they must go while Device still
    // exists because unbinding calls it.
    for (KRenderTargetDesc* desc : RenderTargets)
        ReleaseRenderTargetObjects(*desc);
    ReleaseSizeDependentObjects();
    Device.reset();
    DeviceReady = false;
    DeviceLost = false;
    InScene = false;
    FramePresented = true;
    DrawnSincePresent = false;
}

void KRenderer::Reset(int32_t width, int32_t height, bool vsync, bool& fullscreen)
{
    if (!DeviceReady)
        return;
    DeviceLost = false;
    ReadbackCache.clear();
    for (KDeviceResource* resource : std::vector<KDeviceResource*>(DeviceResources))
        resource->OnDeviceLost();
    ReleaseSizeDependentObjects();
    for (KRenderTargetDesc* desc : RenderTargets)
        ReleaseRenderTargetObjects(*desc);
    if (fullscreen && !FullscreenAvailable(width, height))
        fullscreen = false;

    KGpuState state = Device->TestState();
    // A device still lost is not asked to reset. Either failure returns with everything released
    // and DeviceReady still true, so a later call can try again.
    if (state == KGpuState::Lost || !Device->Reset(width, height, vsync))
        DeviceLost = true;
    InScene = false;
    if (DeviceLost)
        return;
    Device->SetDefaultStates();
    // Targets and default bindings are rebuilt before the resources hear of the reset, so their
    // callbacks can use them.
    RecreateRenderTargets();
    MakeSizeDependentObjects(width, height);
    FramePresented = true;
    DrawnSincePresent = false;
    for (KDeviceResource* resource : std::vector<KDeviceResource*>(DeviceResources))
        resource->OnDeviceReset();
}

void KRenderer::RecreateRenderTargets()
{
    for (KRenderTargetDesc* desc : RenderTargets)
        CreateRenderTarget(*desc, true, desc->Name);
}

void KRenderer::RenderFrame(bool delayPresentation)
{
    if (!DeviceReady || DeviceLost)
        return;
    // With delayed presentation this shows the frame drawn by the previous call: call 1 presents
    // nothing and draws frame 1, call 2 presents frame 1 and draws frame 2.
    if (delayPresentation)
        Present();
    if (!InScene && FramePresented)
        BeginScene();
    RenderPasses();
    if (InScene)
        EndScene();
    if (!delayPresentation)
        Present();
}

void KRenderer::BeginScene()
{
    if (!DeviceReady || InScene)
        return;
    InScene = true;
    FramePresented = false;
}

void KRenderer::EndScene()
{
    if (!InScene)
        return;
    InScene = false;
    DrawnSincePresent = true;
}

void KRenderer::Present()
{
    if (!DeviceReady || InScene || !DrawnSincePresent)
        return;
    FramePresented = true;
    DrawnSincePresent = false;
    Device->SwapBuffers();
    // A hardware GPU draws this frame while the CPU prepares the next, so the
    // fence waited for is the one issued after the previous present. A
    // software rasteriser draws on our own cores: running a frame ahead only
    // makes the two frames fight over them, and frame times alternate between
    // one frame's work and two. There the CPU waits for the frame it just
    // presented.
    const bool waitForThisFrame = Device->GetCaps().RasterisesOnCpu;
    if (waitForThisFrame)
        Device->IssueFence();
    // A failed wait is taken as device loss. No new fence is issued then; MakeSizeDependentObjects
    // issues one once Reset succeeds.
    if (!Device->WaitFence()) {
        DeviceLost = true;
        return;
    }
    if (!waitForThisFrame)
        Device->IssueFence();
}

void KRenderer::Clear(const float rgba[4], bool depthAndStencil)
{
    if (DeviceReady)
        Device->Clear(true, rgba, depthAndStencil, 1.0f, depthAndStencil, 0);
}

void KRenderer::ShowBlackFrame()
{
    if (!DeviceReady || DeviceLost)
        return;
    static const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    BeginScene();
    BindBackBuffer();
    Clear(black, true);
    EndScene();
    Present();
}

bool KRenderer::CreateRenderTarget(KRenderTargetDesc& desc, bool keepListed, KNameId name)
{
    desc.Name = name;
    // Listed before the device is checked, so a descriptor whose creation fails here, or that
    // comes before the device, is tried again by the next successful Reset.
    if (!keepListed && std::find(RenderTargets.begin(), RenderTargets.end(), &desc) == RenderTargets.end())
        RenderTargets.push_back(&desc);
    if (!Device || !KnownFormat(desc.FormatKind))
        return false;
    const bool mipmaps = desc.AutoMipmaps && (Caps.Caps2 & KCaps2CanAutoGenMipmap);
    desc.Target = Device->CreateTarget(desc.Width, desc.Height, GpuFormatOf(desc.FormatKind), mipmaps, desc.HasDepth);
    if (!desc.Target)
        return false;
    KRenderTargetRegistry::Instance().Register(name, desc.Target.get());
    return true;
}

void KRenderer::ReleaseRenderTargetObjects(KRenderTargetDesc& desc)
{
    if (!desc.Target)
        return;
    // Unregister needs the target's address, and the registry holds a plain pointer, so this comes
    // before the target is freed.
    KRenderTargetRegistry::Instance().Unregister(desc.Name, desc.Target.get());
    for (int slot = 0; slot < kMaxSlots; ++slot) {
        if (BoundTargets[slot] == desc.Target.get()) {
            Device->BindTarget(slot, nullptr);
            BoundTargets[slot] = nullptr;
        }
    }
    if (BoundDepth && BoundDepth == desc.Target->GetDepth()) {
        BoundDepth = CurrentDefaultDepth();
        Device->BindDepth(BoundDepth);
    }
    desc.Target.reset();
}

void KRenderer::ReleaseRenderTarget(KRenderTargetDesc& desc, bool keepListed)
{
    ReleaseRenderTargetObjects(desc);
    // The list holds plain pointers, so a descriptor has to be released without keepListed before
    // it is destroyed.
    if (!keepListed)
        RenderTargets.erase(std::remove(RenderTargets.begin(), RenderTargets.end(), &desc), RenderTargets.end());
}

void KRenderer::BindTarget(KRenderTargetDesc& desc, int32_t slot)
{
    if (!DeviceReady || slot < 0 || slot >= kMaxSlots || !desc.Target)
        return;
    KGpuTarget* target = desc.Target.get();
    if (BoundTargets[slot] != target) {
        Device->BindTarget(slot, target);
        BoundTargets[slot] = target;
    }
    // Depth follows the target bound last: its own buffer if it has one, else the shared one.
    // Binding slots 0 and 1 in turn leaves the depth chosen for slot 1.
    KGpuDepthBuffer* depth = target->GetDepth() ? target->GetDepth() : CurrentDefaultDepth();
    if (BoundDepth != depth) {
        Device->BindDepth(depth);
        BoundDepth = depth;
    }
}

void KRenderer::BindBackBuffer()
{
    if (!DeviceReady || !SavedBackBuffer)
        return;
    if (BoundTargets[0] != SavedBackBuffer) {
        Device->BindTarget(0, SavedBackBuffer);
        BoundTargets[0] = SavedBackBuffer;
    }
    // Slots left over from a pass with several targets would otherwise still receive output.
    for (int slot = 1; slot < kMaxSlots; ++slot) {
        if (BoundTargets[slot]) {
            Device->BindTarget(slot, nullptr);
            BoundTargets[slot] = nullptr;
        }
    }
    KGpuDepthBuffer* depth = CurrentDefaultDepth();
    if (BoundDepth != depth) {
        Device->BindDepth(depth);
        BoundDepth = depth;
    }
}

bool KRenderer::ReadBack(KGpuTarget* surface, KNameId name, void* destination, size_t byteCount)
{
    if (!DeviceReady || !surface || !destination)
        return false;
    if (name == KNullName())
        return Device->ReadBack(*surface, nullptr, destination, byteCount);
    // The first call for a name inserts an empty entry and fills it; later calls reuse the buffer.
    // Reset and DestroyDevice clear the cache because the buffers belong to the device.
    std::unique_ptr<KGpuReadBuffer>& staging = ReadbackCache[name];
    if (!staging)
        staging = Device->CreateReadBuffer();
    return Device->ReadBack(*surface, staging.get(), destination, byteCount);
}

void KRenderer::AddDeviceResource(KDeviceResource* resource)
{
    // A duplicate would be told twice about each loss. The pointer is not owned, so a resource
    // must be removed before it is destroyed.
    if (resource && std::find(DeviceResources.begin(), DeviceResources.end(), resource) == DeviceResources.end())
        DeviceResources.push_back(resource);
}

void KRenderer::RemoveDeviceResource(KDeviceResource* resource)
{
    DeviceResources.erase(std::remove(DeviceResources.begin(), DeviceResources.end(), resource),
                          DeviceResources.end());
}

void KRenderer::SimulateDeviceLoss()
{
    if (Device)
        Device->ForceLostForTesting(true);
}

void KRenderer::EndDeviceLoss()
{
    // Leaves DeviceLost as it is; drawing resumes only after a successful Reset.
    if (Device)
        Device->ForceLostForTesting(false);
}
