// Buffers, vertex streams, draws, render states and the viewport of the GL device.
//
// Vertex input is one vertex array object, bound for the device's life; each
// attribute reads its own tightly packed buffer. The streams last specified
// are remembered, so drawing the same mesh again specifies nothing.
//
// No draw reads past a buffer: a draw is dropped when its index range runs
// past the index buffer or an index in it reaches past the shortest vertex
// stream, or when its vertex range does. Index buffers keep a shadow copy on
// the CPU for that check; meshes are small and the range last checked is
// remembered, so repeated draws of one mesh pay nothing.
#include "platform/gl/KGlDevice.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

bool PrimitiveOf(KGpuPrimitive primitive, GLenum& mode)
{
    switch (primitive) {
    case KGpuPrimitive::TriangleList: mode = GL_TRIANGLES; return true;
    case KGpuPrimitive::TriangleStrip: mode = GL_TRIANGLE_STRIP; return true;
    case KGpuPrimitive::LineList: mode = GL_LINES; return true;
    case KGpuPrimitive::LineStrip: mode = GL_LINE_STRIP; return true;
    case KGpuPrimitive::PointList: mode = GL_POINTS; return true;
    }
    return false;
}

bool BlendFactorOf(int32_t value, GLenum& factor)
{
    static const GLenum factors[] = {
        GL_ZERO,      GL_ONE,       GL_SRC_COLOR,           GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
        GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
    };
    if (value < 0 || value >= int32_t(std::size(factors)))
        return false;
    factor = factors[value];
    return true;
}

bool BlendOpOf(int32_t value, GLenum& op)
{
    static const GLenum ops[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    if (value < 0 || value >= int32_t(std::size(ops)))
        return false;
    op = ops[value];
    return true;
}

bool CompareOf(int32_t value, GLenum& func)
{
    static const GLenum funcs[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    if (value < 0 || value >= int32_t(std::size(funcs)))
        return false;
    func = funcs[value];
    return true;
}

size_t ElementBytes(const KGpuVertexStream& stream)
{
    return stream.Type == KGpuAttribType::UByte4Norm ? 4 : size_t(stream.Components) * sizeof(float);
}

GLenum UsageOf(bool dynamic) { return dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW; }

} // namespace

// ---- Buffers ----

KGlBuffer::~KGlBuffer()
{
    if (!Name || !Link->Device)
        return;
    Link->Device->ForgetBuffer(this);
    glDeleteBuffers(1, &Name);
}

uint16_t KGlBuffer::MaxIndex(size_t first, size_t count)
{
    if (MemoValid && MemoFirst == first && MemoCount == count)
        return MemoMax;
    const auto begin = Shadow.begin() + std::ptrdiff_t(first);
    MemoMax = count ? *std::max_element(begin, begin + std::ptrdiff_t(count)) : 0;
    MemoFirst = first;
    MemoCount = count;
    MemoValid = true;
    return MemoMax;
}

// A discarded buffer's old contents are undefined on the GPU; the shadow
// calls them zero and the device uploads it whole, so both agree.
void KGlBuffer::ShadowWrite(size_t offset, const void* data, size_t size, bool discard)
{
    Shadow.resize(Size / 2);
    if (discard)
        std::fill(Shadow.begin(), Shadow.end(), uint16_t(0));
    if (data)
        memcpy(reinterpret_cast<uint8_t*>(Shadow.data()) + offset, data, std::min(size, Shadow.size() * 2 - offset));
    MemoValid = false;
}

std::unique_ptr<KGpuBuffer> KGlDevice::CreateBuffer(KGpuBufferKind kind, size_t size, bool dynamic, const void* data)
{
    if (size == 0 || size > size_t(std::numeric_limits<GLsizeiptr>::max()))
        return nullptr;
    auto buffer = std::make_unique<KGlBuffer>(Link);
    buffer->Kind = kind;
    buffer->Size = size;
    buffer->Dynamic = dynamic;
    glGenBuffers(1, &buffer->Name);
    // The copy target leaves the vertex array's element binding alone.
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->Name);
    if (kind == KGpuBufferKind::Index) {
        // Indices never come from undefined memory: what the caller did not give is zero.
        buffer->ShadowWrite(0, data, size, true);
        glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(size), nullptr, UsageOf(dynamic));
        glBufferSubData(GL_COPY_WRITE_BUFFER, 0, GLsizeiptr(size & ~size_t(1)), buffer->ShadowData());
    } else {
        glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(size), data, UsageOf(dynamic));
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return buffer;
}

void KGlDevice::UpdateBuffer(KGpuBuffer& buffer, size_t offset, const void* data, size_t size, bool discard)
{
    auto& gl = static_cast<KGlBuffer&>(buffer);
    if (!data || offset > gl.Size || size > gl.Size - offset)
        return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, gl.Name);
    if (gl.Kind == KGpuBufferKind::Index) {
        gl.ShadowWrite(offset, data, size, discard);
        if (discard)
            glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(gl.Size), nullptr, UsageOf(gl.Dynamic));
        const size_t from = discard ? 0 : offset;
        const size_t bytes = discard ? (gl.Size & ~size_t(1)) : size;
        glBufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(from), GLsizeiptr(bytes),
                        reinterpret_cast<const uint8_t*>(gl.ShadowData()) + from);
    } else {
        // Orphaning: the driver hands out fresh storage instead of waiting for draws still reading the old.
        if (discard)
            glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(gl.Size), nullptr, UsageOf(gl.Dynamic));
        glBufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(offset), GLsizeiptr(size), data);
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

