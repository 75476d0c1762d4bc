// Programs and uniforms of the null device.
//
// Nothing is compiled: a program's uniforms are read from the declarations
// in its two texts. The scan knows just enough GLSL for that - comments and
// preprocessor lines are skipped, struct definitions are remembered, and
// each "uniform <type> <name>[<n>], ...;" outside a block becomes uniforms,
// a struct expanded into "name.member" and an array into "name[i]" (its
// first element also answers to the bare name, as GL's does). A name both
// stages declare is one uniform.
#include "platform/null/KNullGpuDevice.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Identifiers, numbers and single punctuation characters, without comments
// and preprocessor lines.
std::vector<std::string> Tokens(const std::string& text)
{
    // lineStart is true until a token is seen on the line; blanks leave it alone, so an indented
    // '#' still starts a preprocessor line.
    std::vector<std::string> tokens;
    size_t at = 0;
    bool lineStart = true;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '\n') {
            lineStart = true;
            ++at;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++at;
        } else if (lineStart && c == '#') {
            // The skip stops on the newline itself, so the next round sets lineStart again. With
            // no newline left, find gives npos, which ends the loop.
            at = text.find('\n', at);
        } else if (text.compare(at, 2, "//") == 0) {
            at = text.find('\n', at);
        } else if (text.compare(at, 2, "/*") == 0) {
            at = text.find("*/", at + 2);
            // npos must stay as it is: adding 2 would wrap round to 1 and scan the text again from
            // near its start.
            at = at == std::string::npos ? at : at + 2;
        } else if (IsWordChar(c)) {
            size_t end = at;
            while (end < text.size() && IsWordChar(text[end]))
                ++end;
            tokens.push_back(text.substr(at, end - at));
            at = end;
            lineStart = false;
        } else {
            // A number with a point becomes three tokens: 0.5 gives "0", "." and "5". That does no
            // harm, since only declarations are read.
            tokens.emplace_back(1, c);
            ++at;
            lineStart = false;
        }
    }
    return tokens;
}

struct KMember {
    std::string Type, Name;
    int32_t Elements; // 0: not an array
};
using KStructs = std::map<std::string, std::vector<KMember>>;

bool IsQualifier(const std::string& token)
{
    static const char* const kQualifiers[] = {"lowp", "mediump", "highp", "const", "flat", "smooth"};
    for (const char* qualifier : kQualifiers)
        if (token == qualifier)
            return true;
    return false;
}

// "name", "name[n]" and the commas between them, up to the ';'; at is left past it.
std::vector<KMember> Declarators(const std::vector<std::string>& tokens, size_t& at, const std::string& type)
{
    std::vector<KMember> members;
    while (at < tokens.size() && tokens[at] != ";") {
        if (tokens[at] == ",") {
            ++at;
            continue;
        }
        // Each round takes at least this one token, so the loop ends even on malformed text. For
        // "a, b[3];" the result is a with 0 elements and b with 3.
        KMember member{type, tokens[at++], 0};
        if (at + 2 < tokens.size() && tokens[at] == "[") {
            member.Elements = std::atoi(tokens[at + 1].c_str());
            while (at < tokens.size() && tokens[at] != "]")
                ++at;
            ++at;
        }
        // An initialiser's expression is not a name; its commas may sit in brackets.
        if (at < tokens.size() && tokens[at] == "=") {
            // Only a comma at depth 0 ends the initialiser. In "a = vec2(1, 2), b" the first comma
            // is met at depth 1 and skipped, the second ends the expression, and b is read as the
            // next name.
            for (int depth = 0; at < tokens.size() && tokens[at] != ";" && (depth > 0 || tokens[at] != ","); ++at)
                depth += tokens[at] == "(" ? 1 : tokens[at] == ")" ? -1 : 0;
        }
        members.push_back(member);
    }
    // If the text ends without a ';' this leaves at one past the end, so callers must compare with
    // < and not with equality.
    ++at;
    return members;
}

// "struct Name { members };" with at on "struct"; at is left past it.
void ReadStruct(const std::vector<std::string>& tokens, size_t& at, KStructs& structs)
{
    const std::string name = at + 1 < tokens.size() ? tokens[at + 1] : std::string();
    at += 3; // struct, name, {
    std::vector<KMember>& members = structs[name];
    while (at < tokens.size() && tokens[at] != "}") {
        while (at < tokens.size() && IsQualifier(tokens[at]))
            ++at;
        const std::string type = at < tokens.size() ? tokens[at++] : std::string();
        for (KMember& member : Declarators(tokens, at, type))
            members.push_back(member);
    }
    at += 2; // }, ;
}

