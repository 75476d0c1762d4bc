/*
 * Passes device calls on to the real device and builds from them a trace that can be drawn again
 * alone. Creating a resource copies what is needed to remake it into Trace and maps its address to
 * its index there, by which later calls name it. Calls that set lasting state go through Keep,
 * which holds the latest call for each kind and slot in State, whether or not a frame is being
 * taken. Arm turns State into the prologue and sets Recording; from then on Record appends calls
 * to the frame until IssueFence or WaitFence finds present, fence and wait all done.
 */
#include "platform/trace/KGpuTraceRecorder.h"

#include <algorithm>
#include <cstring>

namespace {

// Does not own the recorder: the caller of KWrapInTraceRecorder does. The destructor clears it, so
// that KLastTraceRecorder does not hand out a dead pointer.
KGpuTraceRecorder* g_LastRecorder = nullptr;

KGpuTraceCall Call(KGpuTraceOp op, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0)
{
    KGpuTraceCall call;
    call.Op = op;
    call.Args[0] = a;
    call.Args[1] = b;
    call.Args[2] = c;
    call.Args[3] = d;
    return call;
}

// Maps the address of a resource just made to its place in the trace's list. The caller passes the
// list's size before appending, so with three textures known the fourth gets index 3 and must then
// be pushed. A failed creation gives kGpuTraceNone and the caller appends nothing, which keeps
// indices and lists in step.
template <typename Resource> int32_t Remember(std::unordered_map<const void*, int32_t>& indices, const Resource& made,
                                              size_t index)
{
    if (!made)
        return kGpuTraceNone;
    // Assigned rather than inserted: a freed resource's address may still be in the map, and an
    // insert would leave it naming the old entry.
    indices[made.get()] = int32_t(index);
    return int32_t(index);
}

} // namespace

std::unique_ptr<KGpuDevice> KWrapInTraceRecorder(std::unique_ptr<KGpuDevice> device)
{
    auto recorder = std::make_unique<KGpuTraceRecorder>(std::move(device));
    g_LastRecorder = recorder.get();
    return recorder;
}

KGpuTraceRecorder* KLastTraceRecorder() { return g_LastRecorder; }

KGpuTraceRecorder::~KGpuTraceRecorder()
{
    // A newer recorder may have taken the slot, and the end of an older one must not empty it.
    if (g_LastRecorder == this)
        g_LastRecorder = nullptr;
}

void KGpuTraceRecorder::Arm()
{
    // StreamSets is left alone here: the kept SetVertexStreams call names its set by position, and
    // the prologue about to be built needs it. BufferWrites can go, as it is named only by calls
    // of the frame being cleared.
    Trace.Prologue.clear();
    Trace.Frame.clear();
    Trace.BufferWrites.clear();
    BuildPrologue();
    Recording = true;
    Presented = Fenced = Waited = Done = false;
}

// The lasting state as calls, in the order of StateKind; each program's
// uniforms are set with that program in use, before the one in use at the
// frame's start is put back.
void KGpuTraceRecorder::BuildPrologue()
{
    // This is -2, which no uniform's program can be, so the first uniform always gets a UseProgram
    // in front of it. Uniforms come in index order, not grouped by program: if 0 and 2 belong to
    // program 0 and 1 to program 1, three UseProgram calls are written.
    int32_t program = kGpuTraceNone - 1;
    for (const auto& [key, call] : State) {
        if (key.first == StateKind::Uniform && Trace.Uniforms[size_t(call.Args[0])].Program != program) {
            program = Trace.Uniforms[size_t(call.Args[0])].Program;
            Trace.Prologue.push_back(Call(KGpuTraceOp::UseProgram, program));
        }
        Trace.Prologue.push_back(call);
    }
}

void KGpuTraceRecorder::Record(const KGpuTraceCall& call)
{
    if (Recording)
        Trace.Frame.push_back(call);
}

// An address missing from the map gives the same answer as null, so a resource not made through
// this recorder goes into the trace as none.
int32_t KGpuTraceRecorder::IndexOf(const std::unordered_map<const void*, int32_t>& indices, const void* resource)
{
    if (!resource)
        return kGpuTraceNone;
    auto found = indices.find(resource);
    return found == indices.end() ? kGpuTraceNone : found->second;
}

