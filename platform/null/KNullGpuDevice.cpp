// The null GPU device: books, checks, targets and the frame. See
// KNullGpuDevice.h for what it keeps and what it reports.
#include "platform/null/KNullGpuDevice.h"

#include "platform/KGpuDeviceFactory.h"

#include <algorithm>
#include <cstring>

namespace {

size_t TexelBytes(KGpuFormat format)
{
    switch (format) {
    case KGpuFormat::Rgba16F: return 8;
    case KGpuFormat::Rgba32F: return 16;
    case KGpuFormat::R16F: return 2;
    case KGpuFormat::Rgba8: break;
    }
    return 4;
}

// Level 0 and, when mipmapped, every smaller level down to 1 x 1.
size_t TargetBytes(int32_t width, int32_t height, KGpuFormat format, bool mipmaps)
{
    const size_t texel = TexelBytes(format);
    size_t total = size_t(width) * size_t(height) * texel;
    // A 4 x 2 Rgba8 target with mipmaps takes 32 + 8 + 4 = 44 bytes, for 4 x 2, 2 x 1 and 1 x 1.
    // The side that reaches 1 first stays there while the other goes on halving.
    while (mipmaps && (width > 1 || height > 1)) {
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        total += size_t(width) * size_t(height) * texel;
    }
    return total;
}

// D24S8, as the GL backend allocates.
constexpr size_t kDepthTexelBytes = 4;

} // namespace

// ---- Books ----

KNullTicket::KNullTicket(const KNullLink& link, KNullResourceKind kind, size_t bytes, const void* key)
    : Kind(kind), Bytes(bytes), Key(key), Link(link)
{
    // The link is shared and outlives the device, whose destructor clears Device. A resource
    // released after its device therefore skips the books instead of calling into a dead object.
    if (Link->Device)
        Link->Device->Track(*this, true);
}

KNullTicket::~KNullTicket()
{
    if (Link->Device)
        Link->Device->Track(*this, false);
}

KNullDepthBuffer::KNullDepthBuffer(const KNullLink& link, int32_t width, int32_t height)
    : Ticket(link, KNullResourceKind::DepthBuffer, size_t(width) * size_t(height) * kDepthTexelBytes, this)
{
    Width = width;
    Height = height;
}

KNullTarget::KNullTarget(const KNullLink& link, int32_t width, int32_t height, KGpuFormat format, bool mipmaps,
                         bool ownDepth)
    : Ticket(link, KNullResourceKind::Target, TargetBytes(width, height, format, mipmaps), this)
{
    Width = width;
    Height = height;
    Format = format;
    Mipmaps = mipmaps;
    // The depth buffer carries a ticket of its own, so it is booked as a separate resource and its
    // bytes are not part of the target's.
    if (ownDepth)
        Depth = std::make_unique<KNullDepthBuffer>(link, width, height);
}

KNullBuffer::KNullBuffer(const KNullLink& link, KGpuBufferKind kind, size_t size, bool dynamic)
    : Ticket(link, KNullResourceKind::Buffer, size, this)
{
    Kind = kind;
    Size = size;
    Dynamic = dynamic;
}

// Remembers the answer for the last range asked, so drawing the same range again does not scan the
// indices again. The memo is matched by range alone: whoever changes Indices has to clear
// MemoValid. The range must lie inside Indices; an empty one gives 0.
uint16_t KNullBuffer::MaxIndex(size_t first, size_t count)
{
    if (MemoValid && MemoFirst == first && MemoCount == count)
        return MemoMax;
    const auto begin = Indices.begin() + std::ptrdiff_t(first);
    MemoMax = count ? *std::max_element(begin, begin + std::ptrdiff_t(count)) : 0;
    MemoFirst = first;
    MemoCount = count;
    MemoValid = true;
    return MemoMax;
}

// Called by a ticket at its birth and at its end, with the same kind and byte count both times,
// which is what brings the live totals back to where they were.
void KNullGpuDevice::Track(const KNullTicket& ticket, bool live)
{
    const size_t kind = size_t(ticket.Kind);
    if (live) {
        LiveResources.insert(ticket.Key);
        ++Books.Live[kind];
        Books.LiveBytes[kind] += ticket.Bytes;
        ++Books.Created;
        return;
    }
    LiveResources.erase(ticket.Key);
    --Books.Live[kind];
    Books.LiveBytes[kind] -= ticket.Bytes;
    ++Books.Destroyed;
    // Dropping the bindings keeps the device from holding a pointer to a resource that is gone.
    Forget(ticket.Key);
}

// GL unbinds a deleted object wherever the context has it bound; so does this.
void KNullGpuDevice::Forget(const void* resource)
{
    for (KGpuTarget*& target : Bound)
        if (target == resource)
            target = nullptr;
    if (BoundDepthBuffer == resource)
        BoundDepthBuffer = nullptr;
    for (const void*& unit : Units)
        if (unit == resource)
            unit = nullptr;
    if (CurrentProgram == resource)
        CurrentProgram = nullptr;
    if (IndexBuffer == resource)
        IndexBuffer = nullptr;
    // Losing one stream's buffer drops the whole set of streams, not just that entry, so no draw
    // can run on a partial vertex layout.
    for (int32_t i = 0; i < StreamCount; ++i) {
        if (Streams[size_t(i)].Buffer == resource) {
            StreamCount = 0;
            StreamVertexCount = 0;
            break;
        }
    }
}

