/*
 * Turns an effect file into GPU programs, techniques and parameter objects, and drives them while
 * drawing. Load parses the file into Desc, compiles one program per pass, sorts the parameters
 * into scope lists and builds techniques whose passes refer to programs by index. BeginPass then
 * picks a program through ActiveProgram, and the parameters it applies call back into
 * UniformLocation or BindTextureParam. Desc outlives loading because the order of its sampler list
 * decides the texture units.
 */
#include "render/effects/KShader.h"

#include "content/KStreamMgr.h"
#include "base/KText.h"
#include "platform/KPlatformDialogs.h"
#include "render/KRenderer.h"

#include <algorithm>

namespace {

enum class KScope { Material, Renderable, Instance };

KGpuSampler SamplerOf(const KEffectSamplerDesc& desc)
{
    KGpuSampler sampler;
    sampler.Filter = desc.Filter == KEffectFilter::Linear ? KGpuFilter::Linear : KGpuFilter::Point;
    sampler.Mip = desc.Mip == KEffectMip::None    ? KGpuMipFilter::None
                  : desc.Mip == KEffectMip::Point ? KGpuMipFilter::Point
                                                  : KGpuMipFilter::Linear;
    // A mode other than Clamp or Mirror falls through to Wrap.
    auto wrap = [](KEffectWrap w) {
        return w == KEffectWrap::Clamp ? KGpuWrap::Clamp : w == KEffectWrap::Mirror ? KGpuWrap::Mirror : KGpuWrap::Wrap;
    };
    sampler.WrapU = wrap(desc.WrapU);
    sampler.WrapV = wrap(desc.WrapV);
    return sampler;
}

// The position in the list becomes the number handed to the device, so reordering a list changes
// the render state. In the blend list "srcalpha" is fifth and gives 4. A value not listed gives 0,
// the same as the first name.
int32_t IndexOf(const std::string& value, std::initializer_list<const char*> names)
{
    int32_t index = 0;
    for (const char* name : names) {
        if (value == name)
            return index;
        ++index;
    }
    return 0;
}

// One bit per letter, so order and repeats make no difference: "rgb" gives 1 + 2 + 4 = 7. Other
// letters add nothing, and a value without r, g, b or a masks out every channel with 0.
int32_t ColorMask(const std::string& value)
{
    int32_t mask = 0;
    for (char c : value)
        mask |= c == 'r' ? 1 : c == 'g' ? 2 : c == 'b' ? 4 : c == 'a' ? 8 : 0;
    return mask;
}

// The parser accepts only known states and values, so every pair converts.
std::pair<KGpuRenderState, int32_t> StateOf(const KEffectStateDesc& state)
{
    const std::string& v = state.Value;
    const bool on = v == "on";
    if (state.Name == "blend")
        return {KGpuRenderState::Blend, on};
    if (state.Name == "zenable")
        return {KGpuRenderState::DepthTest, on};
    if (state.Name == "zwrite")
        return {KGpuRenderState::DepthWrite, on};
    if (state.Name == "scissor")
        return {KGpuRenderState::Scissor, on};
    if (state.Name == "srcblend" || state.Name == "destblend") {
        int32_t blend = IndexOf(v, {"zero", "one", "srccolor", "invsrccolor", "srcalpha", "invsrcalpha", "destalpha",
                                    "invdestalpha", "destcolor", "invdestcolor"});
        return {state.Name == "srcblend" ? KGpuRenderState::SrcBlend : KGpuRenderState::DestBlend, blend};
    }
    if (state.Name == "blendop")
        return {KGpuRenderState::BlendOp, IndexOf(v, {"add", "subtract", "revsubtract", "min", "max"})};
    if (state.Name == "zfunc")
        return {KGpuRenderState::DepthFunc,
                IndexOf(v, {"never", "less", "equal", "lessequal", "greater", "notequal", "greaterequal", "always"})};
    if (state.Name == "cull")
        return {KGpuRenderState::Cull, IndexOf(v, {"none", "cw", "ccw"})};
    // Reached by every name not matched above, so a new state needs its own branch before this
    // line or its value is read as channel letters.
    return {KGpuRenderState::ColorWrite, ColorMask(v)};
}

// Annotation names and scope texts match in any letter case, and the last matching annotation
// wins. An unknown scope text leaves the scope as it was, which is Material when nothing else set
// it. autoManaged is written on every call, so the caller's earlier value doesn't matter.
KScope ScopeOf(const KEffectParamDesc& param, bool& autoManaged)
{
    KScope scope = KScope::Material;
    autoManaged = true;
    for (const KEffectAnnotation& annotation : param.Annotations) {
        if (annotation.Type == KEffectAnnotation::Kind::String && KEqualsNoCase(annotation.Name, "Scope")) {
            if (KEqualsNoCase(annotation.Text, "Renderable"))
                scope = KScope::Renderable;
            else if (KEqualsNoCase(annotation.Text, "Instance"))
                scope = KScope::Instance;
        } else if (annotation.Type == KEffectAnnotation::Kind::Bool && KEqualsNoCase(annotation.Name, "AutoGen")) {
            autoManaged = annotation.Bool;
        }
    }
    return scope;
}

} // namespace

