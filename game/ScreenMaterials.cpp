/*
 * Places flat pictures straight in screen coordinates of -1..1, with no camera involved. Each
 * FillParameter builds its matrix at the moment of the request, from the aspect ratio and from a
 * value that moves the picture: the game's offset, the clock or the menus' slide. The Placement
 * functions are static and use only their arguments.
 */
#include "game/ScreenMaterials.h"

#include "game/GameApplication.h"
#include "menu/KMenuMgr.h"

#include <cmath>

namespace {

// Scaling comes first so that the offset is not scaled with it: with scale 0.5 and offset 0.2 an
// edge at 1 lands on 0.7, where the other order would give 0.6.
KMatrix ScaleThenMove(const KVector3& scale, const KVector3& offset)
{
    KMatrix scaling, translation, result;
    KMatrixScaling(scaling, scale);
    KMatrixTranslation(translation, offset);
    return KMatrixMultiply(result, scaling, translation);
}

float Aspect()
{
    KApplication* app = KApplication::Peek();
    return app ? app->GetDefaultFixedAspectRatio() : 1.0f;
}

} // namespace

ToastyMaterial::ToastyMaterial()
    : GameMaterial("Toasty Shader", "toasty.fxo", "ToastyTech", {{"ToastyTex", "Texture_Toasty", "cameo20.dds"}})
{
}

// Dividing x by the aspect keeps the picture square. The x offset is the half width minus 1, which
// holds the left edge at -1 for any aspect. With offset 0 the quad spans about -1 to 0.334 in y,
// and each unit of offset moves it by 0.667.
KMatrix ToastyMaterial::Placement(float aspect, float offset)
{
    return ScaleThenMove({0.667f / aspect, 0.667f, 0.667f}, {0.667f / aspect - 1.0f, -0.333f + 0.667f * offset, 0.0f});
}

bool ToastyMaterial::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    static const KFixedName wvp("wvpMat");
    if (param.GetName() == wvp) {
        GameApplication* game = GameApplication::Peek();
        param.SetMatrix(Placement(Aspect(), game ? game->GetToastyOffset() : 0.0f));
        return true;
    }
    return GameMaterial::FillParameter(param, passName, caller);
}

MetaMaterial::MetaMaterial()
    : GameMaterial("Meta Shader", "meta.fxo", "MetaTech",
                   {{"MetaTex1", "Texture_Meta", "meta.dds"}, {"MetaTex2", "Texture_Palette", "palette.dds"}})
{
}

// The fraction of the sweep runs from 0 to 1 and takes x from 2 to -2. The quad is 2 wide, so at
// both ends it lies just outside the screen and the jump back is not seen. At 0.625 s the fraction
// is 0.5 and the banner is centred. Scaling y by aspect / 4 makes it a quarter as high as it is
// wide.
KMatrix MetaMaterial::Placement(float aspect, float tickTime)
{
    float sweep = 0.8f * tickTime;
    return ScaleThenMove({1.0f, aspect / 4.0f, 1.0f}, {2.0f - 4.0f * (sweep - std::trunc(sweep)), 0.0f, 0.0f});
}

bool MetaMaterial::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    static const KFixedName wvp("wvpMat"), scroll("PaletteScroll");
    KApplication* app = KApplication::Peek();
    float tickTime = app ? app->TickTime : 0.0f;
    if (param.GetName() == wvp) {
        param.SetMatrix(Placement(Aspect(), tickTime));
        return true;
    }
    if (param.GetName() == scroll) {
        param.SetFloat(2.0f * tickTime);
        return true;
    }
    return GameMaterial::FillParameter(param, passName, caller);
}

TitleMaterial::TitleMaterial()
    : GameMaterial("Title Shader", "title.fxo", "TitleTech", {{"TitleTex", "Texture_Title", "title.dds"}})
{
}

// The aspect in the y scale keeps the picture four times as wide as high on any screen. A slide of
// 512 moves it by 0.5, a quarter of the screen's width.
KMatrix TitleMaterial::Placement(float aspect, float slide)
{
    return ScaleThenMove({0.75f, 0.1875f * aspect, 0.75f}, {slide / 1024.0f, 0.333f, 0.0f});
}

bool TitleMaterial::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    static const KFixedName wvp("wvpMat"), opacity("OpacityColor");
    // The picture is the title menu's title: it slides and fades with the menus.
    const bool menus = KMenuMgr::Exists();
    if (param.GetName() == wvp) {
        // The menu manager is asked only if it exists; otherwise the title stays unmoved and,
        // below, opaque white.
        param.SetMatrix(Placement(Aspect(), menus ? KMenuMgr::Instance().GetSlideOffset() : 0.0f));
        return true;
    }
    if (param.GetName() == opacity) {
        const uint32_t argb = menus ? KMenuMgr::Instance().GetFadeColor() : 0xFFFFFFFFu;
        // Unpacks alpha-first bytes into red, green, blue, alpha: 0x80FFFFFF becomes (1, 1, 1,
        // 0.502).
        param.SetVector(float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
                        float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f);
        return true;
    }
    return GameMaterial::FillParameter(param, passName, caller);
}
