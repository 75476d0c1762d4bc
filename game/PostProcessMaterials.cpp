/*
 * Supplies the shader values of the full-screen passes. Each FillParameter here answers the names
 * it knows and returns true, or hands the request on to its base class. Values that change are
 * worked out at the moment of the request from the application, the clock or random numbers. The
 * curves for fading and flashing are static functions of their arguments and fixed times, so they
 * can be evaluated without a material.
 */
#include "game/PostProcessMaterials.h"

#include "game/GameApplication.h"
#include "math/KScalar.h"
#include "platform/KPlatformRandom.h"

#include <algorithm>
#include <cmath>

namespace {

// Both bloom materials use this one shader and file and differ in their techniques and inputs.
const char* const kBloomShader = "Bloom Shader";
const char* const kBloomFile = "bloom.fxo";

// The blur reach: 5% of the screen's height, the same distance across.
bool FillBloomScale(KShaderParam& param)
{
    static const KFixedName bloomScale("BloomScale");
    if (param.GetName() != bloomScale)
        return false;
    KApplication* app = KApplication::Peek();
    // The casts come before the division, which in integers would give 0 on a wide screen. At 1280
    // x 720 the scale is (0.028125, 0.05), which is 36 pixels both ways.
    float aspect = app ? float(app->VirtualHeight) / float(app->VirtualWidth) : 1.0f;
    param.SetVector(0.05f * aspect, 0.05f, 0.0f, 0.0f);
    return true;
}

} // namespace

PreProcessMaterial::PreProcessMaterial()
    : GameMaterial("Pre Process Shader", "pre.fxo", "PreProcessVignette",
                   {{"VignetteTex", "Vignette Texture", "vignette.dds"}})
{
}

BloomMakeMaterial::BloomMakeMaterial()
    : GameMaterial(kBloomShader, kBloomFile, "PostProcessMakeBloom", {{"ColorBuffer", "Color Buffer", nullptr}})
{
    SetPassTechnique("Bloom Buffer Pass 1 (Paused)", "PostProcessMakeBloomPaused");
    // The shared effect also has inputs that belong to the other bloom material; they are listed
    // here because this one supplies no value for them.
    LeaveUnfilled({"BloomBuffer", "BloomIntensity"});
}

bool BloomMakeMaterial::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    return FillBloomScale(param) || GameMaterial::FillParameter(param, passName, caller);
}

BloomUseMaterial::BloomUseMaterial()
    : GameMaterial(kBloomShader, kBloomFile, "PostProcessUseBloom", {{"BloomBuffer", "Bloom Buffer", nullptr}})
{
    SetPassTechnique("Bloom Buffer Pass 2 (Paused)", "PostProcessUseBloomPaused");
    LeaveUnfilled({"ColorBuffer"});
}

bool BloomUseMaterial::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    static const KFixedName intensity("BloomIntensity");
    if (param.GetName() == intensity) {
        param.SetFloat(1.0f);
        return true;
    }
    return FillBloomScale(param) || GameMaterial::FillParameter(param, passName, caller);
}

FaderMaterial::FaderMaterial() : GameMaterial("Fader Shader", "fader.fxo", "FaderTech", {}) {}

// The polynomial has zero slope at both ends, so the fade starts and stops without a jerk. After 1
// s x is 0.2 and the result about 0.94; after 2.5 s it is 0.5. The clamp holds 1 before the start
// and 0 after five seconds.
float FaderMaterial::Intensity(float tickTime, float gameStartTime)
{
    float x = std::clamp((tickTime - gameStartTime) / 5.0f, 0.0f, 1.0f);
    return 1.0f - (6.0f * x * x * x * x * x - 15.0f * x * x * x * x + 10.0f * x * x * x);
}

bool FaderMaterial::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    static const KFixedName intensity("FaderIntensity");
    if (param.GetName() == intensity) {
        GameApplication* game = GameApplication::Peek();
        // Without a game the fader gets 0, the same value as after a finished fade.
        param.SetFloat(game ? Intensity(game->TickTime, game->GetGameStartTime()) : 0.0f);
        return true;
    }
    return GameMaterial::FillParameter(param, passName, caller);
}

PostProcessMaterial::PostProcessMaterial()
    : GameMaterial("Post Process Shader", "post.fxo", "PostProcessComposite",
                   {{"ColorBuffer", "Color Buffer", nullptr}, {"GrainTex", "Grain Texture", "grain.dds"}})
{
}

bool PostProcessMaterial::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    static const KFixedName scale("GrainScale"), offset("GrainOffset"), intensity("GrainIntensity");
    KNameId name = param.GetName();
    if (name == scale) {
        KApplication* app = KApplication::Peek();
        // The scale follows the resolution, so the grain keeps its size in virtual pixels: 1280 x
        // 720 gives (5, 2.8125).
        param.SetVector(app ? float(app->VirtualWidth) / 256.0f : 1.0f,
                        app ? float(app->VirtualHeight) / 256.0f : 1.0f, 0.0f, 0.0f);
        return true;
    }
    if (name == offset) {
        // Drawn u first, then v, and handed over as (v, u).
        float u = float(KPlatform::Rand()) / 32767.0f;
        // Separate statements fix the order of the two draws; as arguments of one call their order
        // would be unspecified. Each request takes a new pair, so the grain jumps about.
        float v = float(KPlatform::Rand()) / 32767.0f;
        param.SetVector(v, u, 0.0f, 0.0f);
        return true;
    }
    if (name == intensity) {
        param.SetFloat(0.2f);
        return true;
    }
    return GameMaterial::FillParameter(param, passName, caller);
}

FlumeFinalPassMaterial::FlumeFinalPassMaterial() : KFinalPassMaterial("FlumeFinalPass Shader", "flumefinal.fxo") {}

// A cosine makes the wave start in the middle of an on half: with a period of 0.1 s it is 1 at
// time 0, turns 0 at 0.025 s and returns to 1 at 0.075 s.
float FlumeFinalPassMaterial::Inversion(bool flashOn, bool paused, float gameTime)
{
    if (paused || !flashOn)
        return 0.0f;
    return std::cos(6.2831855f * 10.0f * gameTime) > 0.0f ? 1.0f : 0.0f;
}

float FlumeFinalPassMaterial::Fade(bool flashOn, bool paused, float tickTime)
{
    if (paused || !flashOn)
        return 0.0f;
    const float length = GameApplication::FlashEndTime - GameApplication::FlashStartTime;
    // The clamp pins times outside the flash to its ends, where the squared sine is 0. A quarter
    // of the way through it gives 0.5, at the middle 1. The two flash times must differ, as their
    // distance is the divisor.
    const float u = KClamp((tickTime - GameApplication::FlashStartTime) / length, 0.0f, 1.0f);
    const float s = std::sin(3.1415927f * u);
    return s * s;
}

bool FlumeFinalPassMaterial::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    static const KFixedName invAmt("InvAmt");
    if (param.GetName() == invAmt) {
        GameApplication* game = GameApplication::Peek();
        // The game decides the flash value; without a game the picture stays uninverted.
        param.SetFloat(game ? game->FlashInversion() : 0.0f);
        return true;
    }
    return KFinalPassMaterial::FillParameter(param, passName, caller);
}
