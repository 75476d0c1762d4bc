#pragma once
// menu/: the menus of the engine and the game.
//
// Every menu is a screen of text items drawn over the running game in the
// 1024 x 768 menu space (the interface space of the display sizes). A menu is
// a plain record (KMenu: items, selection, colours, fade times) plus one
// callback that receives every event; the framework does the common work
// (drawing, keyboard and pointer navigation, Cancel) and each menu only builds
// its items and answers events.
//
// KMenuMgr keeps the stack of open menus. Only the top one is drawn and hears
// input. The stack changes only through a queue of commands (Push, Pop,
// CloseAllMenus), so a menu can open and close menus from inside its own
// callback: the queue runs in Update, after the top has faded and slid out,
// and the new top then fades and slides in.
//
// Rules:
// - Ownership: the manager owns every menu from its Push until it is popped or
//   closed, and deletes it then. A menu owns its items.
// - Commands are taken only while the manager is active, which it is except
//   during its own Update; the menus queue theirs from the navigation and
//   pointer input, which run from the application's engine update.
// - The first menu pushed pauses the game (KApplication::SetPaused) and the
//   last one closed resumes it; a queued push already counts as open.
// - While a transition runs or commands wait in the queue, keys and the
//   pointer do nothing: input always meets the menu that will be on top.
// - A menu opens with its first selectable item selected.
// - Nothing allocates while an open menu sits idle: drawing queues text into
//   the fonts' fixed buffers and the command queue keeps its capacity.
// - Main thread only.
#include "base/KArray.h"
#include "content/KNameTable.h"
#include "menu/KMenu.h"

#include <memory>

class KBackdrop;
class KBackdropMaterial;

class KMenuMgr {
public:
    enum Command : int32_t { CommandPush = 1, CommandPop = 2, CommandCloseAll = 3 };
    enum Transition : int32_t { TransitionNone = 0, TransitionFadingIn = 1, TransitionFadingOut = 2 };

    static KMenuMgr& Instance();
    static bool Exists();
    static void Destroy();
    ~KMenuMgr();

    // The manager owns the menu from here on (a null menu is skipped when the
    // commands run; a menu given while inactive is deleted at once).
    void Push(KMenu* menu);
    void Pop();
    // slideMode 0 slides the old top out to the left, 1 to the right, any
    // other value does not slide.
    void CloseAllMenus(int32_t slideMode);
    // Runs the queued commands now, without fading: teardown and resets.
    void RunCommands();

    void SendEvent(int32_t code, void* data = nullptr);
    void Update(float now);
    void NavigationInput(float dt, float x, float y, bool accept, bool cancel);
    // x, y in virtual backbuffer pixels.
    void PointerInput(float x, float y, bool clicked);

    // The menu sound, played on navigation and accept; the empty name plays nothing.
    void SetSound(KNameId sound) { Sound = sound; }
    KNameId GetSound() const { return Sound; }
    void PlaySound();
    // How many times the menu sound was asked for, heard or not (tests).
    int GetSoundCount() const { return SoundCount; }

    bool IsActive() const { return Active; }
    bool HasQueuedPush() const;
    int GetDepth() const { return Stack.Count(); }
    KMenu* GetTop() const { return Stack.IsEmpty() ? nullptr : Stack[Stack.Count() - 1]; }
    int32_t GetTransition() const { return TransitionState; }
    float GetProgress() const { return Progress; }
    uint32_t GetFadeColor() const { return FadeColor; }
    float GetSlideOffset() const { return SlideOffset; }
    bool IsBackdropVisible() const { return BackdropVisible; }

    // Colour channels multiplied as bytes, (a * b) >> 8.
    static uint32_t MultiplyColor(uint32_t a, uint32_t b);
    // Virtual backbuffer pixels to menu space through the application's interface mapping.
    static void ToMenuSpace(float& x, float& y);

private:
    struct QueuedCommand {
        int32_t Code;
        KMenu* Menu;
    };
    enum Direction { DirectionUp, DirectionDown, DirectionLeft, DirectionRight };

    KMenuMgr();
    void Queue(int32_t code, KMenu* menu);
    bool TakesInput() const;
    static int32_t FirstSelectable(const KMenu& menu);
    int32_t HandleEvent(KMenu& menu, int32_t code, void* data);
    void DrawMenu(const KMenu& menu) const;
    int32_t HandlePointer(KMenu& menu, KMenuPointer& pointer);
    void Navigate(KMenu& menu, Direction direction);
    void UpdateTransition(float now);
    void StartTransition(int32_t transition, float now);
    void EndTransition();
    void ResetNavigation();
    void RunPush(KMenu* menu, int32_t previousCommand);
    void RunPop();
    void RunCloseAll();
    void DeleteTop();
    void SetBackdropVisible(bool visible);
    void UpdateBackdrop();
    void ReleaseBackdrop();

    KNameId Sound;
    int SoundCount = 0;
    KArray<QueuedCommand> Commands{4, true};
    bool Active = true;
    int32_t TransitionState = TransitionNone;
    int32_t SlideMode = 0;
    KArray<KMenu*> Stack{8, true};
    float TransitionStart = 0.0f;
    float Now = 0.0f;
    float Progress = 1.0f;
    uint32_t FadeColor = 0xFFFFFFFF;
    float SlideOffset = 0.0f;
    bool AcceptLatch = false;
    bool CancelLatch = false;
    float HorizontalTimer = 86400.0f;
    float VerticalTimer = 86400.0f;
    bool HorizontalRepeating = true;
    bool VerticalRepeating = true;
    float LastPointerX = 0.0f;
    float LastPointerY = 0.0f;
    bool BackdropVisible = false;
    std::unique_ptr<KBackdropMaterial> BackdropMaterial;
    std::unique_ptr<KBackdrop> Backdrop;
    KNameId BackdropGroup;
};