KShader::KShader(KNameId name) : Name(name) {}

KShader::~KShader()
{
    KRenderer* renderer = KRenderer::Exists() ? &KRenderer::Instance() : nullptr;
    // The renderer holds a plain pointer to its current effect, which would dangle once this
    // object is gone.
    if (renderer && renderer->GetCurrentEffect() == this)
        renderer->SetCurrentEffect(nullptr);
    ReleaseDeviceObjects();
}

void KShader::ShowLoadError(const std::string& text)
{
    KPlatform::ShowMessageBox("Shader Compilation Error", text.empty() ? "Error loading effect file" : text,
                              KPlatform::KBoxButtons::Ok, KPlatform::KBoxIcon::Error, KPlatform::KBoxAnswer::Ok);
}

bool KShader::Load(const char* file)
{
    std::unique_ptr<char[]> bytes;
    int64_t size = -1;
    std::string error;
    bool read = file && KStreamMgr::Instance().ReadFile(file, KStreamMgr::AnySource, bytes, size);
    // Evaluation stops at the first step that fails, so size is converted only after a successful
    // read and never from its initial -1. The failing step leaves its message in error.
    bool ok = read && KParseEffect(bytes.get(), size_t(size), Desc, error) && BuildPrograms(error);
    if (!ok) {
        // A compile error in a later pass leaves the programs of earlier passes behind, so
        // everything gathered so far is dropped. Parameters and techniques are not built yet at
        // this point.
        Desc = KEffectDesc();
        Programs.clear();
        Locations.clear();
        ShowLoadError(read ? error : std::string());
        return false;
    }
    for (const KEffectParamDesc& param : Desc.Params)
        Classify(param, std::string());
    // Programs were built technique by technique, pass by pass, in file order.
    int32_t program = 0;
    for (const KEffectTechniqueDesc& desc : Desc.Techniques) {
        auto technique = std::make_unique<KTechnique>();
        technique->Shader = this;
        technique->Name = KName(desc.Name);
        for (const KEffectPassDesc& passDesc : desc.Passes) {
            KShaderPass pass;
            // The counter runs across techniques: with two passes in the first and one in the
            // second, they get programs 0, 1 and 2. The loops must nest exactly as in
            // BuildPrograms, or passes would draw with another pass's program.
            pass.Program = program++;
            for (const KEffectStateDesc& state : passDesc.States)
                pass.States.push_back(StateOf(state));
            technique->Passes.push_back(std::move(pass));
        }
        // A repeated technique name would replace the earlier entry, but the counter has already
        // passed its programs, so later indexes still match.
        Techniques[technique->Name] = std::move(technique);
    }
    Loaded = true;
    return true;
}

bool KShader::BuildPrograms(std::string& error)
{
    KGpuDevice* device = KRenderer::Exists() ? KRenderer::Instance().GetDevice() : nullptr;
    if (!device) {
        error.clear(); // no device: the plain "Error loading effect file"
        return false;
    }
    // Each sampler's index in Desc.Samplers is also its texture unit, so there must be a unit for
    // every one.
    if (int32_t(Desc.Samplers.size()) > device->GetTextureUnitCount()) {
        error = "the effect declares more samplers than the device has texture units";
        return false;
    }
    for (const KEffectTechniqueDesc& technique : Desc.Techniques) {
        for (const KEffectPassDesc& pass : technique.Passes) {
            std::string log;
            std::unique_ptr<KGpuProgram> program = device->CreateProgram(pass.VertexCode, pass.FragmentCode, log);
            if (!program) {
                // The failing technique and pass head the compiler's log, since one file can hold
                // many programs. Load clears the programs already stored.
                error = technique.Name + "/" + pass.Name + ":\n" + log;
                return false;
            }
            // Programs and Locations grow together so that one index serves both. The program must
            // be stored before BindSamplerUnits, which fetches it from Programs by that index.
            Programs.push_back(std::move(program));
            Locations.emplace_back();
            BindSamplerUnits(int32_t(Programs.size() - 1));
        }
    }
    // BindSamplerUnits leaves the last program current; this undoes it.
    device->UseProgram(nullptr);
    return true;
}