int32_t KGpuTraceRecorder::TargetIndex(const KGpuTarget* target) const
{
    // The back buffer is not made through CreateTarget, so the map does not hold it and it has to
    // be compared first. The null test keeps a null target from matching a null back buffer.
    if (target && target == Device->GetBackBuffer())
        return kGpuTraceBackBuffer;
    return IndexOf(Targets, target);
}

int32_t KGpuTraceRecorder::DepthIndex(const KGpuDepthBuffer* depth) const
{
    if (depth && depth == Device->GetBackBufferDepth())
        return kGpuTraceBackBuffer;
    return IndexOf(DepthBuffers, depth);
}

// ---- The device and its targets ----

bool KGpuTraceRecorder::Create(KPlatformWindow& window, int32_t width, int32_t height, bool vsync)
{
    return Device->Create(window, width, height, vsync);
}

bool KGpuTraceRecorder::Reset(int32_t width, int32_t height, bool vsync)
{
    return Device->Reset(width, height, vsync);
}

void KGpuTraceRecorder::SetDefaultStates()
{
    Device->SetDefaultStates();
    // Render states kept from before would be set again by the prologue and undo the defaults. The
    // loop goes on from what erase returns, because an erased iterator cannot be advanced.
    for (auto it = State.begin(); it != State.end();)
        it = it->first.first == StateKind::RenderState ? State.erase(it) : std::next(it);
    Record(Call(KGpuTraceOp::SetDefaultStates));
}

std::unique_ptr<KGpuTarget> KGpuTraceRecorder::CreateTarget(int32_t width, int32_t height, KGpuFormat format,
                                                            bool mipmaps, bool ownDepth)
{
    auto target = Device->CreateTarget(width, height, format, mipmaps, ownDepth);
    if (Remember(Targets, target, Trace.Targets.size()) != kGpuTraceNone)
        Trace.Targets.push_back({width, height, format, mipmaps, ownDepth});
    return target;
}

std::unique_ptr<KGpuDepthBuffer> KGpuTraceRecorder::CreateDepthBuffer(int32_t width, int32_t height)
{
    auto depth = Device->CreateDepthBuffer(width, height);
    if (Remember(DepthBuffers, depth, Trace.DepthBuffers.size()) != kGpuTraceNone)
        Trace.DepthBuffers.push_back({width, height, KGpuFormat::Rgba8, false, false});
    return depth;
}

void KGpuTraceRecorder::BindTarget(int32_t slot, KGpuTarget* target)
{
    Device->BindTarget(slot, target);
    const KGpuTraceCall call = Call(KGpuTraceOp::BindTarget, slot, TargetIndex(target));
    // The slot is part of the key, so each slot keeps its own last target, and the prologue binds
    // them in rising slot order.
    Keep(StateKind::Target, slot, call);
    // Binding slot 0 sets the whole target's viewport, which a viewport kept
    // from before would undo in the prologue.
    if (slot == 0)
        State.erase({StateKind::Viewport, 0});
    Record(call);
}

void KGpuTraceRecorder::BindDepth(KGpuDepthBuffer* depth)
{
    Device->BindDepth(depth);
    const KGpuTraceCall call = Call(KGpuTraceOp::BindDepth, DepthIndex(depth));
    Keep(StateKind::Depth, 0, call);
    Record(call);
}

void KGpuTraceRecorder::Clear(bool colour, const float rgba[4], bool depth, float z, bool stencil, int32_t s)
{
    Device->Clear(colour, rgba, depth, z, stencil, s);
    // The flags become 0 or 1, which the replay compares with zero. Floats holds the colour in 0
    // to 3 and z in 4. The colour is copied even when its flag is false, so rgba must point at
    // four floats for a depth-only clear too.
    KGpuTraceCall call = Call(KGpuTraceOp::Clear, colour, depth, stencil, s);
    std::copy_n(rgba, 4, call.Floats);
    call.Floats[4] = z;
    Record(call);
}

void KGpuTraceRecorder::InvalidateMipmaps(KGpuTarget& target)
{
    Device->InvalidateMipmaps(target);
    Record(Call(KGpuTraceOp::InvalidateMipmaps, TargetIndex(&target)));
}

