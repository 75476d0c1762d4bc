// Tab in the console: command words, then after set, unset or reset the
// sections and settings, spelled as registered.
#include "console/prompt/KCommandCatalog.h"
#include "console/prompt/KCommandCompletion.h"
#include "tests/console/ConsoleTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks how a partly typed line is completed from the command words and the setting names. One
// match replaces the last word and adds a space, several extend it to their common beginning and
// are returned as choices, and no match leaves the line alone. The first test calls Complete with
// names read from ini text; the second types into the fixture's prompt and presses Tab, using the
// settings that App registers.
KSettingNames Names()
{
    return KSettingNames::FromIniText("ShowFPS: false\r\nShowInitialSetup: true\r\n[Video]\r\nFullscreen: true\r\n"
                                      "FullscreenRefresh: 60\r\nWidthWindowed: 1024\r\n\r\n[Network]\r\n"
                                      "WebServicePassword: secret\r\n");
}

TEST(CommandCompletionTest, TheLastWordCompletesToWhatItCanOnlyBe)
{
    struct Case {
        const char* Line;
        const char* Completed;
        std::vector<std::string> Choices;
    };
    // "Sh" fits ShowFPS and ShowInitialSetup, so it grows to "Show". Only the last word is
    // rewritten: earlier spacing and case stay, as in "unset  video". A leading space makes the
    // command word empty, so nothing after it completes.
    const Case cases[] = {
        {"HEL", "help ", {}},
        {"setr", "setres ", {}},
        {"se", "set", {"set", "setres"}},
        {"dumpa", "dumpallcontent ", {}},
        {"", "", {}}, // every command: too many to be a completion, listed
        {"set vid", "set Video ", {}},
        {"reset Sh", "reset Show", {"ShowFPS", "ShowInitialSetup"}},
        {"unset  video  wid", "unset  video  WidthWindowed ", {}},
        {"set Video Full", "set Video Fullscreen", {"Fullscreen", "FullscreenRefresh"}},
        {"set Network web", "set Network WebServicePassword ", {}},
        {"set Audio x", "set Audio x", {}},
        {"set Video Fullscreen t", "set Video Fullscreen t", {}},
        {"slomo 1", "slomo 1", {}},
        {"xyz", "xyz", {}},
        {" set vid", " set vid", {}},
    };
    const std::vector<std::string> commands = KCommandCatalog::GetWords();
    for (const Case& c : cases) {
        const KCommandCompletion::Result result = KCommandCompletion::Complete(c.Line, commands, Names());
        EXPECT_EQ(c.Completed, result.Line) << '"' << c.Line << '"';
        // An empty line offers the whole command list, which is compared by size after the loop.
        if (c.Line[0] != '\0') {
            EXPECT_EQ(c.Choices, result.Choices) << '"' << c.Line << '"';
        }
    }
    EXPECT_EQ(commands.size(), KCommandCompletion::Complete("", commands, Names()).Choices.size());
}

using ConsoleCompletionTest = ConsoleFixture;

TEST_F(ConsoleCompletionTest, TabCompletesFromTheRegistryAndListsAmbiguousNames)
{
    App.RegisterSettings();
    Type("set vid");
    Tap({15});
    EXPECT_EQ("set Video ", Line());
    Type("w");
    Tap({15});
    EXPECT_EQ("set Video Width", Line());
    const std::vector<std::string> printed = KConsole::RecentLines();
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ("WidthWindowed  WidthFullscreen", printed.back()) << "the choices are listed";
    Tap({203}); // with the cursor inside the line Tab does nothing
    Tap({15});
    EXPECT_EQ("set Video Width", Line());
    // Moves the cursor back to the end, where Tab works again; "Widthw" then fits WidthWindowed
    // alone, whatever the case.
    Tap({207});
    Type("w");
    Tap({15});
    EXPECT_EQ("set Video WidthWindowed ", Line());
}

} // namespace