void KNullGpuDevice::Misuse(const char* message)
{
    ++MisuseCount;
    LastMisuse = message;
}

// Looks up the address without reading through it, so it can be asked about a resource already
// destroyed. A miss is booked as misuse under the given message, and the caller then skips its
// work.
bool KNullGpuDevice::Alive(const void* resource, const char* what)
{
    if (LiveResources.count(resource))
        return true;
    Misuse(what);
    return false;
}

std::vector<KNullDrawRecord> KNullGpuDevice::GetRecentDraws() const
{
    std::vector<KNullDrawRecord> draws;
    // RecentDraws is a ring in which draw i sits at i % kRecordedDraws. Once Recorded is
    // kRecordedDraws + 3, the first three draws are overwritten and the walk starts at i = 3, so
    // the result runs from oldest to newest.
    const uint64_t count = std::min<uint64_t>(Recorded, kRecordedDraws);
    for (uint64_t i = Recorded - count; i < Recorded; ++i)
        draws.push_back(RecentDraws[size_t(i % kRecordedDraws)]);
    return draws;
}

const KGpuTarget* KNullGpuDevice::GetBoundTarget(int32_t slot) const
{
    return slot >= 0 && slot < kMaxSlots ? Bound[slot] : nullptr;
}

const void* KNullGpuDevice::GetBoundTexture(int32_t unit) const
{
    return unit >= 0 && unit < kMaxUnits ? Units[size_t(unit)] : nullptr;
}

void KNullGpuDevice::GetViewport(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    x = ViewportX;
    y = ViewportY;
    width = ViewportWidth;
    height = ViewportHeight;
}

// ---- The device: context and frame ----

KNullGpuDevice::KNullGpuDevice() : Link(std::make_shared<KNullGpuLink>())
{
    Link->Device = this;
    ReadCaps();
}

KNullGpuDevice::~KNullGpuDevice()
{
    // The back buffer has to go while the link still points here, so that its release is booked;
    // after the next line, tickets no longer reach this device.
    BackBuffer.reset();
    Link->Device = nullptr;
}

// Limits of a modest GL 3.3 desktop GPU, so the engine takes its usual paths;
// texture units as the GL backend caps them.
void KNullGpuDevice::ReadCaps()
{
    Caps.MaxTextureSize = 16384;
    Caps.Max3DTextureSize = 2048;
    Caps.MaxAnisotropy = 16.0f;
    Caps.MaxTextureUnits = kMaxUnits;
    Caps.MaxVertexTextureUnits = kMaxUnits;
    Caps.MaxVertexAttribs = 16;
    Caps.MaxVertexAttribStride = 2048;
    Caps.MaxElementIndex = 0xFFFFFFFFu;
    Caps.MaxClipDistances = 8;
    Caps.MaxPointSize = 255.0f;
    Caps.MaxDrawBuffers = kMaxSlots;
    Caps.MaxVertexUniformVectors = 1024;
    Caps.MaxFragmentUniformVectors = 1024;
    Caps.ShadingLanguageMajor = 3;
    Caps.ShadingLanguageMinor = 30;
    Caps.ProgrammableVertices = true;
    Caps.GeneratesMipmaps = true;
    Caps.RasterisesOnCpu = false;
    Caps.Renderer = "null";
    Caps.Version = "3.3 (null device)";
}

bool KNullGpuDevice::Create(KPlatformWindow&, int32_t width, int32_t height, bool vsync)
{
    // Set first because Reset refuses a device that was not created. It stays set if Reset fails,
    // so a later Reset can still succeed.
    Created = true;
    return Reset(width, height, vsync);
}

bool KNullGpuDevice::Reset(int32_t width, int32_t height, bool)
{
    if (ForcedLost || !Created)
        return false;
    // The old back buffer is released before the new one is made; assigning over it would have
    // both live in the books for a moment. A size of 0 x 0 becomes 1 x 1.
    std::fill(std::begin(Bound), std::end(Bound), nullptr);
    BackBuffer.reset();
    BackBuffer = std::make_unique<KNullTarget>(Link, std::max(1, width), std::max(1, height), KGpuFormat::Rgba8,
                                               false, true);
    NeedsReset = false;
    return true;
}