// The float count doubles as the type check of the setters. "vec3" gives '3' - '0' = 3, while
// ivec2 and mat3 give 0, which neither SetUniformFloats nor SetUniformMatrix accepts.
int32_t FloatsOf(const std::string& type)
{
    if (type == "float")
        return 1;
    if (type.size() == 4 && type.compare(0, 3, "vec") == 0)
        return type[3] - '0';
    return type == "mat4" ? 16 : 0;
}

bool TakesInt(const std::string& type)
{
    return type == "int" || type == "bool" || type.compare(0, 7, "sampler") == 0 ||
           type.compare(0, 8, "isampler") == 0 || type.compare(0, 8, "usampler") == 0;
}

// The first declaration of a name wins, type included. New uniforms go at the end and none move,
// which matters because a uniform's index is its location.
void AddUniform(std::vector<KNullUniform>& uniforms, const std::string& name, const std::string& type)
{
    for (const KNullUniform& uniform : uniforms)
        if (uniform.Name == name)
            return;
    KNullUniform uniform;
    uniform.Name = name;
    uniform.Type = type;
    uniform.Floats = FloatsOf(type);
    uniform.TakesInt = TakesInt(type);
    uniforms.push_back(uniform);
}

// Turns one declared name into its leaf uniforms by recursion. With struct L { vec3 P; float Q[2];
// } and "uniform L s[2];" it adds s[0].P, s[0].Q[0], s[0].Q[1], then the same three for s[1]: six
// uniforms in a row.
void Expand(std::vector<KNullUniform>& uniforms, const KStructs& structs, const std::string& name,
            const KMember& member, int depth)
{
    const auto found = structs.find(member.Type);
    const int32_t elements = member.Elements > 0 ? member.Elements : 1;
    for (int32_t i = 0; i < elements; ++i) {
        const std::string element = member.Elements > 0 ? name + "[" + std::to_string(i) + "]" : name;
        // A type that is no known struct is a leaf. The depth limit stops a struct that names
        // itself as a member from recursing without end; past it the member is added as a leaf
        // under its struct type.
        if (found == structs.end() || depth > 4) {
            AddUniform(uniforms, element, member.Type);
            continue;
        }
        for (const KMember& field : found->second)
            Expand(uniforms, structs, element + "." + field.Name, field, depth + 1);
    }
}

void ReadUniforms(const std::string& text, std::vector<KNullUniform>& uniforms)
{
    const std::vector<std::string> tokens = Tokens(text);
    // Structs belong to one text, so each stage expands its uniforms by its own definitions. A
    // struct has to come before the uniform that uses it, as GLSL itself requires.
    KStructs structs;
    for (size_t at = 0; at < tokens.size();) {
        if (tokens[at] == "struct" && at + 2 < tokens.size() && tokens[at + 2] == "{") {
            ReadStruct(tokens, at, structs);
            continue;
        }
        if (tokens[at] != "uniform") {
            ++at;
            continue;
        }
        ++at;
        while (at < tokens.size() && IsQualifier(tokens[at]))
            ++at;
        // The token after the type tells a block from a plain uniform. The block's members are
        // then passed over one by one as ordinary tokens.
        if (at + 1 >= tokens.size() || tokens[at + 1] == "{") {
            ++at; // a uniform block: not set through locations
            continue;
        }
        const std::string type = tokens[at++];
        for (const KMember& member : Declarators(tokens, at, type))
            Expand(uniforms, structs, member.Name, member, 0);
    }
}

bool HasMain(const std::string& text)
{
    // Searching tokens rather than raw text means a main inside a comment does not count, and
    // spacing between the words does not matter.
    const std::vector<std::string> tokens = Tokens(text);
    for (size_t i = 0; i + 2 < tokens.size(); ++i)
        if (tokens[i] == "void" && tokens[i + 1] == "main" && tokens[i + 2] == "(")
            return true;
    return false;
}

} // namespace

std::unique_ptr<KGpuProgram> KNullGpuDevice::CreateProgram(const std::string& vertex, const std::string& fragment,
                                                           std::string& log)
{
    log.clear();
    // Both stages are checked before returning, so the log can name both. The log doubles as the
    // result: if it is still empty, the program is made.
    if (!HasMain(vertex))
        log += "vertex shader:\nno main\n";
    if (!HasMain(fragment))
        log += "fragment shader:\nno main\n";
    if (!log.empty())
        return nullptr;
    auto program = std::make_unique<KNullProgram>(Link);
    // Vertex uniforms come first and so get the lower locations; the fragment text adds only names
    // not yet listed.
    ReadUniforms(vertex, program->Uniforms);
    ReadUniforms(fragment, program->Uniforms);
    return program;
}

