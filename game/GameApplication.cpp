/*
 * Fits the game into the engine's life cycle: identity and version, packages and string tables,
 * settings, menus, sounds, and the start and end of a session. Overrides that set something up
 * call the engine's version first and then add the game's part, while EndSession takes the game
 * apart before handing over to the engine. Starting a game from the title only pushes the first
 * joke menu here. The ReduceFlashing setting registered here is switched in the options menu and
 * read by FlashInversion.
 */
#include "game/GameApplication.h"

#include "audio/KAudio.h"
#include "audio/KSound.h"
#include "base/KFrameStrings.h"
#include "base/KText.h"
#include "config/KIniFile.h"
#include "config/KSettings.h"
#include "content/KStreamMgr.h"
#include "content/KStrings.h"
#include "core/KSessionLog.h"
#include "game/GameMenus.h"
#include "game/PostProcessMaterials.h"
#include "menu/KGameOptionsMenu.h"
#include "menu/KMenuMgr.h"
#include "menu/KTitleMenu.h"
#include "render/KRenderer.h"

GameApplication* GameApplication::Create()
{
    if (IsQuitting())
        return nullptr;
    auto* game = new GameApplication();
    Register(game);
    return game;
}

GameApplication* GameApplication::Peek() { return dynamic_cast<GameApplication*>(KApplication::Peek()); }

const char* GameApplication::GetGameVersion()
{
    static const KFixedName version("Version"), gameVersion("GameVersion");
    const KIniFile* info = GetVersionInfo();
    int build = info ? KParseLeadingInt(info->GetOr(version, gameVersion)) : 0;
    // Only the last field comes from the version info: build 37 reads "1.00.0037", and without
    // that info the build is 0, giving "1.00.0000".
    return FormatTemp("%d.%02d.%04d", 1, 0, build);
}

KNameId GameApplication::GetReleaseName()
{
    static const KFixedName version("Version"), updateName("UpdateName");
    const KIniFile* info = GetVersionInfo();
    std::string name;
    // Missing version info and a missing entry both end in the empty name.
    if (!info || !info->Get(version, updateName, name))
        return KEmptyName();
    return KName(name);
}

// The build computes it from its install folders (cmake/Install.cmake), so a
// packager's choice of data folder needs no source change.
const char* GameApplication::GetInstalledContentFolder() { return MIRELIGHT_CONTENT_FROM_BIN; }

void GameApplication::RegisterContentSources()
{
    KApplication::RegisterContentSources();
    KStreamMgr& streams = KStreamMgr::Instance();
    streams.AddPackage("Flume.npk");
    streams.AddPackage("FlumeHeavy.npk");
    streams.AddPackage("FlumeVersion.npk");
}

void GameApplication::RegisterStringTables()
{
    KApplication::RegisterStringTables();
    const char* tables[] = {"Controls.txt", "Editor.txt", "FlumeMenus.txt", "FlumeGame.txt"};
    for (const char* table : tables)
        KStrings::Instance().RegisterTable(table);
}

void GameApplication::StartSession()
{
    KApplication::StartSession();
    BuildContent();
    LoadSounds();
    // The music starts with a game, not with the session.
}

KMenu* GameApplication::CreateTitleMenu() { return CreateGameTitleMenu(); }

KMenu* GameApplication::CreateGameOptionsMenu()
{
    KGameOptionsMenu* menu = KGameOptionsMenu::Create();
    // Section and key must match the RegisterBool call in RegisterSettings, since the two are tied
    // together only by these strings.
    menu->AddSwitch("FlumeMenus", "Game", "ReduceFlashing");
    return menu;
}

void GameApplication::RegisterSettings()
{
    KApplication::RegisterSettings();
    KSettings::Instance().RegisterBool("Game", "ReduceFlashing", &ReduceFlashing, false, nullptr);
}

float GameApplication::FlashInversion()
{
    // The setting is read on every call, so switching it in mid-flash takes effect at once. The
    // fade runs on TickTime, the flicker on GameTime.
    if (ReduceFlashing)
        return FlumeFinalPassMaterial::Fade(FlashOn, IsPaused(), TickTime);
    return FlumeFinalPassMaterial::Inversion(FlashOn, IsPaused(), GameTime);
}

// The engine's title menu must not start a game itself: the joke menus come
// first, and the last of them starts it.
bool GameApplication::PrepareNewGame()
{
    KApplication::PrepareNewGame();
    KMenuMgr::Instance().Push(JokeMenu::Create(1));
    return false;
}

// The names given here are the keys PlayEffect and FindSound look up later, so renaming one means
// changing its callers too.
void GameApplication::LoadSounds()
{
    KAudio& audio = KAudio::Instance();
    KNameId sfx = KName(GetSfxAudioGroupName());
    audio.LoadSound("menu.wav", KName("Boop"), sfx, false);
    KMenuMgr::Instance().SetSound(KName("Boop"));
    audio.LoadSound("helixneb.ogg", KName("BGMusic"), KName(GetBgmAudioGroupName()), true);
    audio.LoadSound("lazar.wav", KName("Lazar"), sfx, false);
    audio.LoadSound("yesomg.wav", KName("YesOMG"), sfx, false);
    audio.LoadSound("boom.wav", KName("Boom"), sfx, false);
    audio.LoadSound("coin.wav", KName("Coin"), sfx, false);
    audio.LoadSound("wither.wav", KName("Wither"), sfx, false);
}

void GameApplication::EndSession()
{
    if (UploadStats && KSessionLog::Exists()) {
        KSessionLog::Instance().Log("");
        KSessionLog::Instance().Log("[PlayerStats]");
    }
    // Entities draw the content's shared meshes through instances, so they must go before the
    // content does.
    DestroyAllEntities();
    DestroyContent();
    KApplication::EndSession();
}

void GameApplication::OnPauseChanged(bool paused)
{
    // Only a menu takes the paused look; the console pauses under the live picture.
    const bool menu = KMenuMgr::Exists() && (KMenuMgr::Instance().GetDepth() > 0 || KMenuMgr::Instance().HasQueuedPush());
    // A queued push counts as a menu, because the pause can arrive before the menu is on the
    // stack. Unpausing passes false whatever menus remain.
    SwitchBloomPasses(paused && menu);
    // The music drops to 0.4 for any pause, the console's included.
    if (KSound* music = KAudio::Exists() ? KAudio::Instance().FindSound(KName("BGMusic")) : nullptr)
        music->SetVolume(paused ? 0.4f : 1.0f);
    KApplication::OnPauseChanged(paused);
}
