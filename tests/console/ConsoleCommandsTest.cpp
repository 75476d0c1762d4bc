// The engine's command table as lines entered in the console: words ignore
// case, settings by name with their exact messages, time scale, requests and
// the deliberate faults.
#include "config/KSettings.h"
#include "console/prompt/KCommandCatalog.h"
#include "tests/console/ConsoleTestSupport.h"

#include <algorithm>

namespace {

// Adds the engine's settings to the console fixture. The base setup runs first, and the settings
// are then bound to its App, so that set and reset have variables to find.
class ConsoleCommandsTest : public ConsoleFixture {
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        App.RegisterSettings();
    }
    // The lines the command printed after its own echo.
    std::vector<std::string> Run(const char* line)
    {
        // Clearing first means the recent lines hold only what this command produced; the first of
        // them is the echo, which is dropped.
        KConsole::ClearLines();
        Prompt.ExecuteLine(line);
        std::vector<std::string> printed = KConsole::RecentLines();
        // Not an ASSERT, because Google Test's fatal assertions need a function that returns void;
        // the check for empty below therefore guards the erase.
        EXPECT_FALSE(printed.empty());
        if (!printed.empty())
            printed.erase(printed.begin());
        return printed;
    }
};

TEST_F(ConsoleCommandsTest, SettingsCommandsPrintTheirExactMessages)
{
    struct Case {
        const char* Line;
        std::vector<std::string> Printed;
    };
    // With two words after "set" the first is a global name, so "set Fullscreen false" misses the
    // setting in [Video]. Replies use the registered spelling of a setting, but the command word
    // as it was typed. A leading space makes the first word empty, so " quit" runs nothing, and
    // the percent signs come back unchanged because the line is not used as a format.
    const Case cases[] = {
        {"set Fullscreen false", {"variable \"Fullscreen\" not found"}},
        {"reset Video", {"variable \"Video\" not found"}},
        {"set Video NoSuchKey 1", {"variable \"[Video].NoSuchKey\" not found"}},
        {"unset Audio Fullscreen", {"variable \"[Audio].Fullscreen\" not found"}},
        {"set ShowFPS", {"\"set\" command requires optional section name and variable name and value"}},
        {"set", {"\"set\" command requires optional section name and variable name and value"}},
        {"UNSET", {"\"UNSET\" command requires variable name"}},
        {"reset", {"\"reset\" command requires variable name"}},
        {"set ShowFPS true", {"ShowFPS set to true"}},
        {"set video WIDTHWINDOWED 800", {"[Video].WidthWindowed set to 800"}},
        {"reset Video WidthWindowed", {"[Video].WidthWindowed reset to 1024"}},
        {"slomo 0.25", {"Time scale set to 0.25"}},
        {"nosuchcommand 1 2", {"command \"nosuchcommand\" unrecognized"}},
        {"%s%n%x", {"command \"%s%n%x\" unrecognized"}},
        {" quit", {"command \"\" unrecognized"}},
        {"slomo", {"\"slomo\" command requires value"}},
        {"setres 1280*720", {"resolution \"1280*720\" not parsed.  syntax is \"1280x720\""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Printed, Run(c.Line)) << c.Line;
    // Both checks look at the state after the whole table: the one valid ShowFPS line took effect
    // and " quit" did not end the game.
    EXPECT_TRUE(App.ShowFPS);
    EXPECT_FALSE(KApplication::IsQuitting());
}

TEST_F(ConsoleCommandsTest, SetAndResetReachTheRegistryWhateverTheCase)
{
    // Set directly, so that the command has a true value to turn off whatever the default is.
    App.Fullscreen = true;
    Run("set VIDEO fullscreen 0");
    EXPECT_FALSE(App.Fullscreen);
    // Words after a number do not disturb it: the width becomes 640. A text setting, in contrast,
    // keeps them, as the password "two words" shows further down.
    Run("set Video WidthWindowed 640 ignored tokens");
    EXPECT_EQ(640, App.WidthWindowed);
    Run("set Video WidthWindowed default");
    EXPECT_EQ(1024, App.WidthWindowed);
    Run("set ShowFPS true");
    Run("unset ShowFPS");
    EXPECT_FALSE(App.ShowFPS);
    Run("set Video Fullscreen true");
    Run("RESET Video Fullscreen");
    EXPECT_TRUE(App.Fullscreen) << "the default";
}

TEST_F(ConsoleCommandsTest, SlomoReadsADecimalClampedToZeroToTen)
{
    struct Case {
        const char* Line;
        float Scale;
    };
    // The number is read as far as it goes, so "2x" is 2 and "abc" is 0, and is then held between
    // 0 and 10. Infinity ends at 10, while nan has no nearest end and becomes 0.
    const Case cases[] = {{"slomo 0.5", 0.5f}, {"slomo 50", 10.0f}, {"slomo abc", 0.0f}, {"SLOMO 2x", 2.0f},
                          {"slomo -3", 0.0f},  {"slomo nan", 0.0f}, {"slomo inf", 10.0f}, {"slomo 1", 1.0f}};
    for (const Case& c : cases) {
        // No row expects 5, so a command that left the scale alone would fail its row.
        App.TimeScale = 5.0f;
        Run(c.Line);
        EXPECT_EQ(c.Scale, App.TimeScale) << c.Line;
    }
}

TEST_F(ConsoleCommandsTest, RequestsAndFlags)
{
    // Raised first, so that donotpatch has something to turn off.
    App.PatchOnExit = true;
    EXPECT_EQ(1u, Run("ScreenShot").size());
    EXPECT_TRUE(App.ScreenshotRequested);
    EXPECT_EQ(1u, Run("donotpatch").size());
    EXPECT_FALSE(App.PatchOnExit);
    App.Fullscreen = false;
    // "editor" and "edit" are two words for one toggle: the first call turns edit mode on and
    // pauses the game, the second undoes both.
    EXPECT_EQ(std::vector<std::string>{"Edit mode enabled"}, Run("editor"));
    EXPECT_TRUE(App.IsPaused());
    EXPECT_EQ(std::vector<std::string>{"Edit mode disabled"}, Run("edit"));
    EXPECT_FALSE(App.IsPaused());
    // Each says in one line what it did (dumpstrings: that no table was there to dump).
    for (const char* word : {"bug", "resetrenderer", "dumpstrings", "softcrash", "crash"})
        EXPECT_EQ(1u, Run(word).size()) << word;
    // None of the fault and request words above may ask for the end of the game; only "Close" on
    // the next line does.
    EXPECT_FALSE(KApplication::IsQuitting());
    EXPECT_EQ(std::vector<std::string>{"Quitting"}, Run("Close"));
    EXPECT_TRUE(KApplication::IsQuitting());
}

TEST_F(ConsoleCommandsTest, ClearEmptiesTheLinesAndTheHistoryThenPrintsTheHeader)
{
    Prompt.GetHistory().Remember("slomo 1");
    KConsole::Print("old line");
    Prompt.ExecuteLine("cls");
    EXPECT_EQ("", std::string(Prompt.GetHistory().GetSlot(23)));
    const std::vector<std::string> lines = KConsole::RecentLines();
    // Four lines in all, so the old line and the echo of "cls" itself are gone: the header is
    // printed after the clearing.
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("ConsoleTest 1.00.0000", lines[0]);
    // Finding the text at position 0 makes this a check of the beginning only, which leaves the
    // end of the version free to change.
    EXPECT_EQ(0u, lines[1].rfind("KILN Game Engine 1.05.", 0));
    EXPECT_EQ("KILN Game Engine. All rights reserved. Brindle", lines[2]);
    EXPECT_EQ(" ", lines[3]);
}

TEST_F(ConsoleCommandsTest, ThePasswordIsSetButItsEchoIsMasked)
{
    Prompt.ExecuteLine("set Network WebServicePassword hunter2");
    EXPECT_EQ("hunter2", App.WebServicePassword);
    const std::vector<std::string> lines = KConsole::RecentLines();
    ASSERT_GE(lines.size(), 2u);
    // The echo is the line before the reply, and each is masked on its own: one hides the typed
    // text, the other the value read back from the setting.
    EXPECT_EQ("set Network WebServicePassword ****", lines[lines.size() - 2]);
    EXPECT_EQ("[Network].WebServicePassword set to ****", lines.back());
}

// The review's lines: a password in two words, a leading space, near-miss
// forms. None shows any part of the password, in the echo or in an error,
// and none is kept in the history.
TEST_F(ConsoleCommandsTest, SecretLinesShowNoPartOfThePasswordAnywhere)
{
    struct Case {
        const char* Line;
        std::vector<std::string> Printed; // the echo first
        const char* Password;             // the setting afterwards; null: unchanged, "": its default
    };
    // An exact section and key stay readable and just the rest is masked. When the key is
    // misplaced or joined to other text, everything after "set" is hidden, since it may hold the
    // password. For "set WebServicePassword two words" the error names the key alone; the usual
    // [section].key form would have shown the word "two".
    const Case cases[] = {
        {"set Network WebServicePassword two words",
         {"set Network WebServicePassword ****", "[Network].WebServicePassword set to ****"}, "two words"},
        {"set WebServicePassword two words", {"set WebServicePassword ****", "variable \"WebServicePassword\" not found"},
         nullptr},
        {" set Network WebServicePassword sneaky", {"set Network WebServicePassword ****", "command \"\" unrecognized"},
         nullptr},
        {"set Network.WebServicePassword sneaky", {"set ****", "variable \"****\" not found"}, nullptr},
        {"set Network WebServicePassword=sneaky", {"set ****", "variable \"Network\" not found"}, nullptr},
        {"set sneaky WebServicePassword", {"set ****", "variable \"****\" not found"}, nullptr},
        {"set Sneaky WebServicePassword x y", {"set ****", "variable \"[****].WebServicePassword\" not found"}, nullptr},
        {"sneaky WebServicePassword", {"****", "command \"****\" unrecognized"}, nullptr},
        {"reset Network WebServicePassword", {"reset Network WebServicePassword",
                                               "[Network].WebServicePassword reset to ****"}, ""},
    };
    for (const Case& c : cases) {
        // A marker written past the console, so that a row can tell whether its line reached the
        // setting at all.
        App.WebServicePassword = "unchanged";
        KConsole::ClearLines();
        Prompt.GetHistory().Clear();
        Devices->Presses.clear();
        // Types the line as key presses. Codes are looked up by lowercase letter, so 'N' (78)
        // becomes 'n' (78 + 32 = 110) with the shift modifier added.
        for (const char* ch = c.Line; *ch; ++ch) {
            const bool upper = *ch >= 'A' && *ch <= 'Z';
            const char lower = upper ? char(*ch + 32) : *ch;
            Devices->Presses.push_back({uint8_t(CodeOf(lower)), uint8_t(upper ? KModShift : 0)});
        }
        Devices->Presses.push_back({28, 0});
        Frame();
        EXPECT_EQ(c.Printed, KConsole::RecentLines()) << c.Line;
        const std::string password = App.WebServicePassword;
        // Null means that the marker must survive, an empty string that the reset replaced it by
        // something else, and other text that exactly this was stored.
        if (!c.Password) {
            EXPECT_EQ("unchanged", password) << c.Line;
        } else if (c.Password[0] == '\0') {
            EXPECT_NE("unchanged", password) << c.Line;
        } else {
            EXPECT_EQ(c.Password, password) << c.Line;
        }
        // The history was cleared before the row, so text here could only come from the line just
        // typed.
        EXPECT_STREQ("", Prompt.GetHistory().GetSlot(23)) << c.Line;
    }
}

TEST_F(ConsoleCommandsTest, HelpListsEveryCommandOnALineOfItsOwnAndEveryWordRuns)
{
    const std::vector<std::string> printed = Run("HELP");
    // Run has already removed the echo, so the number of lines must equal the number of commands.
    // Words that share a command share one line, as the four for quitting do.
    ASSERT_EQ(KCommandCatalog::GetCommands().size(), printed.size());
    EXPECT_EQ("quit, exit, end, close: end the game", printed[1]);
    App.Fullscreen = false;
    for (const std::string& word : KCommandCatalog::GetWords()) {
        // This word ends the process, so it is left to the death test at the end.
        if (word == "hardcrash")
            continue;
        for (const std::string& line : Run(word.c_str()))
            EXPECT_EQ(std::string::npos, line.find("unrecognized")) << word;
    }
    // The loop also ran the words for quitting, which raise a flag that belongs to the whole
    // process, so it is lowered again.
    KApplication::SetQuitting(false);
}

TEST_F(ConsoleCommandsTest, EditSaysWhyItIsIgnoredWhereTheGameForbidsIt)
{
    // The refusal names the game and must also leave it unpaused, because entering edit mode is
    // what pauses it.
    App.EditAllowed = false;
    EXPECT_EQ(std::vector<std::string>{"Edit mode is not available: ConsoleTest does not allow it"}, Run("edit"));
    EXPECT_FALSE(App.IsPaused());
}

TEST_F(ConsoleCommandsTest, CommandsFromTheKeyboardRunInsideTheConsolesFrame)
{
    // Enter takes the keyboard's way into the prompt instead of calling ExecuteLine directly, and
    // the command must have run by the time it returns.
    Enter("slomo 3");
    EXPECT_EQ(3.0f, App.TimeScale);
    Enter("QUIT");
    EXPECT_TRUE(KApplication::IsQuitting());
}

using ConsoleCommandsDeathTest = ConsoleCommandsTest;

// The suite goes by a second name for the same fixture, because Google Test runs suites whose
// names end in DeathTest before the others.
TEST_F(ConsoleCommandsDeathTest, HardcrashEndsTheProcessThroughTheUnhandledPath)
{
    // In this style the child process starts the test program afresh instead of going on from a
    // fork, which does not mix well with running threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The command runs in the child, so the test program itself lives on. The empty pattern
    // accepts whatever the child prints; what counts is that it dies.
    EXPECT_DEATH(Prompt.ExecuteLine("hardcrash"), "");
}

} // namespace
