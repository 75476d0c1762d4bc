// The game's effects: every file parses, compiles and links on the GL device,
// offers the techniques its material asks for, and declares each parameter
// the game fills with the type its setter needs and the scope of whoever
// fills it (the material, the drawing object, or the entity per instance).
#include "content/KStreamMgr.h"
#include "core/KSessionLog.h"
#include "platform/KPlatformDialogs.h"
#include "render/effects/KEffectFile.h"
#include "render/effects/KShader.h"
#include "tests/render/RendererTestFixture.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The path is folded as text, without touching the disk: a fixtures folder a/tests/fixtures gives
// a/data/Flume, with no slash at its end.
const fs::path kFlumeFolder = (fs::path(KILN_FIXTURES_DIR) / ".." / ".." / "data" / "Flume").lexically_normal();

enum class Kind { Int, Float, Vector, Matrix, Texture };
// Chooses which of a shader's three parameter lists ListFor searches, so the same name can be
// expected in a different list from one effect to the next.
enum class Scope { Material, Renderable, Instance };

struct ParamExpectation {
    const char* Name;
    Kind Type;
    Scope Filler;
};

// What one effect must offer. The number of techniques has to match the file exactly, but Params
// is a list of requirements: a parameter the file declares beyond these goes unreported.
struct GameEffect {
    const char* ShaderName;
    const char* File;
    std::vector<const char*> Techniques;
    std::vector<ParamExpectation> Params;
};

constexpr ParamExpectation kNear{"nearPlaneDepth", Kind::Float, Scope::Material};
constexpr ParamExpectation kInvRange{"invNearFarPlaneDepth", Kind::Float, Scope::Material};
constexpr ParamExpectation kCamPos{"camPos", Kind::Vector, Scope::Material};
constexpr ParamExpectation kCube{"cubeMap", Kind::Texture, Scope::Material};
// wvpMat has three rows, this one, kEntityWvp and kScreenWvp, which differ only in who fills it.
// Choosing the wrong one for an effect makes the lookup fail even though the parameter exists.
constexpr ParamExpectation kObjectWvp{"wvpMat", Kind::Matrix, Scope::Renderable};
constexpr ParamExpectation kObjectWorld{"worldMat", Kind::Matrix, Scope::Renderable};
constexpr ParamExpectation kEntityWvp{"wvpMat", Kind::Matrix, Scope::Instance};
constexpr ParamExpectation kEntityWorld{"worldMat", Kind::Matrix, Scope::Instance};
constexpr ParamExpectation kScreenWvp{"wvpMat", Kind::Matrix, Scope::Material};

// Both tube effects must declare this same set, so a parameter added here is demanded of
// innerflume.fxo and OuterFlume.fxo alike.
std::vector<ParamExpectation> TubeParams()
{
    return {kObjectWvp, kObjectWorld, kCube, {"diffuseMap", Kind::Texture, Scope::Material},
            {"normalMap", Kind::Texture, Scope::Material}, kCamPos, {"TexPan", Kind::Float, Scope::Material},
            kNear, kInvRange};
}

