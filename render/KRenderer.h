#pragma once
// KRenderer: the one renderer, owner of the GPU device and of everything that
// must be rebuilt with it.
//
// The root of render/ holds the frame itself: this renderer, passes and
// groups with their draw items and sort, render instances and parameter
// sources, the final pass; its subfolders hold the parts a frame uses -
// formats/ (file readers, no GPU), resources/ (device objects), effects/
// (effect files, shaders, materials), text/ (fonts and glyphs) and scene/
// (scene objects and particle systems).
//
// What it owns: the device (platform/KGpuDevice.h), the shared square
// depth-stencil buffer (side max(width, height), so rotated targets fit too),
// the list of render targets it rebuilds on reset, the device resources it
// tells about loss and reset, and the read-back staging kept per name.
// Render targets themselves belong to their creators; the renderer only lists
// them.
//
// Frame rules: a scene begins only after the previous frame was presented,
// Present refuses to run inside a scene, and presenting waits for the fence of
// the frame before, so the CPU is never more than one frame ahead of the GPU.
// A present with nothing drawn since the last one does nothing, which is what
// moves the first present to the second frame when presentation is delayed.
//
// Device loss: detected only by the fence wait and the device's state test.
// While lost nothing is drawn and every frame asks the application to reset
// (ApplyDisplayMode); Reset tears down every device object, rebuilds it when
// the device allows, re-registers every named render target and tells the
// device resources. GL never loses its device: SimulateDeviceLoss and
// EndDeviceLoss drive that path in tests.
//
// Main thread only. Creating the renderer does not create a device.
#include "render/KDeviceCaps.h"
#include "render/KDeviceResource.h"
#include "render/KRenderPass.h"
#include "render/resources/KRenderTargetDesc.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class KDisplayModeList;

class KPlatformWindow;
class KShader;
class KTechnique;
class KMaterial;
class KStreamSet;
class KIndexBuffer;

// The vertex input last bound, so that a mesh drawn again binds nothing.
struct KVertexBinding {
    KStreamSet* StreamSet = nullptr;
    KIndexBuffer* IndexBuffer = nullptr;
    int32_t VertexCount = 0;
    int32_t IndexCount = 0;
};

// A group's item with its technique for the pass being drawn and its sort
// keys (shader, technique, material, renderable, instance), worked out once
// per item rather than at every comparison.
struct KPassDrawEntry {
    KDrawItem* Item;
    KTechnique* Binding;
    const void* Keys[5];
};

class KRenderer {
public:
    static KRenderer& Instance();
    static bool Exists();
    static void Destroy();

    ~KRenderer();

    // Creates the device for the window. fullscreen comes back false when no
    // display mode of that size and the desktop's depth exists. False when the
    // device cannot be made; the renderer then never becomes ready.
    bool CreateDevice(KPlatformWindow& window, int32_t width, int32_t height, bool vsync, bool& fullscreen);
    void DestroyDevice();
    // Rebuilds the device for a new size, vsync or mode, or after a loss.
    // Ignored until the device is ready.
    void Reset(int32_t width, int32_t height, bool vsync, bool& fullscreen);

    // One frame: delayed present, scene, passes, present.
    void RenderFrame(bool delayPresentation);
    void Present();
    void BeginScene();
    void EndScene();
    // Clears every bound target (and depth and stencil), ignoring masks and scissor.
    void Clear(const float rgba[4], bool depthAndStencil);
    // Begins a scene, clears the back buffer to opaque black, ends it and presents.
    void ShowBlackFrame();

    // Makes the target's GPU objects; unless keepListed the descriptor joins
    // the list; with a name other than null its texture is registered under it.
    // False when the format kind is unknown or the device cannot make it.
    bool CreateRenderTarget(KRenderTargetDesc& desc, bool keepListed, KNameId name);
    void ReleaseRenderTarget(KRenderTargetDesc& desc, bool keepListed);
    void BindTarget(KRenderTargetDesc& desc, int32_t slot);
    void BindBackBuffer();
    // Copies byteCount bytes of the surface's pixels; a name keeps the staging for the next call.
    bool ReadBack(KGpuTarget* surface, KNameId name, void* destination, size_t byteCount);

    void AddDeviceResource(KDeviceResource* resource);
    void RemoveDeviceResource(KDeviceResource* resource);

    // The modes a fullscreen device may use; without a list no mode is available.
    void SetDisplayModes(const KDisplayModeList* modes) { DisplayModes = modes; }
    void SetDefaultTarget(KRenderTargetDesc* target) { DefaultTarget = target; }
    KRenderTargetDesc* GetDefaultTarget() const { return DefaultTarget; }

    // The capability log: an empty line, "[D3DCAPS9]", then one line per member.
    void LogCapabilities(std::vector<std::string>& lines) const;
    const std::vector<std::string>& GetCapabilityLog() const { return CapabilityLog; }

    bool IsDeviceReady() const { return DeviceReady; }
    bool IsDeviceLost() const { return DeviceLost; }
    bool IsInScene() const { return InScene; }
    bool IsFramePresented() const { return FramePresented; }
    const KDeviceCaps& GetCaps() const { return Caps; }
    KGpuDevice* GetDevice() const { return Device.get(); }
    KGpuTarget* GetSavedBackBuffer() const { return SavedBackBuffer; }
    KGpuDepthBuffer* GetDefaultDepthStencil() const { return CurrentDefaultDepth(); }
    size_t GetRenderTargetCount() const { return RenderTargets.size(); }
    size_t GetReadbackCacheSize() const { return ReadbackCache.size(); }
    size_t GetDeviceResourceCount() const { return DeviceResources.size(); }

