/*
 * Answers the two parameters that scale text into the game's 768-high text space and leaves the
 * others to the engine's font material.
 */
#include "game/GameFontMaterial.h"

#include "core/KApplication.h"
#include "render/effects/KShaderParam.h"

float GameFontMaterial::Width()
{
    // With no application or no positive height the space is square, which also keeps the division
    // below from meeting zero.
    KApplication* app = KApplication::Peek();
    if (!app || app->VirtualHeight <= 0)
        return Height;
    return Height * float(app->VirtualWidth) / float(app->VirtualHeight);
}

bool GameFontMaterial::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    static const KFixedName width("invHalfScreenWidth"), height("invHalfScreenHeight");
    const KNameId name = param.GetName();
    if (name == width) {
        param.SetFloat(2.0f / Width());
        return true;
    }
    if (name == height) {
        param.SetFloat(2.0f / Height);
        return true;
    }
    return KFontMaterial::FillParameter(param, passName, caller);
}