const std::vector<GameEffect>& GameEffects()
{
    // Built once, on the first call, and shared by both tests. A new effect needs only a row here
    // to be parsed, compiled and checked.
    static const std::vector<GameEffect> effects = {
        {"Inner Flume Shader", "innerflume.fxo", {"InnerFlumeTech"}, TubeParams()},
        {"Outer Flume Shader", "OuterFlume.fxo", {"OuterFlumeTech"}, TubeParams()},
        {"SkyBox Shader", "skybox.fxo", {"SkyBoxTech"},
         {kObjectWvp, {"SkyColor", Kind::Vector, Scope::Material}, kNear, kInvRange}},
        {"Chrome Shader", "chrome.fxo", {"ChromeTech"},
         {kEntityWvp, kEntityWorld, {"RollerColor", Kind::Vector, Scope::Instance}, kCube, kCamPos, kNear,
          kInvRange}},
        {"Roller Shader", "roller.fxo", {"RollerTech"},
         {kEntityWvp, kEntityWorld, {"RollerColor", Kind::Vector, Scope::Instance}, kCube,
          {"diffuseMap", Kind::Texture, Scope::Material}, kCamPos, kNear, kInvRange}},
        {"Shot Shader", "shot.fxo", {"ShotTech"},
         {kEntityWvp, kEntityWorld, {"diffuseMap", Kind::Texture, Scope::Material}, kNear, kInvRange}},
        {"Particle Shader", "particles.fxo", {"PartTech"},
         {kObjectWvp, {"AspectRatio", Kind::Vector, Scope::Material}, {"ParticleSize", Kind::Float, Scope::Material},
          {"InvTanHalfVertFOV", Kind::Float, Scope::Material}, {"DiffuseMap", Kind::Texture, Scope::Material},
          {"BrightnessMap", Kind::Texture, Scope::Material}}},
        {"Crosshair Shader", "crosshair.fxo", {"CrosshairTech"},
         {kObjectWvp, {"CrosshairTex", Kind::Texture, Scope::Material},
          {"CrosshairTex2", Kind::Texture, Scope::Material}, kNear, kInvRange}},
        {"Toasty Shader", "toasty.fxo", {"ToastyTech"}, {kScreenWvp, {"ToastyTex", Kind::Texture, Scope::Material}}},
        {"Meta Shader", "meta.fxo", {"MetaTech"},
         {kScreenWvp, {"MetaTex1", Kind::Texture, Scope::Material}, {"MetaTex2", Kind::Texture, Scope::Material},
          {"PaletteScroll", Kind::Float, Scope::Material}}},
        {"Title Shader", "title.fxo", {"TitleTech"},
         {kScreenWvp, {"OpacityColor", Kind::Vector, Scope::Material},
          {"TitleTex", Kind::Texture, Scope::Material}}},
        {"Debug Shader", "debug.fxo", {"DebugTech"},
         {kObjectWvp, {"MyColor", Kind::Vector, Scope::Material}, kNear, kInvRange}},
        {"Pre Process Shader", "pre.fxo", {"PreProcessVignette"}, {{"VignetteTex", Kind::Texture, Scope::Material}}},
        {"Bloom Shader", "bloom.fxo",
         {"PostProcessMakeBloom", "PostProcessMakeBloomPaused", "PostProcessUseBloom", "PostProcessUseBloomPaused"},
         {{"ColorBuffer", Kind::Texture, Scope::Material}, {"BloomBuffer", Kind::Texture, Scope::Material},
          {"BloomScale", Kind::Vector, Scope::Material}, {"BloomIntensity", Kind::Float, Scope::Material}}},
        {"Fader Shader", "fader.fxo", {"FaderTech"}, {{"FaderIntensity", Kind::Float, Scope::Material}}},
        {"Post Process Shader", "post.fxo", {"PostProcessComposite"},
         {{"ColorBuffer", Kind::Texture, Scope::Material}, {"GrainTex", Kind::Texture, Scope::Material},
          {"GrainScale", Kind::Vector, Scope::Material}, {"GrainOffset", Kind::Vector, Scope::Material},
          {"GrainIntensity", Kind::Float, Scope::Material}}},
        {"FlumeFinalPass Shader", "flumefinal.fxo", {"FinalPassTechnique"},
         {{"VirtualBackbuffer", Kind::Texture, Scope::Material}, {"tateMat", Kind::Matrix, Scope::Material},
          {"InvAmt", Kind::Float, Scope::Material}}},
    };
    return effects;
}

const std::vector<std::unique_ptr<KShaderParam>>& ListFor(const KShader& shader, Scope scope)
{
    // Material is the default case, so a scope added to the enum without a case of its own would
    // be looked up among the material's parameters.
    switch (scope) {
    case Scope::Renderable: return shader.GetRenderableParams();
    case Scope::Instance: return shader.GetInstanceParams();
    default: return shader.GetMaterialParams();
    }
}

// Returns null when the name is not in this one list. The pointer found still belongs to the
// shader's list, so it is good only while the shader lives.
const KShaderParam* FindIn(const std::vector<std::unique_ptr<KShaderParam>>& list, const char* name)
{
    for (const auto& param : list)
        if (param->GetName() == KName(name))
            return param.get();
    return nullptr;
}

// The kind is read from the parameter object's own class by dynamic_cast, which gives null for any
// other class. A float declared where the game sets a vector therefore fails here.
bool HasKind(const KShaderParam& param, Kind kind)
{
    switch (kind) {
    case Kind::Int: return dynamic_cast<const KShaderParamInt*>(&param) != nullptr;
    case Kind::Float: return dynamic_cast<const KShaderParamFloat*>(&param) != nullptr;
    case Kind::Vector: return dynamic_cast<const KShaderParamVector*>(&param) != nullptr;
    case Kind::Matrix: return dynamic_cast<const KShaderParamMatrix*>(&param) != nullptr;
    case Kind::Texture: return dynamic_cast<const KShaderParamTexture*>(&param) != nullptr;
    }
    return false;
}

