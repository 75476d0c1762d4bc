/*
 * Draws a recorded trace on a window and device of its own. The constructor makes the resources in
 * the order of the trace's lists, so that an index in a call finds its object by position, and
 * then runs the prologue once. DrawFrame runs the frame's calls and can be repeated. Both go
 * through Execute, which turns each stored call back into a device call, with indices resolved to
 * pointers and uniform locations of this device.
 */
#include "platform/trace/KGpuTraceReplay.h"

#include "platform/KPlatformWindow.h"

#include <string>

namespace {

// Gives null for kGpuTraceNone and for an index outside the list, so a call that named no resource
// is replayed with null.
template <typename Resource> Resource* At(const std::vector<std::unique_ptr<Resource>>& resources, int32_t index)
{
    return index >= 0 && size_t(index) < resources.size() ? resources[size_t(index)].get() : nullptr;
}

} // namespace

KGpuTraceReplay::KGpuTraceReplay(const KGpuTrace& trace) : Trace(trace)
{
    // A trace without a size or without frame calls gets no window and no device.
    if (trace.Width < 1 || trace.Height < 1 || trace.Frame.empty())
        return;
    Window = KPlatformWindow::Create("trace", trace.Width, trace.Height, KWindowStyle::Windowed);
    Device = KCreateGlDevice();
    if (!Window || !Device->Create(*Window, trace.Width, trace.Height, false))
        return;
    // Must come before the prologue, which holds only the render states set since the program's
    // last SetDefaultStates and relies on defaults for the rest.
    Device->SetDefaultStates();
    Ready = MakeResources();
    for (const KGpuTraceCall& call : Trace.Prologue)
        Execute(call);
}

KGpuTraceReplay::~KGpuTraceReplay()
{
    // Resources go before the device that made them. The window is a member not touched here, so
    // it is still there when the device is released.
    Textures.clear();
    Programs.clear();
    Buffers.clear();
    Targets.clear();
    DepthBuffers.clear();
    Device.reset();
}

// Every resource the traced program had made by the end of its frame, made
// again from the trace's copies; uniforms are looked up once, here.
bool KGpuTraceReplay::MakeResources()
{
    for (const KGpuTraceTexture& texture : Trace.Textures) {
        std::vector<KGpuTextureLevel> levels;
        for (const KGpuTraceTexture::Level& level : texture.Levels)
            levels.push_back({level.Bytes.data(), level.Bytes.size(), level.Width, level.Height});
        // Undoes the recorder's flattening, as CreateTexture wants the count for one face: a
        // cube's 18 stored levels give 3, a flat texture's 3 stay 3.
        const int32_t perFace = int32_t(levels.size()) / (texture.Cube ? 6 : 1);
        Textures.push_back(Device->CreateTexture(texture.Format, texture.Width, texture.Height, texture.Cube,
                                                 levels.data(), perFace, texture.GenerateMipmaps));
    }
    for (const KGpuTraceProgram& program : Trace.Programs) {
        std::string log;
        Programs.push_back(Device->CreateProgram(program.Vertex, program.Fragment, log));
        if (!Programs.back())
            return false;
    }
    for (const KGpuTraceBuffer& buffer : Trace.Buffers)
        Buffers.push_back(Device->CreateBuffer(buffer.Kind, buffer.Bytes.size(), buffer.Dynamic, buffer.Bytes.data()));
    for (const KGpuTraceTarget& target : Trace.Targets)
        Targets.push_back(
            Device->CreateTarget(target.Width, target.Height, target.Format, target.Mipmaps, target.OwnDepth));
    for (const KGpuTraceTarget& depth : Trace.DepthBuffers)
        DepthBuffers.push_back(Device->CreateDepthBuffer(depth.Width, depth.Height));
    for (const KGpuTraceUniform& uniform : Trace.Uniforms) {
        KGpuProgram* program = At(Programs, uniform.Program);
        // A location is stored even when there is no program, as -1, so that positions here match
        // the trace's uniform indices.
        UniformLocations.push_back(program ? Device->GetUniformLocation(*program, uniform.Name.c_str()) : -1);
    }
    // Needs Buffers filled first, since the indices become pointers here once and draws then use
    // the sets as they are.
    for (const std::vector<KGpuTraceStream>& set : Trace.StreamSets) {
        StreamSets.emplace_back();
        for (const KGpuTraceStream& stream : set)
            StreamSets.back().push_back({At(Buffers, stream.Buffer), stream.Location, stream.Components, stream.Type});
    }
    return true;
}

void KGpuTraceReplay::DrawFrame()
{
    // The prologue is not run again, so a second frame starts from the state the first one left.
    // Execute uses Device without a test, so the constructor must have made it.
    for (const KGpuTraceCall& call : Trace.Frame)
        Execute(call);
}