void KGlDevice::ForgetBuffer(const KGlBuffer* buffer)
{
    // GL detaches a deleted buffer from the bound vertex array; the next
    // SetVertexStreams must specify everything again.
    for (int32_t i = 0; i < StreamCount; ++i) {
        if (Streams[size_t(i)].Buffer == buffer) {
            StreamCount = 0;
            StreamVertexCount = 0;
            StreamsValid = false;
            break;
        }
    }
    if (IndexBuffer == buffer)
        IndexBuffer = nullptr;
}

// ---- Vertex streams and draws ----

void KGlDevice::MakeVertexArray()
{
    glGenVertexArrays(1, &VertexArray);
    glBindVertexArray(VertexArray);
}

bool KGlDevice::StreamsEqual(const KGpuVertexStream* streams, int32_t count) const
{
    if (!StreamsValid || count != StreamCount)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        const KGpuVertexStream& a = streams[i];
        const KGpuVertexStream& b = Streams[size_t(i)];
        if (a.Buffer != b.Buffer || a.Location != b.Location || a.Components != b.Components || a.Type != b.Type)
            return false;
    }
    return true;
}

bool KGlDevice::StreamUsable(const KGpuVertexStream& stream) const
{
    const int32_t maxLocation = std::min(Caps.MaxVertexAttribs, 32);
    if (!stream.Buffer || stream.Buffer->Kind != KGpuBufferKind::Vertex)
        return false;
    if (stream.Location < 0 || stream.Location >= maxLocation)
        return false;
    if (stream.Type == KGpuAttribType::UByte4Norm)
        return stream.Components == 4;
    return stream.Type == KGpuAttribType::Float && stream.Components >= 1 && stream.Components <= 4;
}

void KGlDevice::SetVertexStreams(const KGpuVertexStream* streams, int32_t count)
{
    if (count < 0 || count > kMaxStreams || (count > 0 && !streams))
        count = 0;
    if (StreamsEqual(streams, count))
        return;
    uint32_t enabled = 0;
    // No attribute read means nothing to overrun.
    size_t vertices = std::numeric_limits<size_t>::max();
    bool usable = true;
    for (int32_t i = 0; i < count; ++i) {
        const KGpuVertexStream& stream = streams[i];
        Streams[size_t(i)] = stream;
        if (!StreamUsable(stream)) {
            usable = false;
            continue;
        }
        const bool bytes = stream.Type == KGpuAttribType::UByte4Norm;
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<KGlBuffer*>(stream.Buffer)->Name);
        // Colours are Direct3D's B, G, R, A bytes; GL_BGRA as the size swizzles them into r, g, b, a.
        glVertexAttribPointer(GLuint(stream.Location), bytes ? GL_BGRA : stream.Components,
                              bytes ? GL_UNSIGNED_BYTE : GL_FLOAT, bytes ? GL_TRUE : GL_FALSE, 0, nullptr);
        enabled |= 1u << stream.Location;
        vertices = std::min(vertices, stream.Buffer->Size / ElementBytes(stream));
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (uint32_t location = 0; location < 32; ++location) {
        const uint32_t bit = 1u << location;
        if ((enabled & bit) && !(EnabledAttribs & bit))
            glEnableVertexAttribArray(location);
        else if (!(enabled & bit) && (EnabledAttribs & bit))
            glDisableVertexAttribArray(location);
    }
    EnabledAttribs = enabled;
    StreamCount = count;
    StreamsValid = true;
    // A stream the device cannot read blocks every draw until the streams are set again.
    StreamVertexCount = usable ? vertices : 0;
}

void KGlDevice::SetIndexBuffer(KGpuBuffer* indices)
{
    auto* gl = static_cast<KGlBuffer*>(indices);
    if (gl && gl->Kind != KGpuBufferKind::Index)
        gl = nullptr;
    if (gl == IndexBuffer)
        return;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl ? gl->Name : 0);
    IndexBuffer = gl;
}

void KGlDevice::DrawIndexed(KGpuPrimitive primitive, int32_t firstIndex, int32_t indexCount)
{
    GLenum mode;
    if (!PrimitiveOf(primitive, mode) || !CurrentProgram || !IndexBuffer || firstIndex < 0 || indexCount < 1)
        return;
    const size_t first = size_t(firstIndex), count = size_t(indexCount);
    if (first + count > IndexBuffer->Size / 2)
        return;
    if (size_t(IndexBuffer->MaxIndex(first, count)) >= StreamVertexCount)
        return;
    DoPendingDepthClear();
    glDrawElements(mode, indexCount, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(first * 2));
    ++DrawCount;
}

