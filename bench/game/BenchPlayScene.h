#pragma once
// The game at its busiest, for the game's benchmarks: every Betafish stopped
// at the mouth of the tube, eight shots creeping down it far from the fish
// (so nothing is hit and no entity comes or goes), and debris kept in the air.
#include "bench/support/KBenchConfig.h"
#include "core/KSessionLog.h"
#include "entity/KSpatialComponent.h"
#include "game/Betafish.h"
#include "game/GameApplication.h"
#include "game/PlayerShot.h"
#include "menu/KMenuMgr.h"
#include "platform/KPlatformEvents.h"
#include "render/scene/KParticleSystem.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// As the last joke menu does: the menus close and a game starts.
inline void StartPlaying(GameApplication& game)
{
    KMenuMgr::Instance().CloseAllMenus(0);
    KMenuMgr::Instance().RunCommands();
    game.RestartGame();
    game.StartNewGame();
}

// The benchmark window's settings in the game's user folder under userRoot.
inline void WriteBenchConfig(const std::string& userRoot, int width = 1280, int height = 720)
{
    KWriteBenchConfig(std::filesystem::path(userRoot) / "Mirelight", width, height);
}

// The game of a frame-by-frame benchmark: its user folder under userRoot,
// started as its own loop starts it, no events, steps of a sixtieth of a
// second; in play at its busiest, or left on the title screen.
template <typename Game> std::unique_ptr<Game> StartBenchGame(const std::string& userRoot, bool playing = true);

inline void FillTheMouth(GameApplication& game)
{
    KEntityList& entities = game.GetEntities();
    for (int i = 0; i < entities.Count(); ++i) {
        if (!entities[i] || !entities[i]->IsA(Betafish::StaticTypeId()))
            continue;
        auto* fish = static_cast<Betafish*>(entities[i]);
        fish->Spatial->Current.Position.x = 0.5f;
        fish->Spatial->Current.Velocity.x = 0.0f;
    }
}

inline void LaunchSlowShots(GameApplication& game)
{
    for (int i = 0; i < 8; ++i) {
        auto* shot = new PlayerShot();
        const float angle = 6.2831853f * float(i) / 8.0f;
        shot->Spatial->Current.Position = {2.0f + 0.1f * float(i), 0.65f * std::cos(angle), 0.65f * std::sin(angle)};
        shot->Spatial->Current.Velocity = {0.05f, 0.0f, 0.0f};
        game.AddEntity(shot);
    }
}

// Bursts between x = 3 and 4, which live about two seconds.
inline void KeepDebris(GameApplication& game, int minimum)
{
    KParticleSystem* debris = game.GetDebrisParticles();
    for (int i = 0; debris && debris->Particles.Count() < minimum; ++i)
        game.BurstDebris({3.0f + 0.2f * float(i % 5), 0.0f, 0.65f});
}

template <typename Game> std::unique_ptr<Game> StartBenchGame(const std::string& userRoot, bool playing)
{
    setenv("KILN_USER_ROOT", userRoot.c_str(), 1);
    WriteBenchConfig(userRoot);
    KApplication::SetQuitting(false);
    KSessionLog::Destroy();
    auto game = std::make_unique<Game>();
    KApplication::Register(game.get());
    game->SetEventQueue(std::make_unique<KNullEventQueue>());
    game->Startup();
    KStandOnFullHdDesktop(*game);
    game->StartSession();
    game->BeginSession();
    if (playing) {
        StartPlaying(*game);
        FillTheMouth(*game);
        LaunchSlowShots(*game);
        KeepDebris(*game, 500);
    }
    game->ForcedFrameDt = 1.0f / 60.0f;
    game->FixedTickDt = 1.0f / 60.0f;
    return game;
}