// The picture is read before the present hands the back buffer over.
void KGpuTraceRecorder::SwapBuffers()
{
    // Only the first present after Arm gives the picture; Presented keeps a later one from
    // replacing it.
    if (Recording && !Presented) {
        KGpuTarget* back = Device->GetBackBuffer();
        Trace.Width = back->Width;
        Trace.Height = back->Height;
        Trace.Picture.resize(back->ByteSize());
        // A failed read empties the picture but does not stop the recording, so a finished trace
        // can have no picture.
        if (!Device->ReadBack(*back, nullptr, Trace.Picture.data(), Trace.Picture.size()))
            Trace.Picture.clear();
        Presented = true;
    }
    Device->SwapBuffers();
    Record(Call(KGpuTraceOp::SwapBuffers));
}

// The frame ends once its present's fence has been both issued and waited
// for, whichever order the renderer takes them in.
void KGpuTraceRecorder::IssueFence()
{
    Device->IssueFence();
    Record(Call(KGpuTraceOp::IssueFence));
    // A fence issued before the present does not count, since Presented is still false then.
    // Present, issue, wait ends the frame in WaitFence; present, wait, issue ends it here. The
    // closing call is recorded before Recording goes false, or the frame would lack it.
    Fenced = Fenced || Presented;
    if (Recording && Fenced && Waited) {
        Recording = false;
        Done = true;
    }
}

bool KGpuTraceRecorder::WaitFence()
{
    const bool passed = Device->WaitFence();
    Record(Call(KGpuTraceOp::WaitFence));
    // The wait counts whether or not it passed; the result matters only to the caller.
    Waited = Waited || Presented;
    if (Recording && Fenced && Waited) {
        Recording = false;
        Done = true;
    }
    return passed;
}

// ---- Drawing ----

std::unique_ptr<KGpuTexture> KGpuTraceRecorder::CreateTexture(KGpuTextureFormat format, int32_t width, int32_t height,
                                                              bool cube, const KGpuTextureLevel* levels,
                                                              int32_t levelCount, bool generateMipmaps)
{
    auto texture = Device->CreateTexture(format, width, height, cube, levels, levelCount, generateMipmaps);
    if (Remember(Textures, texture, Trace.Textures.size()) == kGpuTraceNone)
        return texture;
    KGpuTraceTexture copy{format, width, height, cube, generateMipmaps, {}};
    // A cube has a full set of levels for each of six faces: with a levelCount of 3 it gives 18
    // entries, a flat texture 3. The bytes are copied because the caller's memory need not outlast
    // this call.
    for (int32_t i = 0; i < levelCount * (cube ? 6 : 1); ++i) {
        const auto* bytes = static_cast<const uint8_t*>(levels[i].Data);
        copy.Levels.push_back({std::vector<uint8_t>(bytes, bytes + levels[i].Size), levels[i].Width, levels[i].Height});
    }
    // This happens during a recorded frame as well, so a texture made in mid-frame has an index
    // too; the replay makes it before the frame starts.
    Trace.Textures.push_back(std::move(copy));
    return texture;
}

void KGpuTraceRecorder::BindTexture(int32_t unit, KGpuTexture* texture, const KGpuSampler& sampler)
{
    Device->BindTexture(unit, texture, sampler);
    KGpuTraceCall call = Call(KGpuTraceOp::BindTexture, unit, IndexOf(Textures, texture));
    call.Sampler = sampler;
    // BindTargetTexture uses the same kind and key, so a texture and a target bound in turn to one
    // unit replace each other, and the prologue holds just the later.
    Keep(StateKind::Texture, unit, call);
    Record(call);
}

void KGpuTraceRecorder::BindTargetTexture(int32_t unit, KGpuTarget* target, const KGpuSampler& sampler)
{
    Device->BindTargetTexture(unit, target, sampler);
    KGpuTraceCall call = Call(KGpuTraceOp::BindTargetTexture, unit, TargetIndex(target));
    call.Sampler = sampler;
    Keep(StateKind::Texture, unit, call);
    Record(call);
}