void KGlDevice::Draw(KGpuPrimitive primitive, int32_t firstVertex, int32_t vertexCount)
{
    GLenum mode;
    if (!PrimitiveOf(primitive, mode) || !CurrentProgram || firstVertex < 0 || vertexCount < 1)
        return;
    if (size_t(firstVertex) + size_t(vertexCount) > StreamVertexCount)
        return;
    DoPendingDepthClear();
    glDrawArrays(mode, firstVertex, vertexCount);
    ++DrawCount;
}

// ---- Render states ----

void KGlDevice::SetDefaultStates()
{
    // Passes draw with a collapsed depth range and rely on less-or-equal.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // Facing is decided in clip space, where y points to the picture's top
    // for targets and window alike: counter-clockwise on the picture is the front.
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_ADD);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    State = KStateShadow();
    SetCull(int32_t(KGpuCull::Clockwise));
}

void KGlDevice::SetRenderState(KGpuRenderState state, int32_t value)
{
    switch (state) {
    case KGpuRenderState::Blend:
    case KGpuRenderState::SrcBlend:
    case KGpuRenderState::DestBlend:
    case KGpuRenderState::BlendOp: SetBlendState(state, value); break;
    case KGpuRenderState::DepthTest:
    case KGpuRenderState::DepthWrite:
    case KGpuRenderState::DepthFunc: SetDepthState(state, value); break;
    case KGpuRenderState::Cull: SetCull(value); break;
    case KGpuRenderState::ColorWrite:
        State.ColourMask = value & 15;
        glColorMask((value & 1) != 0, (value & 2) != 0, (value & 4) != 0, (value & 8) != 0);
        break;
    case KGpuRenderState::Scissor:
        State.Scissor = value != 0;
        if (State.Scissor)
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
        break;
    }
}

void KGlDevice::SetBlendState(KGpuRenderState state, int32_t value)
{
    GLenum gl;
    switch (state) {
    case KGpuRenderState::Blend:
        State.Blend = value != 0;
        if (State.Blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        break;
    case KGpuRenderState::SrcBlend:
        if (BlendFactorOf(value, gl)) {
            State.Src = gl;
            glBlendFunc(State.Src, State.Dest);
        }
        break;
    case KGpuRenderState::DestBlend:
        if (BlendFactorOf(value, gl)) {
            State.Dest = gl;
            glBlendFunc(State.Src, State.Dest);
        }
        break;
    case KGpuRenderState::BlendOp:
        if (BlendOpOf(value, gl))
            glBlendEquation(gl);
        break;
    default: break;
    }
}

void KGlDevice::SetDepthState(KGpuRenderState state, int32_t value)
{
    GLenum gl;
    switch (state) {
    case KGpuRenderState::DepthTest:
        // GL writes no depth without the test, as Direct3D's z-enable off does.
        State.DepthTest = value != 0;
        if (State.DepthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        break;
    case KGpuRenderState::DepthWrite:
        State.DepthWrite = value != 0;
        glDepthMask(State.DepthWrite ? GL_TRUE : GL_FALSE);
        break;
    case KGpuRenderState::DepthFunc:
        if (CompareOf(value, gl))
            glDepthFunc(gl);
        break;
    default: break;
    }
}

void KGlDevice::SetCull(int32_t value)
{
    switch (KGpuCull(value)) {
    case KGpuCull::None:
        glDisable(GL_CULL_FACE);
        State.CullMode = 0;
        break;
    case KGpuCull::Clockwise:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        State.CullMode = GL_BACK;
        break;
    case KGpuCull::CounterClockwise:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        State.CullMode = GL_FRONT;
        break;
    }
}

// ---- Viewport ----

int32_t KGlDevice::TargetHeight() const { return Bound[0] ? Bound[0]->Height : ViewportHeight; }

// Binding a target makes the viewport and the scissor box the whole target, as Direct3D did.
void KGlDevice::FullViewport(int32_t width, int32_t height)
{
    ViewportX = ViewportY = 0;
    ViewportWidth = width;
    ViewportHeight = height;
    ViewportMinZ = 0.0f;
    ViewportMaxZ = 1.0f;
    ApplyViewport();
    glScissor(0, 0, width, height);
}

void KGlDevice::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ)
{
    if (width < 1 || height < 1)
        return;
    ViewportX = x;
    ViewportY = y;
    ViewportWidth = width;
    ViewportHeight = height;
    ViewportMinZ = minZ;
    ViewportMaxZ = maxZ;
    ApplyViewport();
}

void KGlDevice::ApplyViewport()
{
    // Targets keep the picture's top row at y = 0; the window's y = 0 is its bottom row.
    const int32_t y = DrawingToWindow ? TargetHeight() - ViewportY - ViewportHeight : ViewportY;
    glViewport(ViewportX, y, ViewportWidth, ViewportHeight);
    glDepthRangef(ViewportMinZ, ViewportMaxZ);
    if (CurrentProgram)
        UploadPixelOffset(*CurrentProgram);
}
