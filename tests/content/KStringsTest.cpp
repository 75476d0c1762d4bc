/*
 * Checks how KStrings loads, translates, masks and dumps its tables. The fixture writes small
 * default tables into a temporary content folder and points the user root at another, where
 * translations are read and dumps land. Tables must be registered before they are loaded, and
 * loading has two phases, the start-up table first and then the rest. The strings, streams, log
 * and registered application are shared by the whole process, so the fixture resets them around
 * each test.
 */
#include "console/KConsole.h"
#include "content/KStreamMgr.h"
#include "content/KStrings.h"
#include "config/KIniFile.h"
#include "platform/KPlatformDialogs.h"
#include "config/KSettings.h"
#include "core/KApplication.h"
#include "core/KSessionLog.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class StringsApplication : public KApplication {
public:
    // Names the folder below KILN_USER_ROOT, which is why UserFolder() ends in the same word.
    const char* GetUserFolderName() override { return "StringsTest"; }
};

// Default tables in a content folder, translations under the user root.
class StringsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Instances left by an earlier test would still hold its tables, folders and log lines.
        KStrings::Destroy();
        KStreamMgr::Destroy();
        KSessionLog::Destroy();
        KApplication::Register(&App);
        KWriteFileText(Content.GetPath() / "Menus.txt", "[Title]\r\nNewGame: New Game\r\nQuit: Quit\r\n");
        KWriteFileText(Content.GetPath() / "General.txt", "Other: x\r\n");
        KWriteFileText(Content.GetPath() / "Startup.txt", "[Dialog]\r\nOK: OK\r\n");
        KStreamMgr::Instance().AddFolder((Content.Str() + "/").c_str());
        // Missing.txt is registered but never written, which gives the tests a table whose default
        // file cannot be found.
        for (const char* table : {"Startup.txt", "General.txt", "Menus.txt", "Missing.txt"})
            KStrings::Instance().RegisterTable(table);
    }
    void TearDown() override
    {
        KStrings::Destroy();
        KStreamMgr::Destroy();
        KSessionLog::Destroy();
        // App is a member of the fixture and dies with it, so the registration must not outlast
        // the test.
        KApplication::Register(nullptr);
    }
    std::filesystem::path UserFolder() const { return Root.GetPath() / "StringsTest"; }
    // Runs both phases in order: true loads only Startup, false loads the other tables.
    void LoadAll()
    {
        KStrings::Instance().LoadDefaults(true);
        KStrings::Instance().LoadDefaults(false);
    }

    KTempFolder Content;
    KTempFolder Root;
    // Must be declared after Root, whose path it reads while the members are being built.
    KScopedEnv UserRoot{"KILN_USER_ROOT", Root.Str()};
    StringsApplication App;
};

TEST_F(StringsTest, LooksUpByTableSectionAndKeyWithBracketedMisses)
{
    LoadAll();
    KStrings& strings = KStrings::Instance();
    // Section and key match in any case; the file itself has "Title" and "NewGame".
    EXPECT_EQ("New Game", strings.Lookup("Menus", "title", "NEWGAME"));
    EXPECT_EQ("[String Menus.Title.Load not found]", strings.Lookup("Menus", "Title", "Load"));
    // A null section means the keys above the first section header. It prints as nothing, hence
    // the two dots in a row.
    EXPECT_EQ("[String General..FPS not found]", strings.Lookup("General", nullptr, "FPS"));
    // When the whole table is absent the message names the file, not just the string.
    EXPECT_EQ("[File Missing for string S.K not found]", strings.Lookup("Missing", "S", "K"));
}

TEST_F(StringsTest, OnlyTheStartupTableLoadsInTheStartupPhase)
{
    KStrings::Instance().LoadDefaults(true);
    EXPECT_EQ("OK", KStrings::Instance().Lookup("Startup", "Dialog", "OK"));
    EXPECT_EQ("[File Menus for string Title.Quit not found]", KStrings::Instance().Lookup("Menus", "Title", "Quit"));
}

TEST_F(StringsTest, APartialTranslationChangesJustItsKeys)
{
    // Holds NewGame only, so Quit has to come from the default table.
    KWriteFileText(UserFolder() / "Localization" / "Pirate" / "Menus.txt", "[Title]\r\nNewGame: Set Sail\r\n");
    LoadAll();
    // A language is applied in the same two phases as the defaults; Menus belongs to the second
    // one.
    KStrings::Instance().ApplyLanguage("Pirate", true);
    KStrings::Instance().ApplyLanguage("Pirate", false);
    EXPECT_EQ("Set Sail", KStrings::Instance().Lookup("Menus", "Title", "NewGame"));
    EXPECT_EQ("Quit", KStrings::Instance().Lookup("Menus", "Title", "Quit"));
    EXPECT_TRUE(KStrings::Instance().IsLocalized());
    auto lines = KSessionLog::Instance().GetLines();
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Using localization folder Pirate"));
}