void KGpuTraceRecorder::UnbindTextures()
{
    Device->UnbindTextures();
    // Without this the prologue would bind textures that the program had already let go.
    for (auto it = State.begin(); it != State.end();)
        it = it->first.first == StateKind::Texture ? State.erase(it) : std::next(it);
    Record(Call(KGpuTraceOp::UnbindTextures));
}

std::unique_ptr<KGpuProgram> KGpuTraceRecorder::CreateProgram(const std::string& vertex, const std::string& fragment,
                                                              std::string& log)
{
    auto program = Device->CreateProgram(vertex, fragment, log);
    if (Remember(Programs, program, Trace.Programs.size()) != kGpuTraceNone)
        Trace.Programs.push_back({vertex, fragment});
    return program;
}

int32_t KGpuTraceRecorder::GetUniformLocation(KGpuProgram& program, const char* name)
{
    const int32_t location = Device->GetUniformLocation(program, name);
    const int32_t index = IndexOf(Programs, &program);
    // A negative location means the program has no such active uniform. The first name asked for a
    // location is the one kept; a second name for it, as GLSL allows for an array and its element
    // 0, adds nothing. SetUniform can record only locations looked up here, as it has no other way
    // to a name.
    if (location >= 0 && index != kGpuTraceNone && !UniformAt.count({index, location})) {
        UniformAt[{index, location}] = int32_t(Trace.Uniforms.size());
        Trace.Uniforms.push_back({index, name});
    }
    return location;
}

void KGpuTraceRecorder::UseProgram(KGpuProgram* program)
{
    Device->UseProgram(program);
    // SetUniform needs this, because the uniform calls carry only a location, and the same number
    // can mean different uniforms in two programs.
    CurrentProgram = IndexOf(Programs, program);
    const KGpuTraceCall call = Call(KGpuTraceOp::UseProgram, CurrentProgram);
    Keep(StateKind::Program, 0, call);
    Record(call);
}

// A uniform is kept per program: it outlasts the program's leaving use.
void KGpuTraceRecorder::SetUniform(int32_t location, KGpuTraceCall call)
{
    auto found = UniformAt.find({CurrentProgram, location});
    if (location < 0 || found == UniformAt.end())
        return;
    // Callers leave Args[0] at 0 for this line to fill. The trace holds the uniform's index and
    // not its location, since a program linked again may place it elsewhere; the replay asks for
    // the location by name.
    call.Args[0] = found->second;
    Keep(StateKind::Uniform, found->second, call);
    Record(call);
}

void KGpuTraceRecorder::SetUniformInt(int32_t location, int32_t value)
{
    Device->SetUniformInt(location, value);
    SetUniform(location, Call(KGpuTraceOp::SetUniformInt, 0, value));
}

void KGpuTraceRecorder::SetUniformFloats(int32_t location, const float* values, int32_t count)
{
    Device->SetUniformFloats(location, values, count);
    KGpuTraceCall call = Call(KGpuTraceOp::SetUniformFloats, 0, count);
    // With a count of 3, three floats are copied and Floats[3] stays zero. The clamp limits the
    // copy to four and makes a negative count copy none.
    std::copy_n(values, std::clamp(count, 0, 4), call.Floats);
    SetUniform(location, call);
}

void KGpuTraceRecorder::SetUniformMatrix(int32_t location, const float* values16)
{
    Device->SetUniformMatrix(location, values16);
    KGpuTraceCall call = Call(KGpuTraceOp::SetUniformMatrix);
    std::copy_n(values16, 16, call.Floats);
    SetUniform(location, call);
}

std::unique_ptr<KGpuBuffer> KGpuTraceRecorder::CreateBuffer(KGpuBufferKind kind, size_t size, bool dynamic,
                                                            const void* data)
{
    auto buffer = Device->CreateBuffer(kind, size, dynamic, data);
    if (Remember(Buffers, buffer, Trace.Buffers.size()) == kGpuTraceNone)
        return buffer;
    // Zero-filled at full size even when no data is given, so that later writes have a mirror to
    // land in.
    KGpuTraceBuffer copy{kind, dynamic, std::vector<uint8_t>(size)};
    if (data)
        memcpy(copy.Bytes.data(), data, size);
    Trace.Buffers.push_back(std::move(copy));
    return buffer;
}

