// The engine's console command table. A game extends it by overriding
// ExecuteCommand and calling this version for the words it leaves alone.
// Words are compared ignoring case and the first matching row wins; every
// typed text reaches the console as a %s argument, never as a format.
#include "core/KApplication.h"

#include "base/KText.h"
#include "config/KSettings.h"
#include "console/KConsole.h"
#include "console/prompt/KCommandText.h"
#include "console/prompt/KConsolePrompt.h"
#include "content/KStreamMgr.h"
#include "content/KStrings.h"

#include <initializer_list>
#include <stdexcept>

namespace {

bool IsWord(const std::string& word, std::initializer_list<const char*> words)
{
    for (const char* candidate : words)
        if (KEqualsNoCase(word, candidate))
            return true;
    return false;
}

// A fault on purpose, in a block that catches it: the report path runs and the
// program goes on.
void RaiseGuardedFault()
{
    try {
        throw std::runtime_error("softcrash");
    } catch (const std::exception&) {
        // The crash report (dump, upload, bug report window) arrives with the
        // crash handler; until then the fault is swallowed without a trace.
    }
}

// A fault on purpose that nothing catches: leaving a noexcept function by an
// exception ends the process through std::terminate, which the crash handler
// watches, whatever catch blocks the callers have.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wexceptions"
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wterminate"
#endif
[[noreturn]] void RaiseUnguardedFault() noexcept { throw std::runtime_error("hardcrash"); }
#if defined(__clang__)
#pragma clang diagnostic pop
#else
#pragma GCC diagnostic pop
#endif

} // namespace

bool KApplication::ExecuteCommand(const KTokens& tokens)
{
    if (tokens.empty())
        return false;
    const std::string& word = tokens[0];
    if (IsWord(word, {"quit", "exit", "end", "close"}))
        Exit();
    else if (IsWord(word, {"crash", "softcrash"}))
        RaiseGuardedFault();
    else if (IsWord(word, {"hardcrash"}))
        RaiseUnguardedFault();
    else if (IsWord(word, {"bug", "bugreport", "reportbug"}))
        ; // The bug report window arrives with its subsystem.
    else if (IsWord(word, {"resetrenderer"}))
        ApplyDisplayMode();
    else if (IsWord(word, {"clear", "cls"}))
        ClearConsole();
    else if (IsWord(word, {"set"}))
        SetCommand(tokens);
    else if (IsWord(word, {"unset", "reset"}))
        ResetCommand(tokens);
    else if (IsWord(word, {"setres"}))
        SetResolutionCommand(tokens);
    else if (IsWord(word, {"screenshot"}))
        RequestScreenshot();
    else if (IsWord(word, {"dumpstrings", "dumpstringtable"}))
        KStrings::Instance().DumpTables();
    else if (IsWord(word, {"dumpcontent", "dumpallcontent"}))
        KStreamMgr::Instance().DumpAllContent();
    else if (IsWord(word, {"edit", "editmode", "editor"}))
        ToggleEditMode();
    else if (IsWord(word, {"slomo"}))
        SlomoCommand(tokens);
    else if (IsWord(word, {"donotpatch"}))
        PatchOnExit = false;
    else {
        KConsole::Print("command \"%s\" unrecognized", word.c_str());
        return false;
    }
    return true;
}

void KApplication::ClearConsole()
{
    if (!Console)
        return;
    Console->ClearAll();
    Console->PrintHeader();
}

void KApplication::SetCommand(const KTokens& tokens)
{
    KSettings& settings = KSettings::Instance();
    if (tokens.size() >= 4) {
        if (!settings.SetVariable(tokens[3].c_str(), KName(tokens[1].c_str()), KName(tokens[2].c_str())))
            KConsole::Print("variable \"[%s].%s\" not found", tokens[1].c_str(), tokens[2].c_str());
    } else if (tokens.size() == 3) {
        if (!settings.SetVariable(tokens[2].c_str(), KEmptyName(), KName(tokens[1].c_str())))
            KConsole::Print("variable \"%s\" not found", tokens[1].c_str());
    } else {
        KConsole::Print("\"set\" command requires optional section name and variable name and value");
    }
}

void KApplication::ResetCommand(const KTokens& tokens)
{
    KSettings& settings = KSettings::Instance();
    if (tokens.size() >= 3) {
        if (!settings.ResetVariable(KName(tokens[1].c_str()), KName(tokens[2].c_str())))
            KConsole::Print("variable \"[%s].%s\" not found", tokens[1].c_str(), tokens[2].c_str());
    } else if (tokens.size() == 2) {
        if (!settings.ResetVariable(KEmptyName(), KName(tokens[1].c_str())))
            KConsole::Print("variable \"%s\" not found", tokens[1].c_str());
    } else {
        KConsole::Print("\"%s\" command requires variable name", tokens[0].c_str());
    }
}

void KApplication::SetResolutionCommand(const KTokens& tokens)
{
    if (tokens.size() < 2) {
        KConsole::Print("\"setres\" command requires a resolution, e.g. \"1280x720\"");
        return;
    }
    int32_t width = 0, height = 0;
    if (!KParseResolution(tokens[1], width, height)) {
        KConsole::Print("resolution \"%s\" not parsed.  syntax is \"1280x720\"", tokens[1].c_str());
        return;
    }
    if (width < KMinWindowWidth || height < KMinWindowHeight) {
        KConsole::Print("resolution \"%s\" refused: the smallest is %dx%d", tokens[1].c_str(), KMinWindowWidth,
                        KMinWindowHeight);
        return;
    }
    SetResolution(width, height);
}

void KApplication::SlomoCommand(const KTokens& tokens)
{
    if (tokens.size() < 2) {
        KConsole::Print("\"slomo\" command requires value");
        return;
    }
    const float scale = KParseLeadingFloat(tokens[1]);
    // "not above 0" also catches NaN.
    TimeScale = !(scale > 0.0f) ? 0.0f : (scale > 10.0f ? 10.0f : scale);
}
