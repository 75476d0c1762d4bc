// The history of entered lines: distinct lines, the newest in slot 23,
// browsing with the arrows, and ConsoleMemory.txt across runs.
#include "tests/console/ConsoleTestSupport.h"
#include "tests/support/KTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace {

using ConsoleHistoryTest = ConsoleFixture;

// Tests the 24-slot history of a prompt, in memory and on disk. Lines arrive either as typed keys,
// which also run them, or straight through Remember; they fill the slots from the end, so the
// oldest used slot comes first. The Up and Down tests follow how Index moves through the used
// slots and what opening the console does to it. The file tests save from one prompt and load into
// another, and check that a file which LoadMemory refuses is left alone by SaveMemory.
std::string Slot(KConsolePrompt& prompt, int slot) { return prompt.GetHistory().GetSlot(slot); }

TEST_F(ConsoleHistoryTest, EnteringALineRunsItClearsThePromptAndKeepsItInTheLastSlot)
{
    Enter("slomo 1");
    ASSERT_EQ(1u, App.Commands.size());
    EXPECT_EQ((KTokens{"slomo", "1"}), App.Commands[0]);
    EXPECT_EQ("", Line());
    EXPECT_EQ("slomo 1", Slot(Prompt, 23));
    // An index of -1 means that no history line is being browsed.
    EXPECT_EQ(-1, Prompt.GetHistory().Index);
    // The fixture's SetUp clears the printed lines, so the first one left comes from this test.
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
    // Repeating a line moves it: "slomo 1" leaves slot 22, "slomo 2" shifts down into that place,
    // and the repeated line takes slot 23. Slot 21 stays empty because no second copy is kept.
    EXPECT_EQ("slomo 1", Slot(Prompt, 23));
    EXPECT_EQ("slomo 2", Slot(Prompt, 22));
    EXPECT_EQ("", Slot(Prompt, 21));
}

TEST_F(ConsoleHistoryTest, TwentyFiveDistinctCommandsDropTheFirst)
{
    KConsoleHistory& history = Prompt.GetHistory();
    for (int i = 0; i < 25; ++i)
        history.Remember(("c" + std::to_string(i)).c_str());
    // c0 has been pushed out, so slot 0 holds c1 and slot 23 holds c24.
    for (int slot = 0; slot < 24; ++slot)
        EXPECT_EQ("c" + std::to_string(slot + 1), Slot(Prompt, slot));
    // c3 was in slot 2, so its removal brings c4 down from slot 3. The stored text takes the new
    // spelling.
    history.Remember("C3"); // equal ignoring case: moves to the end
    EXPECT_EQ("c4", Slot(Prompt, 2));
    EXPECT_EQ("C3", Slot(Prompt, 23));
}

TEST_F(ConsoleHistoryTest, UpWithAnEmptyHistoryEmptiesTheLine)
{
    Type("ab");
    // Up replaces the typed text even when there is no line to put in its place.
    Tap({200});
    EXPECT_EQ("", Line());
    EXPECT_EQ(0, Prompt.GetInput().GetCursor());
}