std::vector<uint8_t> KGpuTraceReplay::DrawFrameReadingPicture()
{
    std::vector<uint8_t> picture;
    // Setting this makes Execute read the back buffer when it reaches SwapBuffers. It must be null
    // again before returning, because it points at a local. The result is empty if the read failed
    // or the frame has no present.
    PictureOut = &picture;
    DrawFrame();
    PictureOut = nullptr;
    return picture;
}

KGpuTarget* KGpuTraceReplay::Target(int32_t index) const
{
    return index == kGpuTraceBackBuffer ? Device->GetBackBuffer() : At(Targets, index);
}

void KGpuTraceReplay::Execute(const KGpuTraceCall& call)
{
    // What each argument means depends on the operation and is listed beside KGpuTraceOp; the
    // order must match what the recorder stored.
    const int32_t* a = call.Args;
    switch (call.Op) {
    case KGpuTraceOp::SetDefaultStates: Device->SetDefaultStates(); break;
    case KGpuTraceOp::BindTarget: Device->BindTarget(a[0], Target(a[1])); break;
    case KGpuTraceOp::BindDepth:
        Device->BindDepth(a[0] == kGpuTraceBackBuffer ? Device->GetBackBufferDepth() : At(DepthBuffers, a[0]));
        break;
    case KGpuTraceOp::Clear: Device->Clear(a[0] != 0, call.Floats, a[1] != 0, call.Floats[4], a[2] != 0, a[3]); break;
    case KGpuTraceOp::InvalidateMipmaps:
        // The device takes a reference, so a target that resolves to null is skipped.
        if (KGpuTarget* target = Target(a[0]))
            Device->InvalidateMipmaps(*target);
        break;
    case KGpuTraceOp::SwapBuffers:
        // Read before the swap, as the recorder does, so that both pictures show the back buffer
        // at the same moment.
        if (PictureOut) {
            KGpuTarget* back = Device->GetBackBuffer();
            PictureOut->resize(back->ByteSize());
            if (!Device->ReadBack(*back, nullptr, PictureOut->data(), PictureOut->size()))
                PictureOut->clear();
        }
        Device->SwapBuffers();
        break;
    case KGpuTraceOp::IssueFence: Device->IssueFence(); break;
    case KGpuTraceOp::WaitFence: Device->WaitFence(); break;
    case KGpuTraceOp::BindTexture: Device->BindTexture(a[0], At(Textures, a[1]), call.Sampler); break;
    case KGpuTraceOp::BindTargetTexture: Device->BindTargetTexture(a[0], Target(a[1]), call.Sampler); break;
    case KGpuTraceOp::UnbindTextures: Device->UnbindTextures(); break;
    case KGpuTraceOp::UseProgram: Device->UseProgram(At(Programs, a[0])); break;
    // Here a[0] is an index into the trace's uniforms, not a location. The value goes to the
    // program in use, so the matching UseProgram must have run before it.
    case KGpuTraceOp::SetUniformInt: Device->SetUniformInt(UniformLocations[size_t(a[0])], a[1]); break;
    case KGpuTraceOp::SetUniformFloats:
        Device->SetUniformFloats(UniformLocations[size_t(a[0])], call.Floats, a[1]);
        break;
    case KGpuTraceOp::SetUniformMatrix: Device->SetUniformMatrix(UniformLocations[size_t(a[0])], call.Floats); break;
    case KGpuTraceOp::UpdateBuffer:
        if (KGpuBuffer* buffer = At(Buffers, a[0])) {
            // Payload picks the bytes, and their number is the size of the write; a[1] is the
            // offset and a[2] the discard flag.
            const std::vector<uint8_t>& bytes = Trace.BufferWrites[call.Payload];
            Device->UpdateBuffer(*buffer, size_t(a[1]), bytes.data(), bytes.size(), a[2] != 0);
        }
        break;
    case KGpuTraceOp::SetVertexStreams: {
        const std::vector<KGpuVertexStream>& set = StreamSets[call.Payload];
        Device->SetVertexStreams(set.data(), int32_t(set.size()));
        break;
    }
    case KGpuTraceOp::SetIndexBuffer: Device->SetIndexBuffer(At(Buffers, a[0])); break;
    case KGpuTraceOp::DrawIndexed: Device->DrawIndexed(KGpuPrimitive(a[0]), a[1], a[2]); break;
    case KGpuTraceOp::Draw: Device->Draw(KGpuPrimitive(a[0]), a[1], a[2]); break;
    case KGpuTraceOp::SetRenderState: Device->SetRenderState(KGpuRenderState(a[0]), a[1]); break;
    case KGpuTraceOp::SetViewport: Device->SetViewport(a[0], a[1], a[2], a[3], call.Floats[0], call.Floats[1]); break;
    }
}
