/*
 * Answers shader parameters by name in a fixed order: the material's own textures, then the names
 * it declines, then the engine's material. The constructor turns each texture use into a pair of
 * parameter and registry name, and acquires the ones that come with a file. The destructor gives
 * back just those acquired.
 */
#include "game/GameMaterial.h"

#include "core/KApplication.h"
#include "entity/KCamera.h"
#include "render/resources/KTextureRegistry.h"

GameMaterial::GameMaterial(const char* shaderName, const char* shaderFile, const char* technique,
                           std::initializer_list<GameTextureUse> textures)
    : KMaterial(shaderName, shaderFile, technique)
{
    for (const GameTextureUse& texture : textures) {
        KNameId registry = KName(texture.Registry);
        TextureParams.emplace_back(KName(texture.Parameter), registry);
        // Render targets register themselves; only files are acquired.
        if (texture.File) {
            KTextureRegistry::Instance().Acquire(registry, texture.File);
            // Recorded once per acquire, so a texture listed twice is also released twice.
            AcquiredTextures.push_back(registry);
        }
    }
}

GameMaterial::~GameMaterial()
{
    // The registry may be gone before the material, and then there is nothing to release into.
    if (!KTextureRegistry::Exists())
        return;
    for (KNameId texture : AcquiredTextures)
        KTextureRegistry::Instance().Release(texture);
}

bool GameMaterial::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    for (const auto& [name, texture] : TextureParams) {
        if (param.GetName() == name) {
            param.SetTexture(texture);
            return true;
        }
    }
    // Must come before the base class, which might otherwise fill a name this material declines.
    for (KNameId name : Unfilled)
        if (param.GetName() == name)
            return false;
    return KMaterial::FillParameter(param, passName, caller);
}

void GameMaterial::LeaveUnfilled(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        Unfilled.push_back(KName(name));
}

bool GameMaterial::FillCameraParameter(KShaderParam& param)
{
    static const KFixedName nearPlane("nearPlaneDepth"), invRange("invNearFarPlaneDepth"), camPos("camPos");
    KNameId name = param.GetName();
    if (name != nearPlane && name != invRange && name != camPos)
        return false;
    KApplication* app = KApplication::Peek();
    KCamera* camera = app ? app->GetCamera() : nullptr;
    if (!camera)
        return true;
    if (name == nearPlane)
        param.SetFloat(camera->Near);
    else if (name == invRange)
        param.SetFloat(1.0f / (camera->Far - camera->Near));
    else
        param.SetVector(camera->Eye.x, camera->Eye.y, camera->Eye.z, 0.0f);
    return true;
}
