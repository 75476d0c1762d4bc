#include "console/prompt/KConsolePrompt.h"

#include "console/KConsole.h"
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

bool NewlyPressed(const KInputMgr& input, int code) { return input.IsKeyDown(code) && !input.WasKeyDown(code); }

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

void KConsolePrompt::HandleKeys(KInputMgr& input, float now)
{
    using namespace KConsoleScan;
    TypeCharacters(input, now);
    if (input.KeyRepeat(Backspace) && Input.Backspace())
        Edited(now);
    if (input.KeyRepeat(Delete) && Input.Delete())
        Edited(now);
    if ((NewlyPressed(input, Enter) || NewlyPressed(input, PadEnter)) && Input.GetLength() > 0) {
        EnterLine();
        Edited(now);
    }
    if (input.KeyRepeat(Up))
        ShowHistory(History.BrowseUp(), now);
    if (input.KeyRepeat(Down))
        ShowHistory(History.BrowseDown(), now);
    if (input.KeyRepeat(Left)) {
        Input.Left();
        Edited(now);
    }
    if (input.KeyRepeat(Right)) {
        Input.Right();
        Edited(now);
    }
    if (NewlyPressed(input, Home)) {
        Input.Home();
        Edited(now);
    }
    if (NewlyPressed(input, End)) {
        Input.End();
        Edited(now);
    }
}

void KConsolePrompt::TypeCharacters(KInputMgr& input, float now)
{
    const bool shift = input.IsKeyDown(KConsoleScan::LeftShift) || input.IsKeyDown(KConsoleScan::RightShift);
    const bool upper = shift != input.IsCapsLockOn();
    for (size_t i = 0; i < KConsoleCharacterKeyCount && !Input.IsFull(); ++i) {
        const KConsoleKey& key = KConsoleCharacterKeys[i];
        if (input.KeyRepeat(key.Code) && Input.Insert(upper ? key.Upper : key.Lower))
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
