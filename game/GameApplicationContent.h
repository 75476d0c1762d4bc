#pragma once
// What GameApplication's content setup makes, shared by the files that build
// it (GameApplicationRender.cpp) and play in it (GameApplicationPlay.cpp).
// Not for other readers: everything else reaches the content through the
// application's accessors.
//
// Ownership: every object is owned here and torn down with the content. Draw
// items placed with Place are listed with their group in Placed, so the
// teardown takes each out of its group before it goes; scene objects and
// particle systems remember their group and leave it when destroyed. The
// player is declared last so it goes first, while the meshes its instances
// copy are still there.
#include "game/GameApplication.h"
#include "game/Player.h"
#include "game/PostProcessMaterials.h"
#include "game/SceneMaterials.h"
#include "game/ScreenMaterials.h"
#include "math/KVector3.h"
#include "render/KRenderer.h"
#include "render/resources/KRenderTarget.h"
#include "render/scene/KParticleSystem.h"
#include "render/scene/KSceneObject.h"

#include <memory>
#include <utility>
#include <vector>

class PictureQuad;

struct GameApplication::Content {
    std::unique_ptr<KRenderTarget> ColorBuffer;
    std::unique_ptr<KRenderTarget> BloomBuffer;

    PreProcessMaterial PreProcess;
    BloomMakeMaterial BloomMake;
    BloomUseMaterial BloomUse;
    FaderMaterial Fader;
    PostProcessMaterial PostProcess;
    SkyBoxMaterial SkyBox;
    DebugMaterial Debug;
    FlumeMaterial InnerFlume{FlumeMaterial::Tube::Inner};
    FlumeMaterial OuterFlume{FlumeMaterial::Tube::Outer};
    CrosshairMaterial Crosshair;
    ToastyMaterial Toasty;
    MetaMaterial Meta;
    TitleMaterial Title;
    ParticleMaterial Particles;
    // Shared by the entities' meshes.
    ChromeMaterial Chrome;
    RollerMaterial Roller;
    ShotMaterial Shot;

    std::vector<std::unique_ptr<KRenderObject>> Objects;
    std::vector<std::pair<KDrawItem*, KNameId>> Placed;

    KSceneObject* SkyboxObject = nullptr;
    KSceneObject* DebugObject = nullptr;
    PictureQuad* NearCrosshair = nullptr;
    PictureQuad* FarCrosshair = nullptr;
    PictureQuad* ToastyObject = nullptr;
    PictureQuad* MetaObject = nullptr;
    PictureQuad* TitleObject = nullptr;
    KScreenQuad* FaderQuad = nullptr;
    // The groups drawn into the colour and bloom buffers before the fader.
    std::vector<KRenderGroup*> UnderTheFader;
    // Shared meshes: not in any group; entities draw them through instances.
    KRenderObject* TorusMesh = nullptr;
    KRenderObject* SphereMesh = nullptr;
    KRenderObject* ShotMesh = nullptr;
    KParticleSystem* Stars = nullptr;
    KParticleSystem* Debris = nullptr;
    // The stars' places before their wobble.
    std::vector<KVector3> StarPositions;

    std::unique_ptr<Player> ThePlayer;

    template <typename Object>
    Object* Place(std::unique_ptr<Object> object, KMaterial& material, const char* group)
    {
        Object* raw = object.get();
        raw->Material = &material;
        KRenderer::Instance().AddItem(raw, KName(group));
        Placed.emplace_back(raw, KName(group));
        Objects.push_back(std::move(object));
        return raw;
    }

    // Scene objects and particle systems join their group themselves.
    template <typename Object>
    Object* Keep(std::unique_ptr<Object> object)
    {
        Object* raw = object.get();
        Objects.push_back(std::move(object));
        return raw;
    }
};
