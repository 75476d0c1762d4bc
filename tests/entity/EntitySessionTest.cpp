// Entities and the camera across a whole run of the application: the scene
// camera exists for the session and follows the FOV setting, marked entities
// go after their step, and the rest go when the session ends.
#include "config/KSettings.h"
#include "core/KApplication.h"
#include "entity/KCamera.h"
#include "platform/KPlatformEvents.h"
#include "tests/entity/EntityTestSupport.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class EntityApplication : public KApplication {
public:
    const char* GetGameName() override { return "EntitySessionTest"; }
    // The title menu would return to the title at once, destroying the
    // entities this session is about.
    KMenu* CreateTitleMenu() override { return nullptr; }
    void StartGame() override
    {
        KApplication::StartGame();
        auto* shortLived = new Critter("short");
        shortLived->DieInStep = true;
        AddEntity(shortLived);
        AddEntity(new Critter("keeper", false));
        KCamera* camera = GetCamera();
        if (camera) {
            CameraAspect = camera->Aspect;
            CameraFov = camera->FieldOfView;
            KSettings::Instance().SetVariable("40", KEmptyName(), KName("FOV"));
            FovAfterSetting = camera->FieldOfView;
            DirtyAfterSetting = camera->Dirty;
        }
    }
    void Tick() override
    {
        KApplication::Tick();
        CountsAfterTicks.push_back(GetEntities().Count());
    }

    float CameraAspect = 0.0f;
    float CameraFov = 0.0f;
    float FovAfterSetting = 0.0f;
    bool DirtyAfterSetting = false;
    std::vector<int> CountsAfterTicks;
};

TEST(EntitySessionTest, TheSessionOwnsTheCameraAndTheEntitiesAndSweepsAfterEachStep)
{
    KApplication::SetQuitting(false);
    EntityLog().clear();
    KTempFolder root;
    KScopedEnv userRoot("KILN_USER_ROOT", root.Str());
    KScopedEnv quitAfter("KILN_QUIT_AFTER_FRAMES", "3");
    EntityApplication app;
    KApplication::Register(&app);
    app.SetEventQueue(std::make_unique<KNullEventQueue>());
    KApplication::Run({}, &app);
    KApplication::SetQuitting(false);
    KApplication::Register(nullptr);

    EXPECT_NEAR(float(app.VirtualWidth) / float(app.VirtualHeight), app.CameraAspect, 1e-6f);
    EXPECT_NEAR(75.0f * kDegreesToRadians, app.CameraFov, 1e-6f);
    EXPECT_NEAR(40.0f * kDegreesToRadians, app.FovAfterSetting, 1e-6f);
    EXPECT_TRUE(app.DirtyAfterSetting);
    ASSERT_FALSE(app.CountsAfterTicks.empty());
    EXPECT_EQ(1, app.CountsAfterTicks.front());
    // The end of the session destroyed the keeper and released the camera.
    EXPECT_NE(EntityLog().end(), std::find(EntityLog().begin(), EntityLog().end(), "keeper.destroyed"));
    EXPECT_EQ(0, app.GetEntities().Count());
    EXPECT_EQ(nullptr, app.GetCamera());
}

} // namespace
