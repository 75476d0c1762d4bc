// The game's render setup: its passes and groups around the engine's, the
// two render targets, the post-process chain, the tubes, the pictures and
// the text objects, and their teardown.
//
// A frame, in pass order: the world into "Color Buffer" (sky and inner tube,
// then the glass outer tube and particles), the crosshairs, the vignette, the
// meta banner, the toasty cameo and the game's text over it; the bloom made
// from it into the 1/16 "Bloom Buffer" and laid back over it; the fade; then
// the engine's default pass composites it with grain into the virtual
// backbuffer, the HUD and menus go over that, the title picture last, and the
// final pass puts it on the screen with the flash.
#include "game/GameApplication.h"

#include "game/FlumeTube.h"
#include "game/PictureQuad.h"
#include "game/PostProcessMaterials.h"
#include "game/SceneMaterials.h"
#include "game/ScreenMaterials.h"
#include "render/KRenderer.h"
#include "render/resources/KRenderTarget.h"
#include "render/resources/KScreenQuad.h"
#include "render/text/KFont.h"
#include "render/text/KFontMaterial.h"

#include <utility>
#include <vector>

namespace {

const char* const kGamePassesFirst[] = {
    "Color Buffer Pass",   "Color Buffer Pass (Alpha)",     "Crosshair Pass 1",
    "Crosshair Pass 2",    "Preprocess Pass",               "Meta Pass",
    "Toasty Pass",         "Game Font Pass",                "Bloom Buffer Pass 1",
    "Bloom Buffer Pass 1 (Paused)", "Bloom Buffer Pass 2", "Bloom Buffer Pass 2 (Paused)",
    "Fader Pass",
};

const char* const kGameGroupsFirst[] = {
    "Pre World Objects", "World Objects",      "Alpha World Objects", "Crosshair Objects 1", "Crosshair Objects 2",
    "Preprocess Objects", "Meta Objects",      "Toasty Objects",      "Game Font Objects",   "Make Bloom Objects",
    "Use Bloom Objects", "Fader Objects",      "Postprocess Objects",
};

const char* const kTitlePass = "Title Pass";
const char* const kTitleGroup = "Title Objects";

// Passes that draw into the colour buffer; the bloom's make passes draw into
// the bloom buffer.
const char* const kColorBufferPasses[] = {
    "Color Buffer Pass", "Color Buffer Pass (Alpha)", "Crosshair Pass 1", "Crosshair Pass 2", "Preprocess Pass",
    "Meta Pass",         "Toasty Pass",               "Game Font Pass",   "Bloom Buffer Pass 2",
    "Bloom Buffer Pass 2 (Paused)", "Fader Pass",
};
const char* const kBloomBufferPasses[] = {"Bloom Buffer Pass 1", "Bloom Buffer Pass 1 (Paused)"};

const char* const kGameFontPage = "FONT_AvantGardeProBk_32_1024";
const char* const kGameFontPageFile = "AvantGardeProBk_32_1024.dds";
const char* const kGameFontMetrics = "AvantGardeProBk_32_1024.uv";
const char* const kGoldTexture = "Mod_Gold";
const char* const kGoldFile = "mod_gold.dds";

KRenderPass* Pass(const char* name) { return KRenderer::Instance().FindPass(KName(name)); }

void Attach(const char* passName, std::initializer_list<const char*> groupNames)
{
    KRenderer& renderer = KRenderer::Instance();
    KRenderPass* pass = renderer.FindPass(KName(passName));
    for (const char* groupName : groupNames) {
        KRenderGroup* group = renderer.FindGroup(KName(groupName));
        if (pass && group)
            renderer.AttachGroup(*pass, *group);
    }
}

void Enable(const char* passName, bool enabled)
{
    if (KRenderPass* pass = Pass(passName))
        pass->Enabled = enabled;
}

} // namespace

// Everything the content setup makes. Draw items are listed with their group
// in Placed, so the teardown takes each out of its group before it goes.
struct GameApplication::Content {
    std::unique_ptr<KRenderTarget> ColorBuffer;
    std::unique_ptr<KRenderTarget> BloomBuffer;

    PreProcessMaterial PreProcess;
    BloomMakeMaterial BloomMake;
    BloomUseMaterial BloomUse;
    FaderMaterial Fader;
    PostProcessMaterial PostProcess;
    FlumeMaterial InnerFlume{FlumeMaterial::Tube::Inner};
    FlumeMaterial OuterFlume{FlumeMaterial::Tube::Outer};
    CrosshairMaterial Crosshair;
    ToastyMaterial Toasty;
    MetaMaterial Meta;
    TitleMaterial Title;
    // Shared by the entities' meshes.
    ChromeMaterial Chrome;
    RollerMaterial Roller;
    ShotMaterial Shot;