    // Stream sets and index buffers bind through this (render/resources/KStreamSet.h,
    // render/resources/KIndexBuffer.h); one that dies is forgotten here.
    KVertexBinding& GetVertexBinding() { return VertexBinding; }
    void ForgetStreamSet(const KStreamSet* set);
    void ForgetIndexBuffer(const KIndexBuffer* buffer);

    void SimulateDeviceLoss();
    void EndDeviceLoss();

    // Passes and groups (render/KRendererPasses.cpp). Creating an existing
    // pass or group returns it; the order of creation is the order of drawing.
    KRenderPass* CreatePass(KNameId name);
    KRenderPass* FindPass(KNameId name) const;
    KRenderGroup* CreateGroup(KNameId name);
    KRenderGroup* FindGroup(KNameId name) const;
    // Appends the group unless it is attached already; its index in the pass.
    int32_t AttachGroup(KRenderPass& pass, KRenderGroup& group);
    void AddItem(KDrawItem* item, KNameId group);
    void RemoveItem(KDrawItem* item, KNameId group);
    void AppendTarget(KRenderPass& pass, KRenderTargetDesc* target);
    void ClearAllPasses();
    void ClearAllGroups();
    size_t GetPassCount() const { return Passes.size(); }
    // In drawing order (passes) and creation order (groups).
    const std::vector<std::unique_ptr<KRenderPass>>& GetPasses() const { return Passes; }
    const std::vector<std::unique_ptr<KRenderGroup>>& GetGroups() const { return Groups; }
    // The pass drawn onto the device backbuffer (its null target entry).
    void SetFinalPass(KRenderPass* pass) { FinalPass = pass; }
    KRenderPass* GetFinalPass() const { return FinalPass; }

    // GPU-side time of each pass, for the pass breakdown. Off by default:
    // the timer queries are not free. Times are by pass index (GetPasses),
    // read a frame late; a pass not timed yet reads -1.
    struct PassTime {
        float LastMs = -1.0f;
        double TotalMs = 0.0;
        int32_t Frames = 0;
    };
    void SetPassTiming(bool on) { TimePasses = on; }
    const std::vector<PassTime>& GetPassTimes() const { return PassTimes; }

    // The effect draws and parameters go to (render/effects/KShader.h).
    KShader* GetCurrentEffect() const { return CurrentEffect; }
    void SetCurrentEffect(KShader* effect) { CurrentEffect = effect; }
    int32_t GetEffectPassCount() const { return EffectPassCount; }
    // Binds the texture registered under that name (a render target or a
    // loaded texture) to a unit; an unknown or null name unbinds the unit.
    void BindNamedTexture(int32_t unit, KNameId texture, const KGpuSampler& sampler);

private:
    bool FullscreenAvailable(int32_t width, int32_t height) const;
    void ShowMissingCapabilityWarnings() const;
    void CreateDefaultDepthStencil(int32_t width, int32_t height);
    void MakeSizeDependentObjects(int32_t width, int32_t height);
    void ReleaseSizeDependentObjects();
    void RecreateRenderTargets();
    void ReleaseRenderTargetObjects(KRenderTargetDesc& desc);
    void ForgetBindings();
    void RenderPasses();
    struct PassFrame;
    bool BindPassTargets(const KRenderPass& pass, PassFrame& frame);
    void ClearPass(const KRenderPass& pass);
    void SetPassViewport(const KRenderPass& pass, PassFrame& frame, bool targetsChanged);
    void DrawGroup(const KRenderPass& pass, KRenderGroup& group, PassFrame& frame);
    void DrawRun(const KRenderPass& pass, KDrawItem* const* items, size_t count, PassFrame& frame);
    void InvalidateTargetMipmaps(const KRenderPass& pass);
    void CollectPassTimes();
    KGpuTarget* SlotZeroSurface(const KRenderPass& pass) const;
    KGpuDepthBuffer* CurrentDefaultDepth() const;

    std::unique_ptr<KGpuDevice> Device;
    KDeviceCaps Caps;
    bool DeviceLost = false;
    bool DeviceReady = false;
    bool InScene = false;
    bool FramePresented = true;
    bool DrawnSincePresent = false;
    KGpuTarget* SavedBackBuffer = nullptr;
    std::unique_ptr<KGpuDepthBuffer> DefaultDepthStencil;
    KGpuDepthBuffer* BoundDepth = nullptr;
    static constexpr int kMaxSlots = 8;
    KGpuTarget* BoundTargets[kMaxSlots] = {};
    std::vector<KRenderTargetDesc*> RenderTargets;
    KRenderTargetDesc* DefaultTarget = nullptr;
    std::vector<KDeviceResource*> DeviceResources;
    KVertexBinding VertexBinding;
    std::map<KNameId, std::unique_ptr<KGpuReadBuffer>> ReadbackCache;
    const KDisplayModeList* DisplayModes = nullptr;
    std::vector<std::string> CapabilityLog;
    std::vector<std::unique_ptr<KRenderPass>> Passes;
    std::vector<std::unique_ptr<KRenderGroup>> Groups;
    KRenderPass* FinalPass = nullptr;
    KShader* CurrentEffect = nullptr;
    int32_t EffectPassCount = 0;
    // Scratch of the frame walk, kept so a steady frame allocates nothing:
    // the targets the last pass bound, and a group's items with their keys.
    std::vector<KRenderTargetDesc*> FrameBoundTargets;
    bool TimePasses = false;
    std::vector<PassTime> PassTimes;
    std::vector<bool> PassTimerPending;
    std::vector<KPassDrawEntry> SortScratch;
};
