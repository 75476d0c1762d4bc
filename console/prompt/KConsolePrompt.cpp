#include "console/prompt/KConsolePrompt.h"

#include "config/KSettings.h"
#include "console/KConsole.h"
#include "console/prompt/KCommandCatalog.h"
#include "console/prompt/KCommandCompletion.h"
#include "console/prompt/KCommandText.h"
#include "console/prompt/KConsoleKeys.h"
#include "core/KApplication.h"
#include "input/KInputMgr.h"
#include "render/text/KBackdrop.h"
#include "render/text/KFont.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr float kCaretRate = 8.0f;
constexpr double kPi = 3.14159265358979323846;

// One period of the sine in 256 steps; the caret reads it with linear
// interpolation, as cheap as the blink deserves.
float TableSine(float radians)
{
    static const std::array<float, 257> table = [] {
        std::array<float, 257> values{};
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = float(std::sin(double(i) * 2.0 * kPi / 256.0));
        return values;
    }();
    float turns = radians / float(2.0 * kPi);
    turns -= std::floor(turns);
    const float position = turns * 256.0f;
    const int index = std::min(int(position), 255);
    const float fraction = position - float(index);
    return table[size_t(index)] + (table[size_t(index) + 1] - table[size_t(index)]) * fraction;
}

} // namespace

void KConsolePrompt::Toggle()
{
    Open = !Open;
    if (!Open) {
        if (Backdrop)
            Backdrop->Hide();
    } else {
        if (Input.GetLength() == 0)
            History.Index = -1;
        CaretTime = Owner.RealTime;
        if (Backdrop)
            Backdrop->Show();
    }
    Owner.SetPaused(Open);
}

void KConsolePrompt::Update()
{
    const float now = Owner.RealTime;
    HandleKeys(KInputMgr::Instance(), now);
    // A command (quit, clear, edit) may have closed the console or ended the run.
    if (KFont* font = Owner.GetConsoleFont(); font && Open)
        Draw(*font, now);
}

// The frame's presses are taken in the order they happened, each with its own
// Shift and Caps Lock: at a low frame rate one frame holds several keys, and
// reading them from the key array would type them in table order. Keys held
// since an earlier frame repeat at the engine's rate.
void KConsolePrompt::HandleKeys(KInputMgr& input, float now)
{
    const bool openBefore = Open;
    RepeatHeldKeys(input, now);
    const KKeyPress* presses = input.GetKeyPresses();
    for (size_t i = 0; i < input.GetKeyPressCount(); ++i) {
        // A command that closed the console leaves the rest of the frame's keys to the game.
        if (Open != openBefore)
            break;
        input.RestartKeyRepeat(presses[i].Code);
        HandleKey(presses[i].Code, IsUpper(presses[i].Modifiers), true, now);
    }
}

void KConsolePrompt::RepeatHeldKeys(KInputMgr& input, float now)
{
    using namespace KConsoleScan;
    const bool shift = input.IsKeyDown(LeftShift) || input.IsKeyDown(RightShift);
    const bool upper = IsUpper(uint8_t((shift ? KModShift : 0) | (input.IsCapsLockOn() ? KModCapsLock : 0)));
    for (size_t i = 0; i < KConsoleCharacterKeyCount; ++i)
        if (input.KeyHeldRepeat(KConsoleCharacterKeys[i].Code))
            HandleKey(KConsoleCharacterKeys[i].Code, upper, false, now);
    for (int code : {Backspace, Delete, Up, Down, Left, Right})
        if (input.KeyHeldRepeat(code))
            HandleKey(code, upper, false, now);
}

bool KConsolePrompt::IsUpper(uint8_t modifiers)
{
    // Caps Lock inverts Shift for every character key, digits and punctuation too.
    return ((modifiers & KModShift) != 0) != ((modifiers & KModCapsLock) != 0);
}

void KConsolePrompt::HandleKey(int code, bool upper, bool pressed, float now)
{
    using namespace KConsoleScan;
    if (const KConsoleKey* key = KFindConsoleKey(code)) {
        if (Input.Insert(upper ? key->Upper : key->Lower))
            Edited(now);
        return;
    }
    switch (code) {
    case Backspace:
        if (Input.Backspace())
            Edited(now);
        break;
    case Delete:
        if (Input.Delete())
            Edited(now);
        break;
    case Enter:
    case PadEnter:
        if (pressed && Input.GetLength() > 0) {
            EnterLine();
            Edited(now);
        }
        break;
    case Up: ShowHistory(History.BrowseUp(), now); break;
    case Down: ShowHistory(History.BrowseDown(), now); break;
    case Left:
        Input.Left();
        Edited(now);
        break;
    case Right:
        Input.Right();
        Edited(now);
        break;
    case Home:
        Input.Home();
        Edited(now);
        break;
    case End:
        Input.End();
        Edited(now);
        break;
    case Tab:
        if (pressed)
            CompleteLine(now);
        break;
    default: break;
    }
}