void KNullGpuDevice::SetDefaultStates()
{
    // States not named below start at 0, whatever was set before.
    std::fill(std::begin(States), std::end(States), 0);
    States[size_t(KGpuRenderState::SrcBlend)] = int32_t(KGpuBlend::SrcAlpha);
    States[size_t(KGpuRenderState::DestBlend)] = int32_t(KGpuBlend::InvSrcAlpha);
    States[size_t(KGpuRenderState::BlendOp)] = int32_t(KGpuBlendOp::Add);
    States[size_t(KGpuRenderState::DepthTest)] = 1;
    States[size_t(KGpuRenderState::DepthWrite)] = 1;
    States[size_t(KGpuRenderState::DepthFunc)] = int32_t(KGpuCompare::LessEqual);
    States[size_t(KGpuRenderState::Cull)] = int32_t(KGpuCull::Clockwise);
    States[size_t(KGpuRenderState::ColorWrite)] = 15;
}

std::unique_ptr<KGpuTarget> KNullGpuDevice::CreateTarget(int32_t width, int32_t height, KGpuFormat format,
                                                         bool mipmaps, bool ownDepth)
{
    if (width < 1 || height < 1)
        return nullptr;
    return std::make_unique<KNullTarget>(Link, width, height, format, mipmaps, ownDepth);
}

std::unique_ptr<KGpuDepthBuffer> KNullGpuDevice::CreateDepthBuffer(int32_t width, int32_t height)
{
    // Returns null for a side outside 1 to MaxTextureSize, 16384 here.
    if (width < 1 || height < 1 || width > Caps.MaxTextureSize || height > Caps.MaxTextureSize)
        return nullptr;
    return std::make_unique<KNullDepthBuffer>(Link, width, height);
}

std::unique_ptr<KGpuReadBuffer> KNullGpuDevice::CreateReadBuffer() { return std::make_unique<KNullReadBuffer>(Link); }

void KNullGpuDevice::BindTarget(int32_t slot, KGpuTarget* target)
{
    if (slot < 0 || slot >= kMaxSlots) {
        Misuse("a target bound to a slot past the device's count");
        return;
    }
    // Null is allowed and empties the slot. A released target is refused, and the slot keeps what
    // it had.
    if (target && !Alive(target, "a released target bound for drawing"))
        return;
    Bound[slot] = target;
    ++Counts.TargetBinds;
    // Binding to slot 0 resets the viewport to the whole target, so a caller wanting a smaller one
    // must set it afterwards. Other slots, and unbinding, leave it alone.
    if (slot == 0 && target) {
        ViewportX = ViewportY = 0;
        ViewportWidth = target->Width;
        ViewportHeight = target->Height;
    }
}

void KNullGpuDevice::BindDepth(KGpuDepthBuffer* depth)
{
    if (depth && !Alive(depth, "a released depth buffer bound"))
        return;
    BoundDepthBuffer = depth;
}

void KNullGpuDevice::Clear(bool, const float[4], bool, float, bool, int32_t) { ++Counts.Clears; }

void KNullGpuDevice::InvalidateMipmaps(KGpuTarget& target)
{
    if (Alive(&target, "the mipmaps of a released target invalidated") && target.Mipmaps)
        target.MipmapsStale = true;
}

bool KNullGpuDevice::ReadBack(KGpuTarget& target, KGpuReadBuffer* staging, void* destination, size_t byteCount)
{
    // The staging buffer is optional, but one that is given must be alive.
    if (!Alive(&target, "a released target read back") ||
        (staging && !Alive(staging, "a released read-back buffer used")))
        return false;
    ++Counts.ReadBacks;
    // Nothing is drawn, so the pixels read as zero. At most the target's own size is written: of a
    // 100 byte destination for a 64 byte target, the last 36 bytes stay untouched.
    memset(destination, 0, std::min(byteCount, target.ByteSize()));
    return true;
}

void KNullGpuDevice::SwapBuffers()
{
    if (BackBuffer)
        ++SwapCount;
}

void KNullGpuDevice::BeginTimer(int32_t id)
{
    // Timers do not nest: a begin while another is open is ignored, and its id is not marked as
    // timed.
    if (id < 0 || TimerOpen)
        return;
    if (size_t(id) >= Timed.size())
        Timed.resize(size_t(id) + 1, false);
    Timed[size_t(id)] = true;
    TimerOpen = true;
}

// No GPU spends time on anything here.
bool KNullGpuDevice::ReadTimer(int32_t id, double& milliseconds)
{
    // Only an id that was begun at least once has a result.
    if (id < 0 || size_t(id) >= Timed.size() || !Timed[size_t(id)])
        return false;
    milliseconds = 0.0;
    return true;
}

KGpuState KNullGpuDevice::TestState()
{
    if (ForcedLost)
        return KGpuState::Lost;
    return NeedsReset ? KGpuState::NotReset : KGpuState::Ok;
}

void KNullGpuDevice::ForceLostForTesting(bool lost)
{
    // Leaving the lost state leads to NotReset, not straight to Ok: after true TestState gives
    // Lost and Reset fails, after false it gives NotReset, and a successful Reset brings back Ok.
    // Passing false when not lost changes nothing.
    if (ForcedLost && !lost)
        NeedsReset = true;
    ForcedLost = lost;
}

std::unique_ptr<KGpuDevice> KCreateNullGpuDevice() { return std::make_unique<KNullGpuDevice>(); }
