// Every engine setting, in the order of Config.ini, and their change callbacks.
#include "core/KApplication.h"

#include "audio/KAudio.h"
#include "audio/KAudioGroup.h"
#include "config/KSettings.h"
#include "content/KStrings.h"
#include "content/KStreamMgr.h"
#include "core/KBuildConfig.h"
#include "entity/KCamera.h"
#include "input/KInputMgr.h"

#include <cstdlib>

namespace {

// The ranges of the number settings. Frame rates: 0 is "not fixed"; below one
// frame a second a frame would be seconds of game. Field of view in degrees,
// short of the straight angle where the projection breaks down. An aspect
// ratio of 0 is "none"; 1:5 and 5:1 are past any screen, turned or not. Pixel
// sizes below 1 are raised to 1 by their callback, as designed; past 16 the
// smallest window has almost no pixels left. Volumes and colours are 0 to 1.
// The mouse menu's own limits: +5 is six times normal speed, -5 a sixth.
constexpr KSettingRange kFrameRate = KSettingRange::OffOrBetween(1.0, 1000.0);
constexpr KSettingRange kFieldOfView = KSettingRange::Between(1.0, 179.0);
constexpr KSettingRange kAspectRatio = KSettingRange::OffOrBetween(0.2, 5.0);
constexpr KSettingRange kPixelSize = KSettingRange::Between(0.0, 16.0);
constexpr KSettingRange kUnit = KSettingRange::Between(0.0, 1.0);
constexpr KSettingRange kMouseScalar = KSettingRange::Between(-5.0, 5.0);
constexpr KSettingRange kWidth = KSettingRange::AtLeast(KMinWindowWidth);
constexpr KSettingRange kHeight = KSettingRange::AtLeast(KMinWindowHeight);
// The music's buffer is refilled once more than StreamUpdatePercent of it has
// played, so a fraction of 1 or more never refills it (its first part loops
// forever), and the rest of the buffer is all the time the audio thread has
// to refill it. With at least 0.2 s of buffer and at most half of it played
// before a refill, 100 ms remain: several of the mixer's 23 ms periods, so a
// period never reads past what was decoded, even on a loaded machine. A
// buffer shorter than a period (0.001 s) would be read several times over in
// one period, which is the garble. Five seconds of 192 kHz eight-channel
// music is 15 MB; more buys nothing. Below 5 % a refill decodes a few
// samples at a time for nothing.
constexpr KSettingRange kStreamLength = KSettingRange::Between(0.2, 5.0);
constexpr KSettingRange kStreamUpdate = KSettingRange::Between(0.05, 0.5);

void OnTimingChanged()
{
    KApplication* app = KApplication::Peek();
    if (!app)
        return;
    app->ForcedFrameDt = app->FixedEngineFPS > 0.0f ? 1.0f / app->FixedEngineFPS : 0.0f;
    app->FixedTickDt = app->FixedGameFPS > 0.0f ? 1.0f / app->FixedGameFPS : 0.0f;
    app->MaxFrameDt = app->MinGameFPS > 0.0f ? 1.0f / app->MinGameFPS : 0.0f;
}

void OnCameraChanged()
{
    KApplication* app = KApplication::Peek();
    KCamera* camera = app ? app->GetCamera() : nullptr;
    if (!camera)
        return;
    // An orthographic camera's field of view is a height in world units, not an angle.
    camera->FieldOfView = camera->Orthographic ? app->FOV : app->FOV * kDegreesToRadians;
    camera->Dirty = true;
}

void OnDisplayChanged()
{
    if (KApplication* app = KApplication::Peek())
        app->OnFullscreenOrVSyncChanged();
}

void OnLayoutChanged()
{
    if (KApplication* app = KApplication::Peek())
        app->OnDisplayLayoutChanged();
}

void OnTateChanged()
{
    KApplication* app = KApplication::Peek();
    if (app && (app->Tate < 0 || app->Tate > 3))
        app->Tate = 0;
    OnLayoutChanged();
}

void OnPixelSizeChanged()
{
    KApplication* app = KApplication::Peek();
    // "not below 1" also catches NaN, which compares false with everything.
    if (app && !(app->PixelSize >= 1.0f))
        app->PixelSize = 1.0f;
    OnLayoutChanged();
}

void SetGroupVolume(const char* name, float volume)
{
    if (KAudioGroup* group = KAudio::Instance().FindGroup(KName(name))) {
        group->SetVolume(volume);
        group->ApplyVolume();
    }
}

// Also runs at registration, before audio exists: then there is nothing to set.
void OnVolumesChanged()
{
    KApplication* app = KApplication::Peek();
    if (!app || !KAudio::Exists())
        return;
    KAudio::Instance().SetMasterVolume(app->MasterVolume);
    SetGroupVolume(app->GetSfxAudioGroupName(), app->SoundVolume);
    SetGroupVolume(app->GetBgmAudioGroupName(), app->MusicVolume);
}

void OnMouseChanged()
{
    if (KApplication* app = KApplication::Peek())
        KInputMgr::Instance().SetMouseScalar(app->MouseScalar);
}

// The first of the classic sizes smaller than the desktop in both directions.
void DefaultWindowSize(int desktopWidth, int desktopHeight, int32_t& width, int32_t& height)
{
    static const int32_t sizes[][2] = {{1024, 768}, {800, 600}, {640, 480}, {320, 240}};
    for (const auto& size : sizes) {
        if (size[0] < desktopWidth && size[1] < desktopHeight) {
            width = size[0];
            height = size[1];
            return;
        }
    }
    width = 320;
    height = 240;
}

} // namespace