// Completion works on the whole line with the cursor at its end; elsewhere
// Tab would have to guess what the words after the cursor mean.
void KConsolePrompt::CompleteLine(float now)
{
    if (Input.GetCursor() != Input.GetLength())
        return;
    const char* line = Input.GetText();
    const KSettingNames settings = KCommandCompletion::WantsSettings(line)
                                       ? KSettingNames::FromIniText(KSettings::Instance().ToText())
                                       : KSettingNames();
    const KCommandCompletion::Result result = KCommandCompletion::Complete(line, KCommandCatalog::GetWords(), settings);
    if (result.Choices.size() > 1) {
        std::string list;
        for (const std::string& choice : result.Choices)
            list.append(list.empty() ? "" : "  ").append(choice);
        KConsole::Print("%s", list.c_str());
    }
    if (result.Line != line) {
        Input.Set(result.Line.c_str());
        Edited(now);
    }
}

void KConsolePrompt::EnterLine()
{
    // The line is copied first: the command may clear the console, history included.
    char line[KConsoleLine::MaxLength + 1];
    memcpy(line, Input.GetText(), size_t(Input.GetLength()) + 1);
    if (!KIsSecretCommandLine(line))
        History.Remember(line);
    History.Index = KConsoleHistory::SlotCount - 1;
    Input.Clear();
    ExecuteLine(line);
    History.Index = -1;
}

void KConsolePrompt::ShowHistory(const char* text, float now)
{
    Input.Set(text);
    Edited(now);
}

void KConsolePrompt::ExecuteLine(const char* text)
{
    if (!text)
        return;
    if (KIsSecretCommandLine(text))
        KConsole::Print("%s", KMaskSecretCommandLine(text).c_str());
    else
        KConsole::Print("%s", text);
    Owner.ExecuteCommand(KSplitCommandLine(text));
}

void KConsolePrompt::PrintHeader()
{
    KConsole::Print("%s %s", Owner.GetGameName(), Owner.GetGameVersion());
    KConsole::Print("%s %s", Owner.GetEngineName(), Owner.GetEngineVersion());
    KConsole::Print("%s %s", Owner.GetLegalLine(), Owner.GetAuthor());
    KConsole::Print(" ");
}

void KConsolePrompt::ClearAll()
{
    KConsole::ClearLines();
    History.Clear();
}

bool KConsolePrompt::IsCaretVisible(float now) const
{
    return TableSine((now - CaretTime) * kCaretRate + float(kPi / 2.0)) > 0.0f;
}

void KConsolePrompt::RefreshShownLines()
{
    const uint64_t generation = KConsole::Generation();
    if (generation == ShownGeneration)
        return;
    KConsole::CopyNewest(&Shown[0][0], LineSize, ShownLines);
    ShownGeneration = generation;
}

void KConsolePrompt::Draw(KFont& font, float now)
{
    RefreshShownLines();
    const float h = float(font.GetLineHeight());
    // Lines are queued one by one, so a screen of long lines that overflows the
    // font's text buffer loses its last lines, not all of them.
    int32_t row = 0;
    for (const char* line : Shown) {
        if (line[0] == '\0')
            continue;
        font.QueueText(line, int32_t(strlen(line)), h, h + float(row) * h, 1.0f, 1.0f, kWhite, kWhite);
        ++row;
    }
    const float promptY = h + float(row) * h;
    PromptText[0] = '>';
    PromptText[1] = ' ';
    memcpy(PromptText + 2, Input.GetText(), size_t(Input.GetLength()) + 1);
    font.QueueText(PromptText, 2 + Input.GetLength(), h, promptY, 1.0f, 1.0f, kWhite, kWhite);
    if (Backdrop)
        Backdrop->SetHeight(float(row + 3) * h);

    // The caret sits just past the characters before the cursor.
    char caretText[KConsoleLine::MaxLength + 3];
    memcpy(caretText, PromptText, size_t(2 + Input.GetCursor()));
    caretText[2 + Input.GetCursor()] = '\0';
    const KTextSize before = font.MeasureText(caretText, 1.0f, 1.0f);
    const char* caret = IsCaretVisible(now) ? "_" : " ";
    font.QueueText(caret, 1, h + before.Width, promptY, 1.0f, 1.0f, kWhite, kWhite);
}
