// The history of entered lines: distinct lines, the newest in slot 23,
// browsing with the arrows, and ConsoleMemory.txt across runs.
#include "tests/console/ConsoleTestSupport.h"
#include "tests/support/KTestSupport.h"

#include <sys/stat.h>

namespace {

using ConsoleHistoryTest = ConsoleFixture;

std::string Slot(KConsolePrompt& prompt, int slot) { return prompt.GetHistory().GetSlot(slot); }

TEST_F(ConsoleHistoryTest, EnteringALineRunsItClearsThePromptAndKeepsItInTheLastSlot)
{
    Enter("slomo 1");
    ASSERT_EQ(1u, App.Commands.size());
    EXPECT_EQ((KTokens{"slomo", "1"}), App.Commands[0]);
    EXPECT_EQ("", Line());
    EXPECT_EQ("slomo 1", Slot(Prompt, 23));
    EXPECT_EQ(-1, Prompt.GetHistory().Index);
    EXPECT_EQ("slomo 1", KConsole::RecentLines().front()) << "the entered line is printed first";
    Tap({28});
    EXPECT_EQ(1u, App.Commands.size()) << "Enter on an empty line does nothing";
}

TEST_F(ConsoleHistoryTest, TheSameCommandTwiceIsKeptOnceInTheLastSlot)
{
    Enter("slomo 1");
    Enter("slomo 2");
    Prompt.ExecuteLine("ignored"); // printed and run, but only typed lines are remembered
    Enter("slomo 1");
    EXPECT_EQ("slomo 1", Slot(Prompt, 23));
    EXPECT_EQ("slomo 2", Slot(Prompt, 22));
    EXPECT_EQ("", Slot(Prompt, 21));
}

TEST_F(ConsoleHistoryTest, TwentyFiveDistinctCommandsDropTheFirst)
{
    KConsoleHistory& history = Prompt.GetHistory();
    for (int i = 0; i < 25; ++i)
        history.Remember(("c" + std::to_string(i)).c_str());
    for (int slot = 0; slot < 24; ++slot)
        EXPECT_EQ("c" + std::to_string(slot + 1), Slot(Prompt, slot));
    history.Remember("C3"); // equal ignoring case: moves to the end
    EXPECT_EQ("c4", Slot(Prompt, 2));
    EXPECT_EQ("C3", Slot(Prompt, 23));
}

TEST_F(ConsoleHistoryTest, UpWithAnEmptyHistoryEmptiesTheLine)
{
    Type("ab");
    Tap({200});
    EXPECT_EQ("", Line());
    EXPECT_EQ(0, Prompt.GetInput().GetCursor());
}

TEST_F(ConsoleHistoryTest, UpGoesBackInTimeAndWrapsDownGoesForward)
{
    KConsoleHistory& history = Prompt.GetHistory();
    for (const char* line : {"one", "two", "three"})
        history.Remember(line);
    const char* ups[] = {"three", "two", "one", "three", "two"};
    for (const char* expected : ups) {
        Tap({200});
        EXPECT_EQ(expected, Line());
        EXPECT_EQ(Prompt.GetInput().GetLength(), Prompt.GetInput().GetCursor());
    }
    Tap({208});
    EXPECT_EQ("three", Line());
    Tap({208});
    EXPECT_EQ("one", Line()) << "past the newest, Down wraps to the oldest";
}

TEST_F(ConsoleHistoryTest, FirstDownWithoutBrowsingShowsTheOldest)
{
    for (const char* line : {"one", "two"})
        Prompt.GetHistory().Remember(line);
    Tap({208});
    EXPECT_EQ("one", Line());
}

TEST_F(ConsoleHistoryTest, OpeningKeepsAHalfTypedLineAndItsBrowsingPosition)
{
    for (const char* line : {"one", "two", "three"})
        Prompt.GetHistory().Remember(line);
    Tap({200});
    Tap({200}); // "two"
    Prompt.Toggle();
    Prompt.Toggle();
    Prompt.Toggle(); // open again
    EXPECT_EQ("two", Line());
    Tap({200});
    EXPECT_EQ("one", Line());
    Prompt.Toggle();
}

TEST_F(ConsoleHistoryTest, OpeningWithAnEmptyLineStartsBrowsingFromTheNewest)
{
    for (const char* line : {"one", "two", "three"})
        Prompt.GetHistory().Remember(line);
    Tap({200});
    Tap({200});
    while (Prompt.GetInput().GetLength() > 0)
        Tap({14});
    Prompt.Toggle();
    Tap({200});
    EXPECT_EQ("three", Line());
    Prompt.Toggle();
}

TEST_F(ConsoleHistoryTest, TheSecretSettingsLinesStayOutOfTheHistory)
{
    Prompt.GetHistory().Remember("slomo 1");
    for (const char* line : {"set network webservicepassword hunter", "reset network webservicepassword"})
        Enter(line);
    EXPECT_EQ("slomo 1", Slot(Prompt, 23));
    for (const std::string& printed : KConsole::RecentLines())
        EXPECT_EQ(std::string::npos, printed.find("hunter")) << printed;
}

class ConsoleMemoryTest : public ConsoleFixture {
protected:
    std::string Path() const { return (Folder.GetPath() / "ConsoleMemory.txt").string(); }
    KTempFolder Folder;
};

TEST_F(ConsoleMemoryTest, TheHistoryRoundTripsThroughAnOwnerOnlyFile)
{
    KConsoleHistory& history = Prompt.GetHistory();
    for (int i = 0; i < 24; ++i)
        history.Remember(("set Video WidthWindowed " + std::to_string(800 + i)).c_str());
    history.Remember("setres 800x600");
    ASSERT_TRUE(Prompt.SaveMemory(Path().c_str()));
    struct stat info = {};
    ASSERT_EQ(0, stat(Path().c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u);

    KConsolePrompt loaded(App);
    loaded.LoadMemory(Path().c_str());
    for (int slot = 0; slot < 24; ++slot)
        EXPECT_EQ(Slot(Prompt, slot), Slot(loaded, slot)) << slot;
}

TEST_F(ConsoleMemoryTest, AHistoryWithGapsIsSavedUnderConsecutiveNumbers)
{
    KConsoleHistory& history = Prompt.GetHistory();
    history.Remember("one");
    history.Remember("two");
    ASSERT_TRUE(Prompt.SaveMemory(Path().c_str()));
    const std::string text = KReadFileText(Path());
    EXPECT_NE(std::string::npos, text.find("MemoryLine00: one\r\n"));
    EXPECT_NE(std::string::npos, text.find("MemoryLine01: two\r\n"));
    EXPECT_EQ(std::string::npos, text.find("MemoryLine02"));

    KConsolePrompt loaded(App);
    loaded.LoadMemory(Path().c_str());
    EXPECT_EQ("one", Slot(loaded, 0));
    EXPECT_EQ("two", Slot(loaded, 1));
}

TEST_F(ConsoleMemoryTest, AMissingOrHostileFileLeavesAUsableHistory)
{
    KConsolePrompt missing(App);
    missing.LoadMemory(Path().c_str());
    EXPECT_EQ("", Slot(missing, 23));

    KWriteFileText(Path(), "MemoryLine05: " + std::string(200, 'x') + "\r\nMemoryLine99: no\r\n"
                           "MemoryLine23: set Network WebServicePassword old\r\n[Other]\r\nMemoryLine00: not global\r\n");
    KConsolePrompt hostile(App);
    hostile.LoadMemory(Path().c_str());
    EXPECT_EQ(std::string(64, 'x'), Slot(hostile, 5));
    EXPECT_EQ("", Slot(hostile, 0));
    ASSERT_TRUE(hostile.SaveMemory(Path().c_str()));
    const std::string text = KReadFileText(Path());
    EXPECT_EQ(std::string::npos, text.find("WebServicePassword")) << "an old secret line is not written again";
    EXPECT_NE(std::string::npos, text.find("MemoryLine00: " + std::string(64, 'x')));
}

} // namespace
