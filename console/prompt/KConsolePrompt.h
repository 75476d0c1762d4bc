#pragma once
// KConsolePrompt: the developer console as the player sees and types into it.
//
// The application owns one from StartSession to EndSession. While open it
// pauses the game (through the application's pause nesting), reads the raw
// key array with the engine's key repeat, edits a 64-character line, keeps
// the history of entered lines, hands each entered line to the application's
// ExecuteCommand and draws the newest 24 printed lines above the prompt on
// the console backdrop with the console font. Keys are taken from the frame's
// presses in the order they happened (KInputMgr), so typing at any frame rate
// gives the line that was typed; Tab completes command and setting names.
//
// Rules:
// - Output lines are the print side's (console/KConsole.h): anything printed
//   while the console is closed is there when it opens.
// - An open, idle console allocates nothing per frame: the lines it shows are
//   copied into fixed rows only when the print side changed.
// - Main thread only; Update runs inside UpdateEngine, so commands run there too.
#include "console/prompt/KConsoleHistory.h"
#include "console/prompt/KConsoleLine.h"

#include <cstdint>

class KApplication;
class KBackdrop;
class KFont;
class KInputMgr;

class KConsolePrompt {
public:
    static constexpr int32_t ShownLines = 24;
    static constexpr int32_t LineSize = 257;

    explicit KConsolePrompt(KApplication& owner) : Owner(owner) {}

    bool IsOpen() const { return Open; }
    void Toggle();
    // Keys, then drawing; once per frame while open.
    void Update();
    void HandleKeys(KInputMgr& input, float now);
    void Draw(KFont& font, float now);

    void ExecuteLine(const char* text);
    void PrintHeader();
    // Empties the printed lines and the history (the clear command).
    void ClearAll();
    void LoadMemory(const char* path) { History.Load(path); }
    bool SaveMemory(const char* path) const { return History.Save(path); }

    void SetBackdrop(KBackdrop* backdrop) { Backdrop = backdrop; }
    const KConsoleLine& GetInput() const { return Input; }
    KConsoleHistory& GetHistory() { return History; }
    float GetCaretTime() const { return CaretTime; }
    // Whether the caret shows at time now: the first half of every blink after an edit.
    bool IsCaretVisible(float now) const;

private:
    void RepeatHeldKeys(KInputMgr& input, float now);
    void HandleKey(int code, bool upper, bool pressed, float now);
    static bool IsUpper(uint8_t modifiers);
    void CompleteLine(float now);
    void EnterLine();
    void ShowHistory(const char* text, float now);
    void RefreshShownLines();
    void Edited(float now) { CaretTime = now; }

    KApplication& Owner;
    bool Open = false;
    KConsoleLine Input;
    KConsoleHistory History;
    float CaretTime = 0.0f;
    KBackdrop* Backdrop = nullptr;

    char Shown[ShownLines][LineSize] = {};
    uint64_t ShownGeneration = ~uint64_t(0);
    char PromptText[KConsoleLine::MaxLength + 3] = {};
};
