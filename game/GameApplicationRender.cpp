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
#include "game/GameApplicationContent.h"
#include "game/GameFontMaterial.h"
#include "game/PictureQuad.h"
#include "game/GameMath.h"
#include "game/Player.h"
#include "render/resources/KMesh.h"
#include "render/scene/KParticleSystem.h"
#include "render/KRenderer.h"
#include "render/resources/KRenderTarget.h"
#include "render/resources/KScreenQuad.h"
#include "render/text/KFont.h"
#include "render/text/KFontMaterial.h"

#include <string_view>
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

const char* const kFaderGroup = "Fader Objects";

// In the order their passes draw them: every group before the fader's is drawn
// into the colour or bloom buffer under it.
const char* const kGameGroupsFirst[] = {
    "Pre World Objects", "World Objects",      "Alpha World Objects", "Crosshair Objects 1", "Crosshair Objects 2",
    "Preprocess Objects", "Meta Objects",      "Toasty Objects",      "Game Font Objects",   "Make Bloom Objects",
    "Use Bloom Objects", kFaderGroup,          "Postprocess Objects",
};

const char* const kTitlePass = "Title Pass";
constexpr int kDebrisRoom = GameApplication::DebrisRoom;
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
    Attach("Fader Pass", {kFaderGroup});
    Attach(GetDefaultPassName(), {"Postprocess Objects"});
    KApplication::AttachGroupsToPasses();
    Attach(kTitlePass, {kTitleGroup});
}

KMaterial* GameApplication::CreateFinalPassEffect() { return new FlumeFinalPassMaterial(); }