// Works on the text of the files alone, with no device, so a syntax error shows up here apart from
// any compile or link error.
TEST(GameEffects, EveryFileParsesAndBindsEveryTextureItReads)
{
    for (const GameEffect& effect : GameEffects()) {
        SCOPED_TRACE(effect.File);
        std::string text = KReadFileText(kFlumeFolder / effect.File);
        KEffectDesc desc;
        std::string error;
        // A file that does not parse ends the test, since the checks below would have only an
        // incomplete description to read; the files after it are then not looked at.
        ASSERT_TRUE(KParseEffect(text.data(), text.size(), desc, error)) << error;
        // With the lookup by name in the device test, an equal count means the file has the listed
        // techniques and no others: bloom.fxo must have exactly its four.
        EXPECT_EQ(effect.Techniques.size(), desc.Techniques.size());
        for (const KEffectTechniqueDesc& technique : desc.Techniques)
            for (const KEffectPassDesc& pass : technique.Passes)
                for (const KEffectStateDesc& state : pass.States)
                    EXPECT_TRUE(KIsKnownEffectState(state.Name, state.Value)) << state.Name << " " << state.Value;
        // Each sampler must name a texture or cube texture declared in the same file. A parameter
        // with the right name but another type, such as a float, does not count.
        for (const KEffectSamplerDesc& sampler : desc.Samplers) {
            bool declared = false;
            for (const KEffectParamDesc& param : desc.Params)
                declared |= param.Name == sampler.Texture && (param.Type == KEffectParamType::Texture ||
                                                              param.Type == KEffectParamType::CubeTexture);
            EXPECT_TRUE(declared) << sampler.Uniform;
        }
    }
}

class GameEffectsOnDevice : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        // Starts from an empty shader registry and stream manager, so that nothing an earlier test
        // loaded, and no folder it added, can answer for the files under test.
        KShaderRegistry::Destroy();
        KStreamMgr::Destroy();
        // The slash is added because the folded path ends in the folder's bare name.
        KStreamMgr::Instance().AddFolder((kFlumeFolder.string() + "/").c_str());
        // The observer holds this fixture's address, so TearDown has to take it away before the
        // fixture is destroyed. It keeps each message as "title: text" for the failure output.
        KPlatform::SetMessageBoxObserver(
            [this](const std::string& title, const std::string& text) { Boxes.push_back(title + ": " + text); });
    }
    void TearDown() override
    {
        KPlatform::SetMessageBoxObserver(nullptr);
        // The shaders and streams go before the base class takes down what its SetUp made, the
        // reverse of the order they came in.
        KShaderRegistry::Destroy();
        KStreamMgr::Destroy();
        RendererTest::TearDown();
        // The device's capability lines opened a session log for this test's
        // application; a later session must not inherit it.
        KSessionLog::Destroy();
    }

    std::vector<std::string> Boxes;
};

TEST_F(GameEffectsOnDevice, EveryEffectCompilesWithItsTechniquesAndTheParametersTheGameFills)
{
    for (const GameEffect& effect : GameEffects()) {
        SCOPED_TRACE(effect.File);
        KShader* shader = KShaderRegistry::Instance().Acquire(effect.ShaderName, effect.File);
        ASSERT_NE(nullptr, shader);
        // Acquire can hand back a shader that has no effect, so a non-null pointer is not enough.
        // The last message box, if there was one, is printed as the reason.
        ASSERT_TRUE(shader->HasEffect()) << (Boxes.empty() ? "" : Boxes.back());
        for (const char* technique : effect.Techniques)
            EXPECT_NE(nullptr, shader->FindTechnique(KName(technique))) << technique;
        for (const ParamExpectation& expected : effect.Params) {
            // Only the filler's own list is searched. For chrome.fxo wvpMat must be among the
            // instance parameters; declared for the drawing object instead, it gives null and ends
            // the test.
            const KShaderParam* param = FindIn(ListFor(*shader, expected.Filler), expected.Name);
            ASSERT_NE(nullptr, param) << expected.Name << " is not in the list of whoever fills it";
            EXPECT_TRUE(HasKind(*param, expected.Type)) << expected.Name;
        }
    }
    // A message box fails the test even when every lookup succeeded. Boxes.front() is evaluated
    // only when the check fails, and so never on an empty list.
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
}

} // namespace