// The program must be one this device made, since it is cast without a check, and must still be
// alive. The pointer returned points into the program's own list and is valid no longer than the
// program.
const KNullUniform* KNullGpuDevice::FindUniform(const KGpuProgram& program, const char* name)
{
    if (!name)
        return nullptr;
    const auto& uniforms = static_cast<const KNullProgram&>(program).Uniforms;
    for (const KNullUniform& uniform : uniforms)
        if (uniform.Name == name)
            return &uniform;
    // GL also finds an array's first element by the array's bare name.
    const std::string first = std::string(name) + "[0]";
    // The exact name is tried over the whole list first. "Q" then finds "Q[0]", but the bare name
    // of an array of structs finds nothing, because its entries look like "s[0].P".
    for (const KNullUniform& uniform : uniforms)
        if (uniform.Name == first)
            return &uniform;
    return nullptr;
}

int32_t KNullGpuDevice::GetUniformLocation(KGpuProgram& program, const char* name)
{
    if (!Alive(&program, "a uniform looked up in a released program"))
        return -1;
    const KNullUniform* uniform = FindUniform(program, name);
    if (!uniform)
        return -1;
    // The distance from the start of the list is the index, which UniformAt later uses to find the
    // same entry. An unknown name gives -1 with no misuse, and setting -1 is ignored.
    return int32_t(uniform - static_cast<KNullProgram&>(program).Uniforms.data());
}

void KNullGpuDevice::UseProgram(KGpuProgram* program)
{
    if (program && !Alive(program, "a released program put in use"))
        return;
    auto* null = static_cast<KNullProgram*>(program);
    // Putting the same program in use again is not counted as a change. Null is accepted and
    // leaves no program in use.
    if (null == CurrentProgram)
        return;
    CurrentProgram = null;
    ++Counts.ProgramChanges;
}

// Null for location -1, which GL ignores; null and a misuse where GL raises an error.
KNullUniform* KNullGpuDevice::UniformAt(int32_t location, const char* setter)
{
    // Tested before the program, so setting a uniform that was not found stays silent even with no
    // program in use.
    if (location == -1)
        return nullptr;
    if (!CurrentProgram) {
        Misuse(setter);
        return nullptr;
    }
    if (location < 0 || size_t(location) >= CurrentProgram->Uniforms.size()) {
        Misuse("a uniform set at a location the program in use does not have");
        return nullptr;
    }
    return &CurrentProgram->Uniforms[size_t(location)];
}

void KNullGpuDevice::SetUniformInt(int32_t location, int32_t value)
{
    KNullUniform* uniform = UniformAt(location, "an int uniform set with no program in use");
    if (!uniform)
        return;
    // The type is checked before anything is stored, so a refused write leaves the last value and
    // Written as they were.
    if (!uniform->TakesInt) {
        Misuse("an int written to a uniform that is not an int, bool or sampler");
        return;
    }
    uniform->Int = value;
    uniform->Written = true;
    ++Counts.UniformWrites;
}

void KNullGpuDevice::SetUniformFloats(int32_t location, const float* values, int32_t count)
{
    // The location is checked before the values pointer, so a bad location is reported even when
    // values is null; null values at a good location are ignored silently.
    KNullUniform* uniform = UniformAt(location, "a float uniform set with no program in use");
    if (!uniform || !values)
        return;
    // The count must match the declaration exactly: 3 floats for a vec4 are refused. The limit of
    // 4 also keeps a mat4, whose Floats is 16, from being written through here.
    if (count < 1 || count > 4 || uniform->Floats != count) {
        Misuse("floats written to a uniform of another size");
        return;
    }
    std::copy(values, values + count, uniform->Values);
    uniform->Written = true;
    ++Counts.UniformWrites;
}

void KNullGpuDevice::SetUniformMatrix(int32_t location, const float* values16)
{
    KNullUniform* uniform = UniformAt(location, "a matrix uniform set with no program in use");
    if (!uniform || !values16)
        return;
    if (uniform->Floats != 16) {
        Misuse("a matrix written to a uniform that is not a mat4");
        return;
    }
    // Copies the matrix in the order given, without transposing it; the caller must supply 16
    // readable floats.
    std::copy(values16, values16 + 16, uniform->Values);
    uniform->Written = true;
    ++Counts.UniformWrites;
}