    std::vector<std::unique_ptr<KRenderObject>> Objects;
    std::vector<std::pair<KDrawItem*, KNameId>> Placed;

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
};

GameApplication::GameApplication() = default;
GameApplication::~GameApplication() = default;

void GameApplication::CreateRenderPasses()
{
    KRenderer& renderer = KRenderer::Instance();
    for (const char* pass : kGamePassesFirst)
        renderer.CreatePass(KName(pass));
    KApplication::CreateRenderPasses();
    renderer.CreatePass(KName(kTitlePass));
}

void GameApplication::CreateObjectGroups()
{
    KRenderer& renderer = KRenderer::Instance();
    for (const char* group : kGameGroupsFirst)
        renderer.CreateGroup(KName(group));
    KApplication::CreateObjectGroups();
    renderer.CreateGroup(KName(kTitleGroup));
}

void GameApplication::AttachGroupsToPasses()
{
    Attach("Color Buffer Pass", {"Pre World Objects", "World Objects"});
    Attach("Color Buffer Pass (Alpha)", {"Alpha World Objects"});
    Attach("Crosshair Pass 1", {"Crosshair Objects 1"});
    Attach("Crosshair Pass 2", {"Crosshair Objects 2"});
    Attach("Preprocess Pass", {"Preprocess Objects"});
    Attach("Meta Pass", {"Meta Objects"});
    Attach("Toasty Pass", {"Toasty Objects"});
    Attach("Game Font Pass", {"Game Font Objects"});
    Attach("Bloom Buffer Pass 1", {"Make Bloom Objects"});
    Attach("Bloom Buffer Pass 1 (Paused)", {"Make Bloom Objects"});
    Attach("Bloom Buffer Pass 2", {"Use Bloom Objects"});
    Attach("Bloom Buffer Pass 2 (Paused)", {"Use Bloom Objects"});
    Attach("Fader Pass", {"Fader Objects"});
    Attach(GetDefaultPassName(), {"Postprocess Objects"});
    KApplication::AttachGroupsToPasses();
    Attach(kTitlePass, {kTitleGroup});
}

KMaterial* GameApplication::CreateFinalPassEffect() { return new FlumeFinalPassMaterial(); }

// The menu font maps interface units like the engine's; the game font draws
// the score, popups and closing messages in virtual-backbuffer pixels.
void GameApplication::CreateGlyphSets()
{
    KApplication::CreateGlyphSets();
    if (!HasDrawDevice())
        return;
    MenuTextMaterial = std::make_unique<KFontMaterial>(KFontMaterial::Mapping::Screen);
    GameTextMaterial = std::make_unique<KFontMaterial>(KFontMaterial::Mapping::Virtual);
    MenuText = std::make_unique<KFont>(kGameFontPage, kGameFontPageFile, kGameFontMetrics, kGoldTexture, kGoldFile);
    GameText = std::make_unique<KFont>(kGameFontPage, kGameFontPageFile, kGameFontMetrics, kGoldTexture, kGoldFile);
    MenuText->Material = MenuTextMaterial.get();
    GameText->Material = GameTextMaterial.get();
    KRenderer::Instance().AddItem(MenuText.get(), KName(GetHudGroupName()));
    KRenderer::Instance().AddItem(GameText.get(), KName("Game Font Objects"));
}

KFont* GameApplication::GetMenuFont() { return MenuText ? MenuText.get() : KApplication::GetMenuFont(); }

void GameApplication::BuildContent()
{
    if (!HasDrawDevice())
        return;
    // The scene camera is the engine's: it is made with the settings' field of
    // view, the virtual aspect and the 0.01 to 1000 range the game wants.
    Scene = std::make_unique<Content>();
    CreateRenderTargets();
    CreatePostProcessChain();
    SetPassTargets();
    // Missing here until scene objects land: the skybox ("Skybox.m3d" with
    // SkyBoxMaterial in "Pre World Objects") and the hidden debug object.
    CreateTubes();
    CreatePictures();
    // Missing here until the entities and particle systems land: the sphere
    // and torus meshes, the shot quad, the Player, the star field and debris.
}

