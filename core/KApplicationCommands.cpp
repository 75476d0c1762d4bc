// The engine's console command table. A game extends it by overriding
// ExecuteCommand and calling this version for the words it leaves alone.
// Words are compared ignoring case and the first matching row wins; every
// typed text reaches the console as a %s argument, never as a format.
#include "core/KApplication.h"
#include "core/KSessionJournal.h"

#include "base/KText.h"
#include "config/KSettings.h"
#include "console/KConsole.h"
#include "console/prompt/KCommandCatalog.h"
#include "console/prompt/KCommandText.h"
#include "console/prompt/KConsolePrompt.h"
#include "content/KStreamMgr.h"
#include "content/KStrings.h"
#include "crash/KCrashHandler.h"
#include "menu/KMenuMgr.h"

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

// A fault on purpose, in a block that catches it: the report path (dump,
// upload, question, bug report window) runs and the program goes on. False
// when no crash handler is installed.
bool RaiseGuardedFault()
{
    try {
        throw std::runtime_error("softcrash");
    } catch (const std::exception&) {
        return KCrashHandler::RunReportWithoutFault();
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

void PrintHelp()
{
    for (const KCommandInfo& command : KCommandCatalog::GetCommands())
        KConsole::Print("%s", KCommandCatalog::HelpLine(command).c_str());
}

// "[Video].Fullscreen" or "ShowFPS" as the player typed it, for a name that
// matched nothing (in a secret line every word but the secret's name is masked).
std::string TypedName(const KTokens& tokens, size_t section, size_t variable)
{
    if (section == 0)
        return KShownToken(tokens, variable);
    return "[" + KShownToken(tokens, section) + "]." + KShownToken(tokens, variable);
}

// A setting that matched, spelled as it was registered.
std::string SettingName(KNameId section, KNameId key)
{
    if (section == KEmptyName())
        return KNameText(key);
    return std::string("[") + KNameText(section) + "]." + KNameText(key);
}

// The value the setting holds now, as Config.ini writes it; a secret's never.
std::string SettingValue(const KTokens& tokens, KNameId section, KNameId key)
{
    std::string value;
    if (KIsSecretCommand(tokens))
        return "****";
    KSettings::Instance().GetText(section, key, value);
    return value;
}

} // namespace

bool KApplication::ExecuteCommand(const KTokens& tokens)
{
    if (tokens.empty())
        return false;
    const std::string& word = tokens[0];
    // Every command that works says what it did in one line.
    if (IsWord(word, {"quit", "exit", "end", "close"})) {
        KConsole::Print("Quitting");
        Exit();
    } else if (IsWord(word, {"crash", "softcrash"})) {
        if (RaiseGuardedFault())
            KConsole::Print("A deliberate fault was raised and caught, and reported; the game goes on");
        else
            KConsole::Print("A deliberate fault was raised and caught; no crash handler is installed to report it");
    } else if (IsWord(word, {"hardcrash"}))
        RaiseUnguardedFault();
    else if (IsWord(word, {"bug", "bugreport", "reportbug"}))
        OpenBugReport();
    else if (IsWord(word, {"resetrenderer"})) {
        ApplyDisplayMode();
        KConsole::Print("Display mode applied again");
    } else if (IsWord(word, {"help"}))
        PrintHelp();
    else if (IsWord(word, {"clear", "cls"}))
        ClearConsole();
    else if (IsWord(word, {"set"}))
        SetCommand(tokens);
    else if (IsWord(word, {"unset", "reset"}))
        ResetCommand(tokens);
    else if (IsWord(word, {"setres"}))
        SetResolutionCommand(tokens);
    else if (IsWord(word, {"screenshot"})) {
        RequestScreenshot();
        KConsole::Print("Screenshot requested: it is saved in Screenshots at the end of the frame");
    } else if (IsWord(word, {"dumpstrings", "dumpstringtable"}))
        KStrings::Instance().DumpTables();
    else if (IsWord(word, {"dumpcontent", "dumpallcontent"}))
        KStreamMgr::Instance().DumpAllContent();
    else if (IsWord(word, {"edit", "editmode", "editor"})) {
        if (IsEditModeAllowed())
            ToggleEditMode();
        else
            KConsole::Print("Edit mode is not available: %s does not allow it", GetGameName());
    } else if (IsWord(word, {"slomo"}))
        SlomoCommand(tokens);
    else if (IsWord(word, {"record"}))
        KSessionJournal::Instance().RecordCommand(*this, tokens);
    else if (IsWord(word, {"browser"})) {
        // The server browser for games that do not offer it on their title
        // screen; the matchmaking server comes from ServerAddress and ServerPort.
        if (KMenuMgr::Instance().IsActive())
            KMenuMgr::Instance().Push(CreateServerBrowserMenu());
    } else if (IsWord(word, {"donotpatch"})) {
        PatchOnExit = false;
        KConsole::Print("No downloaded update will be applied when the game ends");
    } else {
        KConsole::Print("command \"%s\" unrecognized", KShownToken(tokens, 0).c_str());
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
        const KNameId section = KName(tokens[1].c_str()), key = KName(tokens[2].c_str());
        if (!settings.SetVariable(tokens[3].c_str(), section, key))
            KConsole::Print("variable \"%s\" not found", TypedName(tokens, 1, 2).c_str());
        else
            KConsole::Print("%s set to %s", SettingName(section, key).c_str(), SettingValue(tokens, section, key).c_str());
    } else if (tokens.size() == 3) {
        const KNameId key = KName(tokens[1].c_str());
        if (!settings.SetVariable(tokens[2].c_str(), KEmptyName(), key))
            KConsole::Print("variable \"%s\" not found", TypedName(tokens, 0, 1).c_str());
        else
            KConsole::Print("%s set to %s", SettingName(KEmptyName(), key).c_str(), SettingValue(tokens, KEmptyName(), key).c_str());
    } else {
        KConsole::Print("\"set\" command requires optional section name and variable name and value");
    }
}

void KApplication::ResetCommand(const KTokens& tokens)
{
    KSettings& settings = KSettings::Instance();
    if (tokens.size() >= 3) {
        const KNameId section = KName(tokens[1].c_str()), key = KName(tokens[2].c_str());
        if (!settings.ResetVariable(section, key))
            KConsole::Print("variable \"%s\" not found", TypedName(tokens, 1, 2).c_str());
        else
            KConsole::Print("%s reset to %s", SettingName(section, key).c_str(), SettingValue(tokens, section, key).c_str());
    } else if (tokens.size() == 2) {
        const KNameId key = KName(tokens[1].c_str());
        if (!settings.ResetVariable(KEmptyName(), key))
            KConsole::Print("variable \"%s\" not found", TypedName(tokens, 0, 1).c_str());
        else
            KConsole::Print("%s reset to %s", SettingName(KEmptyName(), key).c_str(), SettingValue(tokens, KEmptyName(), key).c_str());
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
    // The display code may refuse a size; only a size it kept is reported.
    const bool kept = Fullscreen ? (WidthFullscreen == width && HeightFullscreen == height)
                                 : (WidthWindowed == width && HeightWindowed == height);
    if (kept)
        KConsole::Print("Resolution set to %dx%d (%s)", int(width), int(height), Fullscreen ? "fullscreen" : "windowed");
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
    KConsole::Print("Time scale set to %g", double(TimeScale));
}
