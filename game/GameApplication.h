#pragma once
// Mirelight's application: the engine customised through its virtual operations.
#include "core/KApplication.h"

class GameApplication : public KApplication {
public:
    // Creates and registers the game's application once; null while quitting.
    static GameApplication* Create();

    const char* GetUserFolderName() override { return "Mirelight"; }
    const char* GetGameName() override { return "Mirelight"; }
    const char* GetGameVersion() override;
    const char* GetAuthor() override { return "Quillon"; }
    const char* GetPatchProductName() override { return "flume"; }
    KNameId GetReleaseName() override;
    void RegisterContentSources() override;
    void RegisterStringTables() override;
    void CreateRenderPasses() override;
    void StartSession() override;
    void OnPauseChanged(bool paused) override;
    void RegisterEngineControls() override;
    void SetDefaultEngineBindings() override;
    int GetIconResourceId() override { return 101; }
    float GetDefaultFov() override { return 40.0f; }
    float GetDefaultFixedAspectRatio() override { return 2.3913043f; }
    bool IsEditModeAllowed() override { return false; }
    bool ShowsTitleText() override { return false; }

private:
    void LoadSounds();
};