void GameApplication::CreateRenderTargets()
{
    Scene->ColorBuffer = std::make_unique<KRenderTarget>("Color Buffer", true);
    Scene->BloomBuffer = std::make_unique<KRenderTarget>(0.0625f, 0.0625f, "Bloom Buffer");
}

void GameApplication::CreatePostProcessChain()
{
    Content& c = *Scene;
    c.Place(std::make_unique<KScreenQuad>(), c.PreProcess, "Preprocess Objects");
    c.Place(std::make_unique<KScreenQuad>(0.0625f, 0.0625f, false), c.BloomMake, "Make Bloom Objects");
    c.Place(std::make_unique<KScreenQuad>(), c.BloomUse, "Use Bloom Objects");
    c.Place(std::make_unique<KScreenQuad>(), c.Fader, "Fader Objects");
    c.Place(std::make_unique<KScreenQuad>(), c.PostProcess, "Postprocess Objects");
}

void GameApplication::SetPassTargets()
{
    KRenderer& renderer = KRenderer::Instance();
    for (const char* name : kColorBufferPasses)
        if (KRenderPass* pass = Pass(name))
            renderer.AppendTarget(*pass, &Scene->ColorBuffer->GetDesc());
    for (const char* name : kBloomBufferPasses)
        if (KRenderPass* pass = Pass(name))
            renderer.AppendTarget(*pass, &Scene->BloomBuffer->GetDesc());
    Enable("Bloom Buffer Pass 1 (Paused)", false);
    Enable("Bloom Buffer Pass 2 (Paused)", false);
    // The bloom is laid over the finished colour buffer.
    for (const char* name : {"Bloom Buffer Pass 2", "Bloom Buffer Pass 2 (Paused)"}) {
        if (KRenderPass* pass = Pass(name)) {
            pass->ClearColorOn = false;
            pass->ClearDepthOn = false;
        }
    }
    // Whatever is drawn without the game's scene behind it stands on grey.
    if (KRenderPass* pass = Pass(GetDefaultPassName())) {
        pass->ClearColor = 0xFFC0C0C0;
        pass->ClearColorOn = true;
    }
}

void GameApplication::CreateTubes()
{
    Content& c = *Scene;
    c.Place(std::make_unique<FlumeTube>(FlumeTube::Kind::Inner), c.InnerFlume, "World Objects");
    c.Place(std::make_unique<FlumeTube>(FlumeTube::Kind::Outer), c.OuterFlume, "Alpha World Objects");
}

void GameApplication::CreatePictures()
{
    Content& c = *Scene;
    c.Place(std::make_unique<PictureQuad>(), c.Crosshair, "Crosshair Objects 2");
    c.Place(std::make_unique<PictureQuad>(), c.Crosshair, "Crosshair Objects 1");
    c.Place(std::make_unique<PictureQuad>(), c.Toasty, "Toasty Objects")->Enabled = false;
    c.Place(std::make_unique<PictureQuad>(), c.Meta, "Meta Objects")->Enabled = false;
    c.Place(std::make_unique<PictureQuad>(), c.Title, kTitleGroup);
}

void GameApplication::DestroyContent()
{
    DestroyTextObjects();
    if (!Scene)
        return;
    if (KRenderer::Exists()) {
        KRenderer& renderer = KRenderer::Instance();
        for (const auto& [item, group] : Scene->Placed)
            renderer.RemoveItem(item, group);
        // The passes must not keep the targets that are about to go.
        for (const char* name : kColorBufferPasses)
            if (KRenderPass* pass = Pass(name))
                pass->Targets.clear();
        for (const char* name : kBloomBufferPasses)
            if (KRenderPass* pass = Pass(name))
                pass->Targets.clear();
    }
    Scene.reset();
}

void GameApplication::DestroyTextObjects()
{
    if (KRenderer::Exists()) {
        if (MenuText)
            KRenderer::Instance().RemoveItem(MenuText.get(), KName(GetHudGroupName()));
        if (GameText)
            KRenderer::Instance().RemoveItem(GameText.get(), KName("Game Font Objects"));
    }
    MenuText.reset();
    GameText.reset();
    MenuTextMaterial.reset();
    GameTextMaterial.reset();
}

// Missing: the menu manager's "a menu is open or opening" test; until the
// menus land every pause takes the paused bloom.
void GameApplication::SwitchBloomPasses(bool paused)
{
    Enable("Bloom Buffer Pass 1 (Paused)", paused);
    Enable("Bloom Buffer Pass 2 (Paused)", paused);
    Enable("Bloom Buffer Pass 1", !paused);
    Enable("Bloom Buffer Pass 2", !paused);
}