// Before the frame a write changes what the frame starts from; within it,
// the write is one of its calls.
void KGpuTraceRecorder::UpdateBuffer(KGpuBuffer& buffer, size_t offset, const void* data, size_t size, bool discard)
{
    Device->UpdateBuffer(buffer, offset, data, size, discard);
    const int32_t index = IndexOf(Buffers, &buffer);
    if (index == kGpuTraceNone || !data)
        return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t>& contents = Trace.Buffers[size_t(index)].Bytes;
    // While recording, the mirror must stay as the frame found it: the replay makes its buffers
    // from it and then runs the frame's writes itself. Outside a recording the write goes into the
    // mirror if it fits: in 64 bytes, 16 at offset 48 do, while 16 at offset 56 would end at 72
    // and are left out.
    if (!Recording) {
        if (offset + size <= contents.size())
            std::copy_n(bytes, size, contents.begin() + std::ptrdiff_t(offset));
        return;
    }
    KGpuTraceCall call = Call(KGpuTraceOp::UpdateBuffer, index, int32_t(offset), discard);
    // The size before appending is the index of the entry added next, so the first write of a
    // frame has payload 0.
    call.Payload = uint32_t(Trace.BufferWrites.size());
    Trace.BufferWrites.emplace_back(bytes, bytes + size);
    Record(call);
}

void KGpuTraceRecorder::SetVertexStreams(const KGpuVertexStream* streams, int32_t count)
{
    Device->SetVertexStreams(streams, count);
    // Buffer pointers become indices, as the addresses mean nothing on another device. The set is
    // stored even when no frame is being recorded, because the kept call may end up in the
    // prologue and names it by position.
    std::vector<KGpuTraceStream> set;
    for (int32_t i = 0; i < count; ++i)
        set.push_back({IndexOf(Buffers, streams[i].Buffer), streams[i].Location, streams[i].Components,
                       streams[i].Type});
    KGpuTraceCall call = Call(KGpuTraceOp::SetVertexStreams);
    call.Payload = uint32_t(Trace.StreamSets.size());
    Trace.StreamSets.push_back(std::move(set));
    Keep(StateKind::Streams, 0, call);
    Record(call);
}

void KGpuTraceRecorder::SetIndexBuffer(KGpuBuffer* indices)
{
    Device->SetIndexBuffer(indices);
    const KGpuTraceCall call = Call(KGpuTraceOp::SetIndexBuffer, IndexOf(Buffers, indices));
    Keep(StateKind::Index, 0, call);
    Record(call);
}

void KGpuTraceRecorder::DrawIndexed(KGpuPrimitive primitive, int32_t firstIndex, int32_t indexCount)
{
    Device->DrawIndexed(primitive, firstIndex, indexCount);
    // Draws set no state, so they are recorded without Keep, and one made before Arm does not
    // reach the trace.
    Record(Call(KGpuTraceOp::DrawIndexed, int32_t(primitive), firstIndex, indexCount));
}

void KGpuTraceRecorder::Draw(KGpuPrimitive primitive, int32_t firstVertex, int32_t vertexCount)
{
    Device->Draw(primitive, firstVertex, vertexCount);
    Record(Call(KGpuTraceOp::Draw, int32_t(primitive), firstVertex, vertexCount));
}

void KGpuTraceRecorder::SetRenderState(KGpuRenderState state, int32_t value)
{
    Device->SetRenderState(state, value);
    const KGpuTraceCall call = Call(KGpuTraceOp::SetRenderState, int32_t(state), value);
    // Keyed by the state itself, so many changes to one state before Arm come to a single call in
    // the prologue.
    Keep(StateKind::RenderState, int32_t(state), call);
    Record(call);
}

void KGpuTraceRecorder::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ)
{
    Device->SetViewport(x, y, width, height, minZ, maxZ);
    KGpuTraceCall call = Call(KGpuTraceOp::SetViewport, x, y, width, height);
    call.Floats[0] = minZ;
    call.Floats[1] = maxZ;
    // The Viewport kind sorts after Target, so the prologue sets this after binding slot 0, whose
    // own viewport would otherwise win.
    Keep(StateKind::Viewport, 0, call);
    Record(call);
}
