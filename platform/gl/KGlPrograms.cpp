// Programs and uniforms of the GL device.
//
// The pixel-centre convention. The engine's content was written for
// Direct3D 9, whose viewport maps clip x = -1 onto the centre of the first
// pixel, where GL puts its left edge: the whole picture sits half a pixel up
// and left of where GL would draw it. Rather than touch every shader and quad,
// every vertex shader is wrapped: the user's main is renamed and a new main
// calls it and moves the result half a pixel right and down on the picture,
// (+1/W, -1/H) in clip units times w, for the current viewport of W x H
// pixels. Clip y points to the picture's top for targets and window alike, so
// the sign is the same for both. The offset is a uniform the device sets when
// a program comes into use and whenever the viewport changes.
//
// Downwards the shift is 63/64 of half a pixel. An edge through pixel centres
// (a full-screen quad's top edge) would otherwise meet them exactly, and GL's
// tie rule for such an edge depends on the framebuffer's orientation: on a
// texture target it drops the top row that Direct3D's top-left rule keeps.
// Short of the centres by 1/128 pixel, the top edge keeps the row and a
// bottom edge through centres still leaves it out. Sideways GL's rule already
// matches (left edges include, right edges exclude), so x shifts exactly.
#include "platform/gl/KGlDevice.h"

#include <cstring>

namespace {

constexpr const char* kUserMain = "KilnUserMain";
constexpr const char* kPixelOffset = "KilnPixelOffset";

bool IsIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Renames every "main" that stands as a word before a '(' (the declaration
// and any prototype); line numbers stay, so the compiler's text still fits the source.
std::string RenameMain(const std::string& source)
{
    std::string result;
    result.reserve(source.size() + 64);
    size_t at = 0;
    for (;;) {
        size_t found = source.find("main", at);
        if (found == std::string::npos)
            break;
        size_t after = found + 4;
        bool word = (found == 0 || !IsIdentifierChar(source[found - 1])) &&
                    (after >= source.size() || !IsIdentifierChar(source[after]));
        size_t next = after;
        while (next < source.size() && (source[next] == ' ' || source[next] == '\t' || source[next] == '\r' ||
                                        source[next] == '\n'))
            ++next;
        result.append(source, at, found - at);
        result += (word && next < source.size() && source[next] == '(') ? kUserMain : "main";
        at = after;
    }
    result.append(source, at, std::string::npos);
    return result;
}

std::string WrapVertexShader(const std::string& source)
{
    std::string wrapped = RenameMain(source);
    wrapped += "\nuniform vec2 ";
    wrapped += kPixelOffset;
    wrapped += ";\nvoid main()\n{\n    ";
    wrapped += kUserMain;
    wrapped += "();\n    gl_Position.xy += ";
    wrapped += kPixelOffset;
    wrapped += " * gl_Position.w;\n}\n";
    return wrapped;
}

std::string ShaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string text(size_t(length > 0 ? length : 0), '\0');
    if (length > 0)
        glGetShaderInfoLog(shader, length, nullptr, text.data());
    return text.c_str();
}

std::string ProgramLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string text(size_t(length > 0 ? length : 0), '\0');
    if (length > 0)
        glGetProgramInfoLog(program, length, nullptr, text.data());
    return text.c_str();
}

// 0 when it does not compile; the compiler's text joins log under the stage's name.
GLuint CompileStage(GLenum stage, const std::string& source, const char* stageName, std::string& log)
{
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    log += stageName;
    log += " shader:\n";
    log += ShaderLog(shader);
    glDeleteShader(shader);
    return 0;
}

} // namespace

KGlProgram::~KGlProgram()
{
    if (!Name || !Link->Device)
        return;
    Link->Device->ForgetProgram(this);
    glDeleteProgram(Name);
}

std::unique_ptr<KGpuProgram> KGlDevice::CreateProgram(const std::string& vertex, const std::string& fragment,
                                                      std::string& log)
{
    log.clear();
    GLuint vertexShader = CompileStage(GL_VERTEX_SHADER, WrapVertexShader(vertex), "vertex", log);
    GLuint fragmentShader = CompileStage(GL_FRAGMENT_SHADER, fragment, "fragment", log);
    if (!vertexShader || !fragmentShader) {
        glDeleteShader(vertexShader);
        glDeleteShader(fragmentShader);
        return nullptr;
    }
    auto program = std::make_unique<KGlProgram>(Link);
    program->Name = glCreateProgram();
    glAttachShader(program->Name, vertexShader);
    glAttachShader(program->Name, fragmentShader);
    glLinkProgram(program->Name);
    glDetachShader(program->Name, vertexShader);
    glDetachShader(program->Name, fragmentShader);
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program->Name, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        log += "link:\n";
        log += ProgramLog(program->Name);
        return nullptr;
    }
    program->PixelOffsetLocation = glGetUniformLocation(program->Name, kPixelOffset);
    return program;
}

int32_t KGlDevice::GetUniformLocation(KGpuProgram& program, const char* name)
{
    if (!name)
        return -1;
    return glGetUniformLocation(static_cast<KGlProgram&>(program).Name, name);
}

void KGlDevice::UseProgram(KGpuProgram* program)
{
    auto* gl = static_cast<KGlProgram*>(program);
    if (gl == CurrentProgram)
        return;
    glUseProgram(gl ? gl->Name : 0);
    CurrentProgram = gl;
    if (gl)
        UploadPixelOffset(*gl);
}

void KGlDevice::UploadPixelOffset(KGlProgram& program)
{
    const float offset[2] = {1.0f / float(ViewportWidth), -(63.0f / 64.0f) / float(ViewportHeight)};
    if (program.PixelOffsetSet && program.PixelOffset[0] == offset[0] && program.PixelOffset[1] == offset[1])
        return;
    glUniform2fv(program.PixelOffsetLocation, 1, offset);
    program.PixelOffset[0] = offset[0];
    program.PixelOffset[1] = offset[1];
    program.PixelOffsetSet = true;
}

void KGlDevice::SetUniformInt(int32_t location, int32_t value)
{
    if (CurrentProgram && location >= 0)
        glUniform1i(location, value);
}

void KGlDevice::SetUniformFloats(int32_t location, const float* values, int32_t count)
{
    if (!CurrentProgram || location < 0 || !values)
        return;
    switch (count) {
    case 1: glUniform1fv(location, 1, values); break;
    case 2: glUniform2fv(location, 1, values); break;
    case 3: glUniform3fv(location, 1, values); break;
    case 4: glUniform4fv(location, 1, values); break;
    default: break;
    }
}

void KGlDevice::SetUniformMatrix(int32_t location, const float* values16)
{
    if (CurrentProgram && location >= 0 && values16)
        glUniformMatrix4fv(location, 1, GL_FALSE, values16);
}

void KGlDevice::ForgetProgram(const KGlProgram* program)
{
    if (CurrentProgram != program)
        return;
    glUseProgram(0);
    CurrentProgram = nullptr;
}
