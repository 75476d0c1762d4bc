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
//
// Play: the one Player lives from the content setup to its teardown and
// ticks on the title screen too. StartNewGame (called when the last joke menu
// is left) resets the game state and sends sixty Betafish up the tube; the
// return to the title destroys them with every other entity in the list and
// resets the state again. After the engine's work each game step runs the
// timeline and the zoom, and each frame moves the stars, the debris and the
// tube's scroll and queues the score and closing texts
// (GameApplicationPlay.cpp). The timeline reads the game clock itself, which
// stands still in menus: its events come once a run, in the first game.
#include "base/KArray.h"
#include "core/KApplication.h"
#include "game/SineTable.h"
#include "math/KVector3.h"

#include <memory>

class FlumeTube;
class KDrawItem;
class KFont;
class KParticleSystem;
struct KParticle;
class Player;
class KFontMaterial;
class KMaterial;
class KRenderObject;
class KRenderTarget;
class KSceneObject;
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
    const char* GetInstalledContentFolder() override;
    void RegisterContentSources() override;
    void RegisterStringTables() override;
    void CreateRenderPasses() override;
    void CreateObjectGroups() override;
    void AttachGroupsToPasses() override;
    void CreateGlyphSets() override;
    KMaterial* CreateFinalPassEffect() override;
    void StartSession() override;
    void EndSession() override;
    KMenu* CreateTitleMenu() override;
    KMenu* CreateGameOptionsMenu() override;
    void RegisterSettings() override;
    bool PrepareNewGame() override;
    void OnPauseChanged(bool paused) override;
    void RegisterEngineControls() override;
    void SetDefaultEngineBindings() override;
    KFont* GetMenuFont() override;
    int GetIconResourceId() override { return 101; }
    float GetDefaultFov() override { return 40.0f; }
    float GetDefaultFixedAspectRatio() override { return 2.3913043f; }
    bool IsEditModeAllowed() override { return false; }
    bool ShowsTitleText() override { return false; }
    void ReturnToTitle() override;
    void Tick() override;
    void UpdateFrame() override;
    void Render() override;

    static constexpr int FishRings = 3;
    static constexpr int FishPerRing = 20;
    static constexpr int DebrisPerBurst = 100;
    static constexpr int DebrisRoom = 2048;
    // The flash of the timeline, on the game clock.
    static constexpr float FlashStartTime = 36.6f;
    static constexpr float FlashEndTime = 43.5f;

    // Setting "ReduceFlashing" of section "Game": the flash becomes one slow
    // fade in and out instead of a 10 Hz flicker, which is in the range that
    // can set off photosensitive seizures. Off by default, as designed.
    bool ReduceFlashing = false;

    // Starts a game: the state reset, sixty Betafish at the far end, the music.
    // Called when the last joke menu is left.
    void StartNewGame();

    // Game state the materials read.
    float GetGameStartTime() const { return GameStartTime; }
    float GetScrollPhase() const { return ScrollPhase; }
    float GetToastyOffset() const { return ToastyOffset; }
    bool IsFlashOn() const { return FlashOn; }
    // How far the final pass inverts the picture now, 0 to 1: the flicker,
    // or with ReduceFlashing the fade.
    float FlashInversion();
    KFont* GetGameFont() const { return GameText.get(); }
    // The game's objects; null without a draw device or outside the session.
    Player* GetPlayer() const;
    KDrawItem* GetTorusMesh() const;
    KDrawItem* GetSphereMesh() const;
    KDrawItem* GetShotMesh() const;
    PictureQuad* GetNearCrosshair() const;
    PictureQuad* GetFarCrosshair() const;
    PictureQuad* GetToastyObject() const;
    PictureQuad* GetMetaObject() const;
    PictureQuad* GetTitleObject() const;
    KScreenQuad* GetFaderQuad() const;
    KSceneObject* GetSkyboxObject() const;
    KSceneObject* GetDebugObject() const;
    KParticleSystem* GetStarParticles() const;
    KParticleSystem* GetDebrisParticles() const;

    // Plays a loaded sound by name; nothing when it is not loaded.
    void PlayEffect(const char* name);
    // The same at a volume.
    void PlayEffect(const char* name, float volume);
    // One hit's burst of debris at a fish's position. The debris keeps to
    // its room: when a burst would not fit, the oldest particles (the ones
    // furthest down the tube) make way, so a storm of hits cannot pile glow
    // on glow until the middle of the picture is white.
    void BurstDebris(const KVector3& position);
    // The frame's star and debris work; public so that benchmarks and tests
    // can time and drive it alone.
    void MoveStars();
    void MoveDebris();
    // The closing message shown at game clock time; null outside them.
    static const char* ClosingMessage(float time);
    // The whole number the score text shows for a shown score: it reaches
    // a new score as soon as it is within 0.999 of it.
    static int ShownScoreText(float shownScore);
    // The timeline, the toasty and the closing messages belong to the
    // first game of a run (and the title before it).
    bool IsFirstGame() const { return GamesStarted <= 1; }
    int GetGamesStarted() const { return GamesStarted; }

private:
    struct Content;

    void LoadSounds();
    void BuildContent();
    void CreateRenderTargets();
    void CreatePostProcessChain();
    void SetPassTargets();
    void CreateTubes();
    void CreatePictures();
    void CreateSceneObjects();
    void CreateSharedMeshes();
    void CreateParticles();
    void DestroyContent();
    void ResetGameState();
    void ResetCamera();
    void CreateFish();
    static void MakeRoomForDebris(KArray<KParticle>& particles, int needed);
    void RunTimeline(float previous, float now);
    void Zoom();
    float ZoomProgress() const;
    void ScrollTube();
    void HideWhatTheFaderHides();
    void SlideToasty();
    void DrawScore();
    void DrawClosingMessage();
    void DestroyTextObjects();
    void SwitchBloomPasses(bool paused);
    void ShowGroupsUnderTheFader(bool shown);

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
    // The game clock of the previous step, for the timeline's crossing tests.
    float PreviousTickTime = 0.0f;
    int GamesStarted = 0;
    SineTable Sines;
};
