/*
 * Names the shader, technique and textures of each world material and fills the values they need.
 * A request runs through a chain: the material's own names first, then in most cases the camera's
 * through FillCameraParameter, and last the base class. The first link that returns true ends it.
 * Scroll phase and camera are read at each request, so the materials keep no copy that could go
 * stale.
 */
#include "game/SceneMaterials.h"

#include "core/KApplication.h"
#include "entity/KCamera.h"
#include "game/GameApplication.h"

#include <cmath>

namespace {

// Returns whether the name matched, so that calls can be joined with || and a miss passes the
// parameter on to the next source.
bool FillVector(KShaderParam& param, const KFixedName& name, float x, float y, float z, float w)
{
    if (param.GetName() != name)
        return false;
    param.SetVector(x, y, z, w);
    return true;
}

} // namespace

// The tube picks shader name, file and technique together, and the three must change as a set; the
// textures are the same for both tubes.
FlumeMaterial::FlumeMaterial(Tube tube)
    : GameMaterial(tube == Tube::Inner ? "Inner Flume Shader" : "Outer Flume Shader",
                   tube == Tube::Inner ? "innerflume.fxo" : "OuterFlume.fxo",
                   tube == Tube::Inner ? "InnerFlumeTech" : "OuterFlumeTech",
                   {{"cubeMap", "Texture_Chrome", "Chrome.dds"},
                    {"diffuseMap", "Texture_Temp", "temp.dds"},
                    {"normalMap", "Texture_Normal", "perlin_noise.dds"}})
{
}

bool FlumeMaterial::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    static const KFixedName texPan("TexPan");
    if (param.GetName() == texPan) {
        GameApplication* game = GameApplication::Peek();
        // Read from the game at each request, so both tubes scroll by the same phase; without a
        // game the stripes stand at 0.
        param.SetFloat(game ? game->GetScrollPhase() : 0.0f);
        return true;
    }
    return FillCameraParameter(param) || GameMaterial::FillParameter(param, passName, caller);
}

SkyBoxMaterial::SkyBoxMaterial() : GameMaterial("SkyBox Shader", "skybox.fxo", "SkyBoxTech", {}) {}

bool SkyBoxMaterial::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    static const KFixedName skyColor("SkyColor");
    // The colour is a constant, so it needs no application. Since || stops at the first true, the
    // camera and the base class are asked only about other names.
    return FillVector(param, skyColor, 0.025f, 0.025f, 0.2f, 0.0f) || FillCameraParameter(param) ||
           GameMaterial::FillParameter(param, passName, caller);
}

DebugMaterial::DebugMaterial() : GameMaterial("Debug Shader", "debug.fxo", "DebugTech", {}) {}

bool DebugMaterial::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    static const KFixedName myColor("MyColor");
    return FillVector(param, myColor, 0.6f, 0.2f, 0.4f, 0.0f) || FillCameraParameter(param) ||
           GameMaterial::FillParameter(param, passName, caller);
}

ChromeMaterial::ChromeMaterial()
    : GameMaterial("Chrome Shader", "chrome.fxo", "ChromeTech", {{"cubeMap", "Texture_Chrome", "Chrome.dds"}})
{
}

bool ChromeMaterial::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    // Chrome has no value of its own to add, so the chain starts at the camera.
    return FillCameraParameter(param) || GameMaterial::FillParameter(param, passName, caller);
}

RollerMaterial::RollerMaterial()
    : GameMaterial("Roller Shader", "roller.fxo", "RollerTech",
                   {{"cubeMap", "Texture_Chrome", "Chrome.dds"}, {"diffuseMap", "Texture_Stripe", "stripe.dds"}})
{
}

bool RollerMaterial::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    return FillCameraParameter(param) || GameMaterial::FillParameter(param, passName, caller);
}

ShotMaterial::ShotMaterial()
    : GameMaterial("Shot Shader", "shot.fxo", "ShotTech", {{"diffuseMap", "Texture_Shot", "shot.dds"}})
{
}

bool ShotMaterial::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    return FillCameraParameter(param) || GameMaterial::FillParameter(param, passName, caller);
}

ParticleMaterial::ParticleMaterial()
    : GameMaterial("Particle Shader", "particles.fxo", "PartTech",
                   {{"DiffuseMap", "Particle Texture", "particle.dds"},
                    {"BrightnessMap", "Particle Brightness Texture", "part_falloff.dds"}})
{
}

// Unlike the other materials here, this one does not try FillCameraParameter: it takes two values
// from the camera itself and leaves other names to the base class.
bool ParticleMaterial::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    static const KFixedName aspect("AspectRatio"), size("ParticleSize"), invTan("InvTanHalfVertFOV");
    KNameId name = param.GetName();
    // Names that are not handled here leave first. Past this line there are just three, and once
    // the size is dealt with, the last else can only mean the field of view.
    if (name != aspect && name != size && name != invTan)
        return GameMaterial::FillParameter(param, passName, caller);
    if (name == size) {
        param.SetFloat(0.015f);
        return true;
    }
    KApplication* app = KApplication::Peek();
    KCamera* camera = app ? app->GetCamera() : nullptr;
    // With no camera the parameter counts as handled although nothing is set, and the base class
    // is not asked.
    if (!camera)
        return true;
    // Narrowing x by the aspect keeps particles as wide as they are high: an aspect of 1.6 gives
    // 0.625. The other value comes from half the view angle in radians, so a field of view of 90
    // degrees gives 1 and a narrower one gives more.
    if (name == aspect)
        param.SetVector(1.0f / camera->Aspect, 1.0f, 0.0f, 0.0f);
    else
        param.SetFloat(1.0f / std::tan(camera->FieldOfView / 2.0f));
    return true;
}

CrosshairMaterial::CrosshairMaterial()
    : GameMaterial("Crosshair Shader", "crosshair.fxo", "CrosshairTech",
                   {{"CrosshairTex", "Texture_Viewfinder", "viewfinder_vis.dds"},
                    {"CrosshairTex2", "Texture_Viewfinder2", "viewfinder_alpha.dds"}})
{
}

bool CrosshairMaterial::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    // The crosshairs' own inputs are the two textures named in the constructor; what remains goes
    // to the camera and then the base class.
    return FillCameraParameter(param) || GameMaterial::FillParameter(param, passName, caller);
}