// The menu font maps interface units like the engine's; the game font draws
// the score, popups and closing messages in its own 768-high text space.
void GameApplication::CreateGlyphSets()
{
    KApplication::CreateGlyphSets();
    if (!HasDrawDevice())
        return;
    MenuTextMaterial = std::make_unique<KFontMaterial>(KFontMaterial::Mapping::Screen);
    GameTextMaterial = std::make_unique<GameFontMaterial>();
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
    CreateSceneObjects();
    CreateTubes();
    CreatePictures();
    CreateSharedMeshes();
    Scene->ThePlayer = std::make_unique<Player>();
    CreateParticles();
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
    c.FaderQuad = c.Place(std::make_unique<KScreenQuad>(), c.Fader, kFaderGroup);
    c.Place(std::make_unique<KScreenQuad>(), c.PostProcess, "Postprocess Objects");
    for (const char* name : kGameGroupsFirst) {
        if (std::string_view(name) == kFaderGroup)
            break;
        if (KRenderGroup* group = KRenderer::Instance().FindGroup(KName(name)))
            c.UnderTheFader.push_back(group);
    }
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

// The sky sits behind everything in the world; the debug grid is there to be
// switched on by hand, four units across.
void GameApplication::CreateSceneObjects()
{
    Content& c = *Scene;
    c.SkyboxObject = c.Keep(std::make_unique<KSceneObject>());
    KMesh::LoadFile(*c.SkyboxObject, "Skybox.m3d");
    c.SkyboxObject->Setup(&c.SkyBox, KName("Pre World Objects"));
    c.DebugObject = c.Keep(std::make_unique<KSceneObject>());
    KMesh::BuildLineGrid(*c.DebugObject);
    c.DebugObject->Current.Scale = {4.0f, 4.0f, 4.0f};
    c.DebugObject->Setup(&c.Debug, KName("World Objects"));
    c.DebugObject->Enabled = false;
}

void GameApplication::CreateTubes()
{
    Content& c = *Scene;
    c.Keep(std::make_unique<FlumeTube>(FlumeTube::Kind::Inner))->Setup(&c.InnerFlume, KName("World Objects"));
    c.Keep(std::make_unique<FlumeTube>(FlumeTube::Kind::Outer))->Setup(&c.OuterFlume, KName("Alpha World Objects"));
}

void GameApplication::CreatePictures()
{
    Content& c = *Scene;
    c.NearCrosshair = c.Place(std::make_unique<PictureQuad>(), c.Crosshair, "Crosshair Objects 2");
    c.FarCrosshair = c.Place(std::make_unique<PictureQuad>(), c.Crosshair, "Crosshair Objects 1");
    c.ToastyObject = c.Place(std::make_unique<PictureQuad>(), c.Toasty, "Toasty Objects");
    c.ToastyObject->Enabled = false;
    c.MetaObject = c.Place(std::make_unique<PictureQuad>(), c.Meta, "Meta Objects");
    c.MetaObject->Enabled = false;
    c.TitleObject = c.Place(std::make_unique<PictureQuad>(), c.Title, kTitleGroup);
}

// A square in the y-z plane, so a shot faces the camera down the tube and
// spins about its line of flight.
static std::unique_ptr<KRenderObject> MakeShotQuad()
{
    auto quad = std::make_unique<KRenderObject>();
    KMeshData mesh;
    mesh.VertexCount = 4;
    mesh.AddStream(KUsagePosition, std::vector<KVector3>{{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}});
    mesh.AddStream(KUsageTexCoord0, std::vector<float>{0, 1, 1, 1, 1, 0, 0, 0});
    mesh.Indices = {0, 1, 2, 0, 2, 3};
    KMesh::Fill(*quad, mesh);
    return quad;
}

// Shared by every entity: in no group, drawn only through render instances.
void GameApplication::CreateSharedMeshes()
{
    Content& c = *Scene;
    c.SphereMesh = c.Keep(std::make_unique<KRenderObject>());
    KMesh::BuildSphere(*c.SphereMesh, 32, 16, 0.618f);
    c.SphereMesh->Material = &c.Roller;
    c.TorusMesh = c.Keep(std::make_unique<KRenderObject>());
    KMesh::BuildTorus(*c.TorusMesh, 32, 32, 0.61f, 1.0f);
    c.TorusMesh->Material = &c.Chrome;
    c.ShotMesh = c.Keep(MakeShotQuad());
    c.ShotMesh->Material = &c.Shot;
}

// Stars anywhere in a 1000-unit cube; the frame work wraps them into the box
// round the camera, so the field is as dense everywhere along the tube.
void GameApplication::CreateParticles()
{
    Content& c = *Scene;
    const KNameId group = KName("Alpha World Objects");
    c.Stars = c.Keep(std::make_unique<KParticleSystem>());
    c.Stars->Material = &c.Particles;
    c.Stars->MoveToGroup(group);
    const int stars = KParticleSystem::kBatchParticles;
    c.Stars->Particles.SetMinCapacity(stars);
    c.Stars->Particles.Reserve(stars);
    c.StarPositions.reserve(size_t(stars));
    for (int i = 0; i < stars; ++i) {
        // Three draws, in coordinate order.
        const float x = (RandUnit() - 0.5f) * 1000.0f;
        const float y = (RandUnit() - 0.5f) * 1000.0f;
        const float z = (RandUnit() - 0.5f) * 1000.0f;
        KParticle star;
        star.Position = {x, y, z};
        c.Stars->Particles.Add(star);
        c.StarPositions.push_back(star.Position);
    }
    c.Debris = c.Keep(std::make_unique<KParticleSystem>());
    c.Debris->Material = &c.Particles;
    c.Debris->MoveToGroup(group);
    c.Debris->Particles.SetMinCapacity(kDebrisRoom);
    c.Debris->Particles.Reserve(kDebrisRoom);
}

Player* GameApplication::GetPlayer() const { return Scene ? Scene->ThePlayer.get() : nullptr; }
KDrawItem* GameApplication::GetTorusMesh() const { return Scene ? Scene->TorusMesh : nullptr; }
KDrawItem* GameApplication::GetSphereMesh() const { return Scene ? Scene->SphereMesh : nullptr; }
KDrawItem* GameApplication::GetShotMesh() const { return Scene ? Scene->ShotMesh : nullptr; }
PictureQuad* GameApplication::GetNearCrosshair() const { return Scene ? Scene->NearCrosshair : nullptr; }
PictureQuad* GameApplication::GetFarCrosshair() const { return Scene ? Scene->FarCrosshair : nullptr; }
PictureQuad* GameApplication::GetToastyObject() const { return Scene ? Scene->ToastyObject : nullptr; }
PictureQuad* GameApplication::GetMetaObject() const { return Scene ? Scene->MetaObject : nullptr; }
PictureQuad* GameApplication::GetTitleObject() const { return Scene ? Scene->TitleObject : nullptr; }
KScreenQuad* GameApplication::GetFaderQuad() const { return Scene ? Scene->FaderQuad : nullptr; }
KSceneObject* GameApplication::GetSkyboxObject() const { return Scene ? Scene->SkyboxObject : nullptr; }
KSceneObject* GameApplication::GetDebugObject() const { return Scene ? Scene->DebugObject : nullptr; }
KParticleSystem* GameApplication::GetStarParticles() const { return Scene ? Scene->Stars : nullptr; }
KParticleSystem* GameApplication::GetDebrisParticles() const { return Scene ? Scene->Debris : nullptr; }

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

void GameApplication::SwitchBloomPasses(bool paused)
{
    Enable("Bloom Buffer Pass 1 (Paused)", paused);
    Enable("Bloom Buffer Pass 2 (Paused)", paused);
    Enable("Bloom Buffer Pass 1", !paused);
    Enable("Bloom Buffer Pass 2", !paused);
}

void GameApplication::ShowGroupsUnderTheFader(bool shown)
{
    if (!Scene)
        return;
    for (KRenderGroup* group : Scene->UnderTheFader)
        group->Enabled = shown;
}