// The desktop size (read by Startup before this) gives the video defaults.
void KApplication::RegisterSettings()
{
    KSettings& settings = KSettings::Instance();
    settings.RegisterBool(nullptr, "UploadStats", &UploadStats, true, nullptr);
    settings.RegisterBool(nullptr, "UploadStatsOnceOnly", &UploadStatsOnceOnly, false, nullptr);
    settings.RegisterInt(nullptr, "SessionID", &SessionID, 0, nullptr);
    settings.RegisterBool(nullptr, "AutoPatch", &AutoPatch, true, nullptr);
    settings.RegisterBool(nullptr, "ShowInitialSetup", &ShowInitialSetup, true, nullptr);
    settings.RegisterName(nullptr, "LastPlayedVersion", &LastPlayedVersion, KEmptyName());
    settings.RegisterName(nullptr, "Language", &Language, KEmptyName());
    settings.RegisterFloat(nullptr, "FixedEngineFPS", &FixedEngineFPS, GetDefaultFixedEngineFps(), OnTimingChanged,
                           kFrameRate);
    settings.RegisterFloat(nullptr, "FixedGameFPS", &FixedGameFPS, GetDefaultFixedGameFps(), OnTimingChanged, kFrameRate);
    settings.RegisterFloat(nullptr, "MinGameFPS", &MinGameFPS, GetDefaultMinGameFps(), OnTimingChanged, kFrameRate);
    settings.RegisterFloat(nullptr, "FOV", &FOV, GetDefaultFov(), OnCameraChanged, kFieldOfView);
    settings.RegisterBool(nullptr, "ShowFPS", &ShowFPS, false, nullptr);
    settings.RegisterBool(nullptr, "DemoMode", &DemoMode, false, nullptr);

    int32_t defaultWidth = 0, defaultHeight = 0;
    DefaultWindowSize(DesktopWidth, DesktopHeight, defaultWidth, defaultHeight);
    settings.RegisterInt("Video", "WidthWindowed", &WidthWindowed, defaultWidth, nullptr, kWidth);
    settings.RegisterInt("Video", "HeightWindowed", &HeightWindowed, defaultHeight, nullptr, kHeight);
    settings.RegisterInt("Video", "WidthFullscreen", &WidthFullscreen, DesktopWidth, nullptr, kWidth);
    settings.RegisterInt("Video", "HeightFullscreen", &HeightFullscreen, DesktopHeight, nullptr, kHeight);
    settings.RegisterBool("Video", "Fullscreen", &Fullscreen, true, OnDisplayChanged);
    settings.RegisterBool("Video", "VSync", &VSync, true, OnDisplayChanged);
    settings.RegisterBool("Video", "DelayPresentation", &DelayPresentation, false, nullptr);
    settings.RegisterInt("Video", "Tate", &Tate, 0, OnTateChanged);
    settings.RegisterFloat("Video", "FixedAspectRatio", &FixedAspectRatio, GetDefaultFixedAspectRatio(),
                           OnLayoutChanged, kAspectRatio);
    settings.RegisterFloat("Video", "PixelSize", &PixelSize, GetDefaultPixelSize(), OnPixelSizeChanged, kPixelSize);
    settings.RegisterFloat4("Video", "BackgroundColor", BackgroundColor, 0.0f, 0.0f, 0.0f, 1.0f, kUnit);

    settings.RegisterFloat("Audio", "MasterVolume", &MasterVolume, 0.7f, OnVolumesChanged, kUnit);
    settings.RegisterFloat("Audio", "MusicVolume", &MusicVolume, 0.3f, OnVolumesChanged, kUnit);
    settings.RegisterFloat("Audio", "SoundVolume", &SoundVolume, 0.7f, OnVolumesChanged, kUnit);
    settings.RegisterFloat("Audio", "StreamLength", &StreamLength, 0.5f, nullptr, kStreamLength);
    settings.RegisterFloat("Audio", "StreamUpdatePercent", &StreamUpdatePercent, 0.25f, nullptr, kStreamUpdate);
    settings.RegisterBool("Audio", "MuteWhenUnfocused", &MuteWhenUnfocused, false, nullptr);

    settings.RegisterFloat("Input", "MouseScalar", &MouseScalar, 0.0f, OnMouseChanged, kMouseScalar);
    settings.RegisterName("Input", "Controller", &Controller, KEmptyName());
    settings.RegisterBool("Input", "UsePreferredController", &UsePreferredController, true, nullptr);

    settings.RegisterName("Network", "ServerAddress", &ServerAddress, KEmptyName());
    settings.RegisterName("Network", "ServerPort", &ServerPort, KEmptyName());
    settings.RegisterName("Network", "LocalPort", &LocalPort, KName("12222"));
    settings.RegisterName("Network", "ServerName", &ServerName, KName("My Server"));
    settings.RegisterName("Network", "WebServiceUser", &WebServiceUser, KName("kiln_client"));
    // The default password comes from the build configuration, never from the code.
    settings.RegisterText("Network", "WebServicePassword", &WebServicePassword, KILN_WEB_SERVICE_PASSWORD);
    settings.RegisterText("Network", "WebServiceHost", &WebServiceHost, KILN_WEB_SERVICE_HOST);
    settings.RegisterInt("Network", "WebServicePort", &WebServicePort, int32_t(std::atoi(KILN_WEB_SERVICE_PORT)), nullptr,
                         KSettingRange::Between(1, 65535));
    settings.RegisterText("Network", "WebSiteUrl", &WebSiteUrl, KILN_WEB_SITE_URL);

    settings.RegisterInt("Editor", "Width", &EditorWidth, 480, nullptr);
    settings.RegisterInt("Editor", "Height", &EditorHeight, 640, nullptr);
}

void KApplication::RegisterContentSources()
{
    KStreamMgr& streams = KStreamMgr::Instance();
    std::string mods = MakeUserFolder(GetModsFolder());
    if (!mods.empty())
        streams.AddFolder(mods.c_str());
    streams.AddPackage("Engine.npk");
}

void KApplication::CreateAudioGroups()
{
    KAudio& audio = KAudio::Instance();
    audio.CreateGroup(KName(GetSfxAudioGroupName()));
    audio.CreateGroup(KName(GetBgmAudioGroupName()));
    OnVolumesChanged();
}

void KApplication::RegisterStringTables()
{
    const char* tables[] = {"Startup.txt", "General.txt", "Input.txt", "EngineControls.txt", "Menus.txt", "Porter.txt"};
    for (const char* table : tables)
        KStrings::Instance().RegisterTable(table);
}