// A sampler uniform keeps its unit as part of the program's state, so setting it once at load is
// enough for every later draw. The program has to be current first, because SetUniformInt takes
// only a location.
void KShader::BindSamplerUnits(int32_t program)
{
    KGpuDevice& device = *KRenderer::Instance().GetDevice();
    device.UseProgram(Programs[size_t(program)].get());
    for (size_t unit = 0; unit < Desc.Samplers.size(); ++unit) {
        int32_t location = device.GetUniformLocation(*Programs[size_t(program)], Desc.Samplers[unit].Uniform.c_str());
        if (location >= 0)
            device.SetUniformInt(location, int32_t(unit));
    }
}

// Members of a struct are visited recursively with a growing prefix: member Color of struct Light
// gets the uniform "Light.Color", but its parameter name stays "Color". Annotations on the struct
// itself are not read.
void KShader::Classify(const KEffectParamDesc& param, const std::string& prefix)
{
    if (param.Type == KEffectParamType::Struct) {
        for (const KEffectParamDesc& member : param.Members)
            Classify(member, prefix + param.Name + ".");
        return;
    }
    bool autoManaged = true;
    KScope scope = ScopeOf(param, autoManaged);
    if (!autoManaged)
        return;
    std::unique_ptr<KShaderParam> object;
    KNameId name = KName(param.Name);
    std::string uniform = prefix + param.Name;
    switch (param.Type) {
    case KEffectParamType::Int: object = std::make_unique<KShaderParamInt>(*this, name, uniform); break;
    case KEffectParamType::Float: object = std::make_unique<KShaderParamFloat>(*this, name, uniform); break;
    case KEffectParamType::Vector:
        object = std::make_unique<KShaderParamVector>(*this, name, uniform, param.Components);
        break;
    case KEffectParamType::Matrix: object = std::make_unique<KShaderParamMatrix>(*this, name, uniform); break;
    case KEffectParamType::Texture:
    case KEffectParamType::CubeTexture: object = std::make_unique<KShaderParamTexture>(*this, name, uniform); break;
    default: return; // bool, sampler, string and typed textures are not filled by the engine
    }
    auto& list = scope == KScope::Renderable ? RenderableParams
                 : scope == KScope::Instance ? InstanceParams
                                             : MaterialParams;
    list.push_back(std::move(object));
}

KTechnique* KShader::FindTechnique(KNameId name)
{
    auto found = Techniques.find(name);
    return found == Techniques.end() ? nullptr : found->second.get();
}

// The technique must come from this shader, because its program indexes point into this shader's
// Programs. A pass out of range changes nothing, so the program begun before stays active.
void KShader::BeginPass(const KTechnique& technique, int32_t pass)
{
    KGpuDevice* device = KRenderer::Instance().GetDevice();
    if (!device || pass < 0 || pass >= int32_t(technique.Passes.size()))
        return;
    const KShaderPass& shaderPass = technique.Passes[size_t(pass)];
    // Must be set before the parameters are applied, as they find their uniform locations through
    // it.
    ActiveProgram = shaderPass.Program;
    device->UseProgram(Programs[size_t(ActiveProgram)].get());
    // Only the states the pass lists are set; the others keep what was set before.
    for (const auto& [state, value] : shaderPass.States)
        device->SetRenderState(state, value);
    ForEachParam([](KShaderParam& param) { param.Apply(); });
}

// Answers for the active program only, since the same uniform can have a different location in
// each program.
int32_t KShader::UniformLocation(const std::string& uniform)
{
    if (ActiveProgram < 0 || ActiveProgram >= int32_t(Programs.size()))
        return -1;
    auto& cache = Locations[size_t(ActiveProgram)];
    auto found = cache.find(uniform);
    if (found != cache.end())
        return found->second;
    KGpuDevice* device = KRenderer::Instance().GetDevice();
    int32_t location = device ? device->GetUniformLocation(*Programs[size_t(ActiveProgram)], uniform.c_str()) : -1;
    // A -1 is cached too, so a uniform the program lacks is asked for only once.
    cache[uniform] = location;
    return location;
}

void KShader::BindTextureParam(KNameId param, KNameId texture)
{
    // No early exit, because several samplers may read the same texture parameter, each with its
    // own filter and wrap modes. The unit is the sampler's index, matching what BindSamplerUnits
    // wrote into the programs.
    for (size_t unit = 0; unit < Desc.Samplers.size(); ++unit)
        if (KName(Desc.Samplers[unit].Texture) == param)
            KRenderer::Instance().BindNamedTexture(int32_t(unit), texture, SamplerOf(Desc.Samplers[unit]));
}

// Cached locations mean nothing without their programs, so both go together. Parameters keep their
// values, and with ActiveProgram at -1 UniformLocation answers -1.
void KShader::ReleaseDeviceObjects()
{
    Programs.clear();
    Locations.clear();
    ActiveProgram = -1;
}