TEST_F(ConsoleHistoryTest, UpGoesBackInTimeAndWrapsDownGoesForward)
{
    KConsoleHistory& history = Prompt.GetHistory();
    for (const char* line : {"one", "two", "three"})
        history.Remember(line);
    // The three lines are in slots 21 to 23. Up walks 23, 22, 21 and then returns to 23, passing
    // over the empty slots below.
    const char* ups[] = {"three", "two", "one", "three", "two"};
    for (const char* expected : ups) {
        Tap({200});
        EXPECT_EQ(expected, Line());
        // The cursor goes to the end of the recalled line, ready for more typing.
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
    // With no browsing position, Down starts at the oldest used slot, here 22, and not at the
    // empty slot 0.
    Tap({208});
    EXPECT_EQ("one", Line());
}

TEST_F(ConsoleHistoryTest, OpeningKeepsAHalfTypedLineAndItsBrowsingPosition)
{
    for (const char* line : {"one", "two", "three"})
        Prompt.GetHistory().Remember(line);
    Tap({200});
    Tap({200}); // "two"
    // Opens, closes and opens again. The line isn't empty, so the position stays at "two" and the
    // next Up gives "one".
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
    // Erases the recalled line key by key, which leaves the browsing position where it was, at
    // "two".
    while (Prompt.GetInput().GetLength() > 0)
        Tap({14});
    // Opening with an empty line resets that position; without the reset the next Up would show
    // "one".
    Prompt.Toggle();
    Tap({200});
    EXPECT_EQ("three", Line());
    Prompt.Toggle();
}

TEST_F(ConsoleHistoryTest, TheSecretSettingsLinesStayOutOfTheHistory)
{
    Prompt.GetHistory().Remember("slomo 1");
    // The lower-case spelling shows that the name is recognised in any case. The reset line
    // carries no value but is kept out too, so slot 23 still holds the earlier command.
    for (const char* line : {"set network webservicepassword hunter", "reset network webservicepassword"})
        Enter(line);
    EXPECT_EQ("slomo 1", Slot(Prompt, 23));
    // Enter also prints the line, so the password must be missing from the console's output as
    // well.
    for (const std::string& printed : KConsole::RecentLines())
        EXPECT_EQ(std::string::npos, printed.find("hunter")) << printed;
}

// Gives each test its own folder, apart from the user root, so that it decides what
// ConsoleMemory.txt holds before a load.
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
    // The 25th line pushes out the one with 800, so the history is saved full and after a shift.
    history.Remember("setres 800x600");
    ASSERT_TRUE(Prompt.SaveMemory(Path().c_str()));
    struct stat info = {};
    ASSERT_EQ(0, stat(Path().c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u);

    // A new prompt starts with an empty history, so whatever it holds after the load came from the
    // file.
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
    // The lines were in slots 22 and 23 but were saved as 00 and 01, so they come back at the
    // start.
    EXPECT_EQ("one", Slot(loaded, 0));
    EXPECT_EQ("two", Slot(loaded, 1));
}

TEST_F(ConsoleMemoryTest, AMissingOrHostileFileLeavesAUsableHistory)
{
    KConsolePrompt missing(App);
    missing.LoadMemory(Path().c_str());
    EXPECT_EQ("", Slot(missing, 23));

    // One fault per line: a text over the limit, cut from 200 to 64 characters; a number past slot
    // 23; a secret line; and a valid key inside a section, where it doesn't count as history.
    KWriteFileText(Path(), "MemoryLine05: " + std::string(200, 'x') + "\r\nMemoryLine99: no\r\n"
                           "MemoryLine23: set Network WebServicePassword old\r\n[Other]\r\nMemoryLine00: not global\r\n");
    KConsolePrompt hostile(App);
    hostile.LoadMemory(Path().c_str());
    EXPECT_EQ(std::string(64, 'x'), Slot(hostile, 5));
    EXPECT_EQ("", Slot(hostile, 0));
    // This is a regular file in the history's own place, so unlike the links to mixed files in the
    // last test it is still read and written back.
    ASSERT_TRUE(hostile.SaveMemory(Path().c_str()));
    const std::string text = KReadFileText(Path());
    EXPECT_EQ(std::string::npos, text.find("WebServicePassword")) << "an old secret line is not written again";
    // The surviving line moves from number 05 to 00.
    EXPECT_NE(std::string::npos, text.find("MemoryLine00: " + std::string(64, 'x')));
}

TEST_F(ConsoleMemoryTest, KeysAreWrittenInNumericOrder)
{
    KConsoleHistory& history = Prompt.GetHistory();
    for (int i = 0; i < 24; ++i)
        history.Remember(("slomo " + std::to_string(i)).c_str());
    ASSERT_TRUE(Prompt.SaveMemory(Path().c_str()));
    const std::string text = KReadFileText(Path());
    size_t previous = 0;
    for (int i = 0; i < 24; ++i) {
        char key[32];
        // The number is padded to two digits, as in "MemoryLine07: slomo 7", and the line end is
        // part of the search, so only the complete line matches.
        snprintf(key, sizeof(key), "MemoryLine%02d: slomo %d\r\n", i, i);
        const size_t at = text.find(key);
        ASSERT_NE(std::string::npos, at) << key;
        // The first key may stand at offset 0, which isn't greater than the initial previous, so
        // it is exempt.
        EXPECT_TRUE(i == 0 || at > previous) << key;
        previous = at;
    }
}

// What becomes of ConsoleMemory.txt across a session, for every kind of file
// the player may have there. Only a file read as a history at start-up is
// written back (through a link, to the link's target); anything else is kept
// byte for byte, and the console says why.
TEST_F(ConsoleMemoryTest, OnlyAFileReadAsAHistoryIsWrittenBackAndLinksSurvive)
{
    namespace fs = std::filesystem;
    // The lambdas below hold this string and passwd by reference, so both must live as long as the
    // table.
    const std::string history = "MemoryLine00: slomo 1\r\n";
    const std::string passwd = "root:x:0:0:root:/root:/bin/bash\n";
    struct Case {
        const char* Name;
        // Prepares the case: memory is the path the console is given, elsewhere is where a link
        // may point.
        std::function<void(const fs::path& memory, const fs::path& elsewhere)> Make;
        bool Loaded; // "slomo 1" is in the history
        bool Saved;  // the session's lines reach the file (or the link's target)
    };
    const Case cases[] = {
        {"a history file", [&](const fs::path& m, const fs::path&) { KWriteFileText(m, history); }, true, true},
        {"no file", [](const fs::path&, const fs::path&) {}, false, true},
        {"a link to a history file",
         [&](const fs::path& m, const fs::path& t) {
             // Still a history: a UTF-8 byte order mark, a blank line, indentation, lower case and
             // an equals sign are all accepted.
             KWriteFileText(t, "\xEF\xBB\xBF" + history + "\r\n  memoryline07 = help\r\n");
             fs::create_symlink(t, m);
         },
         true, true},
        {"a link to an empty file",
         [&](const fs::path& m, const fs::path& t) {
             // An empty file has nothing to load and nothing to lose, so the session may write to
             // it.
             KWriteFileText(t, "");
             fs::create_symlink(t, m);
         },
         false, true},
        {"a link to an ordinary text file",
         [&](const fs::path& m, const fs::path& t) {
             KWriteFileText(t, passwd);
             fs::create_symlink(t, m);
         },
         false, false},
        {"a link to memory lines among others",
         [&](const fs::path& m, const fs::path& t) {
             // The first line is a valid history line, but the section after it marks the file as
             // something else, so not even that line is loaded.
             KWriteFileText(t, history + "[Other]\r\nKey: value\r\n");
             fs::create_symlink(t, m);
         },
         false, false},
        {"a link to a file numbered past the history",
         [&](const fs::path& m, const fs::path& t) {
             // The last slot is 23, so number 24 makes the whole file refused, including its valid
             // first line.
             KWriteFileText(t, history + "MemoryLine24: x\r\n");
             fs::create_symlink(t, m);
         },
         false, false},
        {"a dangling link", [&](const fs::path& m, const fs::path& t) { fs::create_symlink(t, m); }, false, false},
        {"a file over the size cap",
         [&](const fs::path& m, const fs::path&) {
             // Valid history followed by MaxFileBytes newlines: the file is over the cap by the 23
             // bytes of that first line, and size is the only reason to refuse it.
             KWriteFileText(m, history + std::string(KConsoleHistory::MaxFileBytes, '\n'));
         },
         false, false},
        {"a folder", [](const fs::path& m, const fs::path&) { fs::create_directory(m); }, false, false},
        {"an unreadable file",
         [&](const fs::path& m, const fs::path&) {
             // The content is a valid history, so only the missing read permission can keep it
             // from loading.
             KWriteFileText(m, history);
             chmod(m.c_str(), 0);
         },
         false, false},
    };
    for (const Case& c : cases) {
        // The superuser reads any file, whatever its mode says.
        if (geteuid() == 0 && std::string(c.Name) == "an unreadable file")
            continue;
        KTempFolder root;
        const fs::path memory = root.GetPath() / "ConsoleMemory.txt";
        const fs::path elsewhere = root.GetPath() / "dotfiles" / "history";
        // Makes only the parent folder; the target itself stays absent unless the case writes it,
        // which is what leaves one link dangling.
        fs::create_directories(elsewhere.parent_path());
        c.Make(memory, elsewhere);
        const bool link = fs::is_symlink(memory);
        // Where a save would land: through the link to its target, or in the file itself.
        const fs::path written = link ? elsewhere : memory;
        const bool existed = fs::exists(written);
        // Only a regular file is read for the later comparison; the folder case has no text to
        // compare.
        const std::string before = existed && fs::is_regular_file(written) ? KReadFileText(written) : "";

        // Drops the lines of earlier cases, so the search for the reason below can't find one of
        // theirs.
        KConsole::ClearLines();
        KConsolePrompt console(App);
        console.LoadMemory(memory.c_str());
        EXPECT_EQ(c.Loaded ? "slomo 1" : "", Slot(console, 0)) << c.Name;
        // Adds a line as a session would, so that a successful save has something new to show.
        console.GetHistory().Remember("screenshot");
        EXPECT_EQ(c.Saved, console.SaveMemory(memory.c_str())) << c.Name;

        // A save that put a new file in place of the link would fail here, even with the right
        // text in it.
        EXPECT_EQ(link, fs::is_symlink(memory)) << c.Name << ": the link stays";
        if (c.Saved) {
            EXPECT_NE(std::string::npos, KReadFileText(written).find("screenshot")) << c.Name;
            // Lines read at the start must be saved along with the new one, and must not appear
            // when nothing was loaded.
            EXPECT_EQ(c.Loaded, KReadFileText(written).find("slomo 1") != std::string::npos) << c.Name;
            continue;
        }
        // For the dangling link, the missing target must not be created by the refused save.
        EXPECT_EQ(existed, fs::exists(written)) << c.Name << ": nothing is made";
        if (existed && fs::is_regular_file(written)) {
            EXPECT_EQ(before, KReadFileText(written)) << c.Name << ": kept byte for byte";
        }
        bool said = false;
        for (const std::string& line : KConsole::RecentLines())
            said = said || line.find("Console history") != std::string::npos;
        EXPECT_TRUE(said) << c.Name << ": the console says why";
        chmod(memory.c_str(), 0600);
    }
}

} // namespace
