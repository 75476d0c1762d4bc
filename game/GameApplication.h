#pragma once
// Mirelight's application: the engine customised through its virtual
// operations, and the owner of the game's content.
//
// The content (render targets, the post-process chain, the tubes, the
// pictures, the text objects and their materials) is built by StartSession
// after the engine's own setup and torn down by EndSession before the
// engine's; every object is removed from its group before it is deleted.
// Passes, groups and their attachments are created by the engine's factory
// operations, which the game overrides to put its own around the engine's.
#include "core/KApplication.h"

#include <memory>

class FlumeTube;
class KFont;
class KFontMaterial;
class KMaterial;
class KRenderObject;
class KRenderTarget;
class KScreenQuad;
class PictureQuad;

class GameApplication : public KApplication {
public:
    // Creates and registers the game's application once; null while quitting.
    static GameApplication* Create();
    // The registered application when it is the game's; null otherwise.
    static GameApplication* Peek();

    GameApplication();
    ~GameApplication() override;

    const char* GetUserFolderName() override { return "Mirelight"; }
    const char* GetGameName() override { return "Mirelight"; }
    const char* GetGameVersion() override;
    const char* GetAuthor() override { return "Quillon"; }
    const char* GetPatchProductName() override { return "flume"; }
    KNameId GetReleaseName() override;
    void RegisterContentSources() override;
    void RegisterStringTables() override;
    void CreateRenderPasses() override;
    void CreateObjectGroups() override;
    void AttachGroupsToPasses() override;
    void CreateGlyphSets() override;
    KMaterial* CreateFinalPassEffect() override;
    void StartSession() override;
    void EndSession() override;
    void OnPauseChanged(bool paused) override;
    void RegisterEngineControls() override;
    void SetDefaultEngineBindings() override;
    KFont* GetMenuFont() override;
    int GetIconResourceId() override { return 101; }
    float GetDefaultFov() override { return 40.0f; }
    float GetDefaultFixedAspectRatio() override { return 2.3913043f; }
    bool IsEditModeAllowed() override { return false; }
    bool ShowsTitleText() override { return false; }

    // Game state the materials read.
    float GetGameStartTime() const { return GameStartTime; }
    float GetScrollPhase() const { return ScrollPhase; }
    float GetToastyOffset() const { return ToastyOffset; }
    bool IsFlashOn() const { return FlashOn; }
    KFont* GetGameFont() const { return GameText.get(); }

private:
    struct Content;

    void LoadSounds();
    void BuildContent();
    void CreateRenderTargets();
    void CreatePostProcessChain();
    void SetPassTargets();
    void CreateTubes();
    void CreatePictures();
    void DestroyContent();
    void DestroyTextObjects();
    void SwitchBloomPasses(bool paused);

    std::unique_ptr<Content> Scene;
    std::unique_ptr<KFontMaterial> MenuTextMaterial;
    std::unique_ptr<KFontMaterial> GameTextMaterial;
    std::unique_ptr<KFont> MenuText;
    std::unique_ptr<KFont> GameText;
    float GameStartTime = 0.0f;
    float ScrollPhase = 0.0f;
    float ToastyOffset = 0.0f;
    bool ToastyLeaving = false;
    bool FlashOn = false;
};