TEST_F(StringsTest, XModeInAnyCaseHidesFoundTextsButNotTheMisses)
{
    LoadAll();
    KStrings::Instance().ApplyLanguageSetting(KName("XXX"), true);
    EXPECT_TRUE(KStrings::Instance().IsXMode());
    EXPECT_FALSE(KStrings::Instance().IsLocalized());
    EXPECT_EQ("XXX XXXX", KStrings::Instance().Lookup("Menus", "Title", "NewGame"));
    EXPECT_EQ("[String Menus.Title.Load not found]", KStrings::Instance().Lookup("Menus", "Title", "Load"));
    // The X mode is no localization folder, so no line about using one is logged.
    EXPECT_TRUE(KSessionLog::Instance().GetLines().empty());
}

// Masking puts one X for each character but keeps spaces. The two characters \n and a closed <img>
// pair survive whole. An <img> without its partner is ordinary text, so "<img>b" becomes six X,
// and a backslash before another letter is masked too: C:\x gives XXXX.
TEST_F(StringsTest, XModeKeepsLineBreaksAndGlyphTagsWhole)
{
    const struct {
        const char* Key;
        const char* Text;
        const char* Shown;
    } cases[] = {
        {"Break", "One\\nTwo", "XXX\\nXXX"},
        {"Icon", "Press <img>xbox:a<img> now", "XXXXX <img>xbox:a<img> XXX"},
        {"Unclosed", "a <img>b", "X XXXXXX"},
        {"Backslash", "C:\\x", "XXXX"},
    };
    std::string table;
    for (const auto& c : cases)
        table += std::string(c.Key) + ": " + c.Text + "\r\n";
    // Replaces the fixture's General.txt, so it must come before LoadAll reads the table.
    KWriteFileText(Content.GetPath() / "General.txt", table);
    LoadAll();
    KStrings::Instance().ApplyLanguageSetting(KName("xxx"), true);
    for (const auto& c : cases)
        EXPECT_EQ(c.Shown, KStrings::Instance().Lookup("General", nullptr, c.Key)) << c.Key;
}

TEST_F(StringsTest, DumpWritesTheDefaultTablesUnchangedToEnglish)
{
    // No LoadAll comes first: the dump works from the default files even when no table has been
    // loaded.
    KStrings::Instance().DumpTables();
    EXPECT_EQ("[Title]\r\nNewGame: New Game\r\nQuit: Quit\r\n",
              KReadFileText(UserFolder() / "Localization" / "English" / "Menus.txt"));
    EXPECT_FALSE(std::filesystem::exists(UserFolder() / "Localization" / "English" / "Missing.txt"));
}

TEST_F(StringsTest, DumpSaysWhereEachTableWentAndWhatFailed)
{
    const std::filesystem::path english = UserFolder() / "Localization" / "English";
    std::filesystem::create_directories(english / "General.txt"); // a folder in a table's place
    KConsole::ClearLines();
    KStrings::Instance().DumpTables();
    // A copy, because the lines are cleared before the second dump.
    const std::vector<std::string> lines = KConsole::RecentLines();
    auto said = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
    EXPECT_TRUE(said("String table \"Menus\" dumped to " + (english / "Menus.txt").string()));
    EXPECT_TRUE(said("String table \"General\" not dumped to " + (english / "General.txt").string() +
                     ": it is not a regular file"));

    std::filesystem::remove_all(UserFolder() / "Localization");
    // With a plain file where the Localization folder belongs, no table can be written, so the
    // last line speaks of the folder instead of a single table.
    KWriteFileText(UserFolder() / "Localization", "a file, not a folder");
    KConsole::ClearLines();
    KStrings::Instance().DumpTables();
    ASSERT_FALSE(KConsole::RecentLines().empty());
    // rfind from position 0 can match only at the start, so this is a prefix test; the rest of the
    // message is left open.
    EXPECT_EQ(0u, KConsole::RecentLines().back().rfind("String tables not dumped: the folder ", 0));
}

} // namespace

TEST_F(StringsTest, AMissingDefaultTableShowsTheBoxOnceAndAMissingVersionFileNone)
{
    std::vector<std::string> boxes;
    // The observer holds a reference to boxes and has to be removed before that vector goes out of
    // scope.
    KPlatform::SetMessageBoxObserver([&](const std::string&, const std::string& text) { boxes.push_back(text); });
    LoadAll();
    KIniFile version;
    // The false argument asks for no box when the file is absent, so the count below stays at one.
    EXPECT_FALSE(version.Read("Version.ini", false));
    KPlatform::SetMessageBoxObserver(nullptr);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(std::string::npos, boxes[0].find("Missing.txt"));
}
