#pragma once
// A headless session of the real game for the gameplay tests: its packages,
// content and entities on the null GPU device (they check the game's logic,
// never its pictures), null input devices whose
// keys the test presses, and the game's steps and frames driven by hand on a
// fixed 60 Hz clock, so every run of a test sees the same numbers.
#include "content/KStreamMgr.h"
#include "core/KSessionLog.h"
#include "entity/KSpatialComponent.h"
#include "game/Betafish.h"
#include "game/Player.h"
#include "tests/game/PackagedGame.h"
#include "input/KInputMgr.h"
#include "platform/KPlatformEvents.h"
#include "platform/input/KNullInputDevices.h"
#include "render/text/KFont.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Key codes of the game's default bindings.
enum GameKey { KeyUp = 200, KeyDown = 208, KeyLeft = 203, KeyRight = 205, KeySpace = 57 };

class GameplaySession : public testing::Test {
protected:
    static constexpr float kStep = 1.0f / 60.0f;

    void SetUp() override
    {
        KApplication::SetQuitting(false);
        KSessionLog::Destroy();
        Game = std::make_unique<PackagedGame>();
        Game->WithTitleMenu = WithTitleMenu;
        KApplication::Register(Game.get());
        Game->SetEventQueue(std::make_unique<KNullEventQueue>());
        KInputMgr::Destroy();
        auto devices = std::make_unique<KNullInputDevices>();
        Devices = devices.get();
        KInputMgr::Instance().SetDevices(std::move(devices));
        Game->Startup();
        Game->StartSession();
        Game->BeginSession();
        ASSERT_NE(nullptr, Game->GetPlayer());
        if (!WithTitleMenu)
            Game->StartNewGame();
    }

    void TearDown() override
    {
        Game->FinishRun();
        KApplication::SetQuitting(false);
        KApplication::Register(nullptr);
        Game.reset();
    }

    // One game step on the fixed clock, with the input polled first as the
    // frame's BeginFrame would.
    void Step(float dt = kStep)
    {
        KInputMgr::Instance().Poll(dt);
        Game->TickStep = dt;
        Game->TickTime += dt;
        Game->Tick();
    }

    // One drawn frame's updates after one step, interpolated at the step.
    void Frame()
    {
        Game->TickAlpha = 1.0f;
        Game->ScaledDt = kStep;
        Game->InterpolatedTime = Game->TickTime;
        Game->UpdateFrame();
    }

    void Play(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            Step();
            Frame();
        }
    }

    // The clock moved to time without a step, as if the game had got there.
    void JumpClockTo(float time)
    {
        Game->TickTime = time;
        Game->TickStep = 0.0f;
        Game->Tick();
    }

    void Press(GameKey key, bool down = true) { Devices->Keys[key] = down ? 0x80 : 0; }
    void ReleaseAll()
    {
        for (GameKey key : {KeyUp, KeyDown, KeyLeft, KeyRight, KeySpace})
            Press(key, false);
    }

    std::vector<Betafish*> Fish() const { return EntitiesOf<Betafish>(); }

    template <typename T>
    std::vector<T*> EntitiesOf() const
    {
        std::vector<T*> found;
        KEntityList& list = Game->GetEntities();
        for (int i = 0; i < list.Count(); ++i)
            if (list[i] && list[i]->IsA(T::StaticTypeId()))
                found.push_back(static_cast<T*>(list[i]));
        return found;
    }

    // Texts queued on the game font since the last ClearTexts.
    std::vector<std::string> QueuedTexts() const
    {
        std::vector<std::string> texts;
        KFont* font = Game->GetGameFont();
        for (size_t i = 0; font && i < font->GetQueuedCount(); ++i) {
            const KTextItem& item = font->GetQueuedItem(i);
            texts.emplace_back(item.Text, size_t(item.Length));
        }
        return texts;
    }
    void ClearTexts()
    {
        if (KFont* font = Game->GetGameFont())
            font->PostUpdate(0.0f, KTickEngineFrame);
    }
    bool Queued(const std::string& text) const
    {
        for (const std::string& queued : QueuedTexts())
            if (queued == text)
                return true;
        return false;
    }

    Player& ThePlayer() { return *Game->GetPlayer(); }

    bool WithTitleMenu = false;
    // For the fixture's whole life, so the device made in SetUp is the null
    // one; KILN_GPU=gl in the environment runs the same tests on GL.
    KScopedEnv NullGpu{"KILN_GPU", getenv("KILN_GPU") ? getenv("KILN_GPU") : "null"};
    KTempFolder Root;
    KScopedEnv UserRoot{"KILN_USER_ROOT", Root.Str()};
    std::unique_ptr<PackagedGame> Game;
    KNullInputDevices* Devices = nullptr;
};
