/*
 * Runs the settings registry against the variables of a real KApplication and a Config.ini in a
 * temporary folder. The fixture binds the variables through RegisterSettings; tests then change
 * them by text, as the console does, or by loading a file, and look at the variable, at the text
 * the registry gives back, at the file or at the console lines. The registry is a single shared
 * object, so each setup clears it before binding a new application.
 */
#include "config/KSettings.h"
#include "console/KConsole.h"
#include "core/KApplication.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The engine's settings bound to a plain application, on a 1920 x 1080 desktop.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry writes straight into the variables registered with it, so bindings to an
        // earlier application have to go before the new one registers the same names.
        KSettings::Instance().Clear();
        App = std::make_unique<KApplication>();
        KApplication::Register(App.get());
        // The desktop size has to be known before RegisterSettings, because the fullscreen width
        // and height take their defaults from it: 1920 and 1080 in kDefaultConfig.
        App->DesktopWidth = 1920;
        App->DesktopHeight = 1080;
        App->RegisterSettings();
        Path = (Folder.GetPath() / "Config.ini").string();
    }
    void TearDown() override
    {
        App.reset();
        KApplication::Register(nullptr);
    }

    // Returns whether the name matched a variable, not whether the value was taken: a value
    // refused as out of range still gives true. A null section means the global one.
    bool Set(const char* section, const char* key, const char* text)
    {
        return KSettings::Instance().SetVariable(text, section ? KName(section) : KEmptyName(), KName(key));
    }
    // Goes through a real file, which stays in place so that a test can check afterwards whether
    // loading rewrote it.
    void Load(const std::string& text)
    {
        KWriteFileText(Path, text);
        KSettings::Instance().Load(Path.c_str());
    }

    KTempFolder Folder;
    std::string Path;
    std::unique_ptr<KApplication> App;
};

// The exact bytes of a file with nothing changed: global entries first, then the sections in order
// of registration, an empty line before each header, CRLF line ends and six decimals for a float.
// A new setting or a changed default must be entered here at its place.
const char* const kDefaultConfig =
    "UploadStats: true\r\nUploadStatsOnceOnly: false\r\nSessionID: 0\r\nAutoPatch: true\r\n"
    "ShowInitialSetup: true\r\nLastPlayedVersion: \r\nLanguage: \r\nFixedEngineFPS: 0.000000\r\n"
    "FixedGameFPS: 0.000000\r\nMinGameFPS: 0.000000\r\nFOV: 75.000000\r\nShowFPS: false\r\nDemoMode: false\r\n"
    "\r\n[Video]\r\nWidthWindowed: 1024\r\nHeightWindowed: 768\r\nWidthFullscreen: 1920\r\nHeightFullscreen: 1080\r\n"
    "Fullscreen: true\r\nVSync: true\r\nDelayPresentation: false\r\nTate: 0\r\nFixedAspectRatio: 0.000000\r\n"
    "PixelSize: 1.000000\r\nBackgroundColor: 0.000000, 0.000000, 0.000000, 1.000000\r\n"
    "\r\n[Audio]\r\nMasterVolume: 0.700000\r\nMusicVolume: 0.300000\r\nSoundVolume: 0.700000\r\n"
    "StreamLength: 0.500000\r\nStreamUpdatePercent: 0.250000\r\nMuteWhenUnfocused: false\r\n"
    "\r\n[Input]\r\nMouseScalar: 0.000000\r\nController: \r\nUsePreferredController: true\r\n"
    "\r\n[Network]\r\nServerAddress: \r\nServerPort: \r\nLocalPort: 12222\r\nServerName: My Server\r\n"
    "WebServiceUser: kiln_client\r\nWebServicePassword: Qm7#tW2!xZ9p\r\n"
    "WebServiceHost: 127.0.0.1\r\nWebServicePort: 80\r\nWebSiteUrl: http://127.0.0.1/\r\n"
    "\r\n[Editor]\r\nWidth: 480\r\nHeight: 640\r\n";

TEST_F(SettingsTest, AMissingFileIsWrittenAtOnceWithEveryDefaultInOrder)
{
    KSettings::Instance().Load(Path.c_str());
    EXPECT_EQ(kDefaultConfig, KReadFileText(Path));
    // The file holds a password as plain text, so no permission bit may be set for the group or
    // for others.
    auto permissions = std::filesystem::status(Path).permissions();
    EXPECT_EQ(std::filesystem::perms::none, permissions & (std::filesystem::perms::group_all | std::filesystem::perms::others_all));
}

TEST_F(SettingsTest, SavingTwiceWithNoChangesIsByteIdenticalAndLeavesNoTemporaryFiles)
{
    KSettings::Instance().Save(Path.c_str());
    std::string first = KReadFileText(Path);
    KSettings::Instance().Load(Path.c_str());
    KSettings::Instance().Save(Path.c_str());
    EXPECT_EQ(first, KReadFileText(Path));
    // Config.ini must be the one entry in the folder; a temporary file left behind by a save would
    // make it two.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(Folder.GetPath()), {}));
}

// One assignment by text. A null Section stands for the global section, and Expected is compared
// with what GetText returns, not with the variable itself.
struct AssignCase {
    const char* Section;
    const char* Key;
    const char* Text;
    const char* Expected; // as Config.ini writes it
};

TEST_F(SettingsTest, TextIsReadByTheVariablesType)
{
    // Numbers are read up to the first character that does not fit, so "  -12abc" gives -12, and
    // an integer too large for 32 bits stops at the limit. Missing colour parts become 0, alpha
    // included. In "0.25, 0.5 ,1,1" the blank before the second comma ends the reading, which
    // leaves 0.25, 0.5, 0, 0.
    const AssignCase cases[] = {
        {nullptr, "SessionID", "  -12abc", "-12"},
        {nullptr, "SessionID", "99999999999", "2147483647"},
        {nullptr, "SessionID", "-99999999999", "-2147483648"},
        {nullptr, "SessionID", "none", "0"},
        {nullptr, "ShowFPS", "2", "true"},
        {nullptr, "ShowFPS", "maybe", "false"},
        {nullptr, "ShowFPS", "YES", "true"},
        {nullptr, "ShowFPS", "off", "false"},
        {nullptr, "ShowFPS", "T", "true"},
        {nullptr, "FOV", "40.5degrees", "40.500000"},
        {nullptr, "FOV", "+2e1", "20.000000"},
        {"Input", "MouseScalar", "1e-60", "0.000000"},
        {"Video", "BackgroundColor", "1,0.5", "1.000000, 0.500000, 0.000000, 0.000000"},
        {"Video", "BackgroundColor", "0.25, 0.5 ,1,1", "0.250000, 0.500000, 0.000000, 0.000000"},
        {"Video", "BackgroundColor", "x", "0.000000, 0.000000, 0.000000, 0.000000"},
        {"Network", "ServerName", "Friday Night", "Friday Night"},
        {"video", "tate", "3", "3"},
    };
    for (const AssignCase& c : cases) {
        KNameId section = c.Section ? KName(c.Section) : KEmptyName();
        ASSERT_TRUE(KSettings::Instance().SetVariable(c.Text, section, KName(c.Key))) << c.Key;
        std::string text;
        ASSERT_TRUE(KSettings::Instance().GetText(section, KName(c.Key), text));
        EXPECT_EQ(c.Expected, text) << c.Key << " = " << c.Text;
    }
}

TEST_F(SettingsTest, CallbacksClampTateAndPixelSizeAndDeriveTheTiming)
{
    Set("Video", "Tate", "4");
    EXPECT_EQ(0, App->Tate);
    Set("Video", "Tate", "-1");
    EXPECT_EQ(0, App->Tate);
    // 0.5 is inside the registered range, which starts at 0, so it is assigned first and then
    // raised to 1 by the callback.
    Set("Video", "PixelSize", "0.5");
    EXPECT_FLOAT_EQ(1.0f, App->PixelSize);
    Set("Video", "PixelSize", "nan");
    EXPECT_FLOAT_EQ(1.0f, App->PixelSize);
    // Each rate turns into a frame time of one divided by the rate: 60 gives 1/60 s, 10 gives 0.1
    // s and 30 gives 1/30 s. A rate of 0 means off and must give 0 instead of a division by zero.
    Set(nullptr, "FixedGameFPS", "60");
    Set(nullptr, "MinGameFPS", "10");
    Set(nullptr, "FixedEngineFPS", "30");
    EXPECT_FLOAT_EQ(1.0f / 60.0f, App->FixedTickDt);
    EXPECT_FLOAT_EQ(0.1f, App->MaxFrameDt);
    EXPECT_FLOAT_EQ(1.0f / 30.0f, App->ForcedFrameDt);
    Set(nullptr, "FixedGameFPS", "0");
    EXPECT_FLOAT_EQ(0.0f, App->FixedTickDt);
}

TEST_F(SettingsTest, DefaultResetsTheValueAndRunsTheCallback)
{
    Set(nullptr, "FixedGameFPS", "50");
    App->FixedTickDt = 123.0f; // the callback must recompute it
    EXPECT_TRUE(Set(nullptr, "FixedGameFPS", "Default"));
    EXPECT_FLOAT_EQ(0.0f, App->FixedGameFPS);
    EXPECT_FLOAT_EQ(0.0f, App->FixedTickDt);
    // An unknown word reads as false for a bool, as "maybe" does, so true after "def" shows that
    // the word was taken as a request for the default.
    Set("Video", "Fullscreen", "false");
    EXPECT_TRUE(Set("Video", "Fullscreen", "def"));
    EXPECT_TRUE(App->Fullscreen);
}

TEST_F(SettingsTest, UnknownSectionsAndKeysMatchNothing)
{
    // Section and key must both match. There is no search through the other sections, and a failed
    // reset reports false in the same way.
    EXPECT_FALSE(Set("Nowhere", "Tate", "1"));
    EXPECT_FALSE(Set("Video", "Nothing", "1"));
    EXPECT_FALSE(Set(nullptr, "Tate", "1")); // a Video key in the global section
    EXPECT_FALSE(KSettings::Instance().ResetVariable(KName("Video"), KName("Nothing")));
}

TEST_F(SettingsTest, LoadingAppliesEntriesInOrderAndIgnoresWhatItDoesNotKnow)
{
    // The first Tate stands before any header and names no global setting. "[Video" opens the
    // section even without its bracket, so 1 and then 3 reach the variable; the unknown section
    // and the indented comment change nothing.
    Load("SessionID = 7\r\nTate: 2\r\n[Video\r\nTate: 1\r\nTate: 3\r\n[Bogus]\r\nx=1\r\n   ; Tate: 2\r\n");
    EXPECT_EQ(7, App->SessionID);
    EXPECT_EQ(3, App->Tate); // the later value wins; the global "Tate" matched nothing
}

TEST_F(SettingsTest, AnEmptyFileChangesNothingAndIsNotRewritten)
{
    // An empty file still exists, so it is not treated like a missing one, for which Load writes
    // the defaults.
    Load("");
    EXPECT_EQ(0, App->SessionID);
    EXPECT_EQ("", KReadFileText(Path));
}

TEST_F(SettingsTest, GarbageIsReadWithoutHarmAndSavingReplacesItWithAValidFile)
{
    // The NUL before "tail" ends the text for the reader, so the Tate line after it is never
    // reached. The overlong line before it is cut and names no setting, which leaves the defaults
    // for the save.
    std::string garbage = "\xFF\xFE[[[::==\x01\x02\n" + std::string(5000, 'A') + "=" + std::string(3000, 'B') +
                          std::string("\0tail", 5) + "\n[Video]Tate=7";
    Load(garbage);
    EXPECT_EQ(0, App->Tate);
    KSettings::Instance().Save(Path.c_str());
    EXPECT_EQ(kDefaultConfig, KReadFileText(Path));
}

TEST_F(SettingsTest, TheGlobalSectionIsWrittenFirstEvenWhenRegisteredLate)
{
    // Drops the engine's settings so that the output holds just the two registered here, with the
    // global one deliberately second. It must still come first in the text, or it would belong to
    // [Video] when read back.
    KSettings::Instance().Clear();
    int32_t late = 5, video = 1;
    KSettings::Instance().RegisterInt("Video", "Mode", &video, 1, nullptr);
    KSettings::Instance().RegisterInt(nullptr, "Late", &late, 5, nullptr);
    EXPECT_EQ("Late: 5\r\n\r\n[Video]\r\nMode: 1\r\n", KSettings::Instance().ToText());
}

TEST(SettingsCallbacks, RegistrationStoresTheDefaultAndCallsTheCallbackOnce)
{
    KSettings::Instance().Clear();
    // Static so that the lambda can count without a capture; the assignment below restarts the
    // count when the test is repeated in one process.
    static int calls = 0;
    calls = 0;
    float value = -1.0f;
    // Registration overwrites the -1 with the default and runs the callback once. The two
    // assignments that follow run it once each, which makes three.
    KSettings::Instance().RegisterFloat("S", "K", &value, 2.5f, [] { ++calls; });
    EXPECT_FLOAT_EQ(2.5f, value);
    EXPECT_EQ(1, calls);
    KSettings::Instance().SetVariable("3", KName("S"), KName("K"));
    KSettings::Instance().SetVariable("4", KName("S"), KName("K"));
    EXPECT_EQ(3, calls);
    // The variable is a local, so its binding must be gone before the function returns.
    KSettings::Instance().Clear();
}

} // namespace


namespace {

// One row drives both routes: Text is first typed, which must leave the old value, and then loaded
// from a file, which must leave Stored.
struct RangeCase {
    const char* Section;
    const char* Key;
    const char* Text;
    const char* Stored; // what a Config.ini line with the text leaves, as written back
};

} // namespace

// Typed at the console, a value outside the setting's range is refused and
// the setting keeps its value; read from Config.ini it becomes the nearest
// accepted value, or, when it is no number at all, the setting keeps its own.
TEST_F(SettingsTest, OutOfRangeValuesAreRefusedWhenTypedAndBroughtInWhenStored)
{
    // Settings with an off value accept 0 or a range above it. A positive number below that range
    // goes up to its start, so 0.001 becomes 1 although 0 is closer, while a negative one becomes
    // 0. Infinity counts as no number, like nan, so the setting keeps its value: SoundVolume stays
    // at 0.7. Colours are limited part by part.
    const RangeCase cases[] = {
        {"Input", "MouseScalar", "1e37", "5.000000"},
        {"Input", "MouseScalar", "-6", "-5.000000"},
        {"Input", "MouseScalar", "nan", "0.000000"},
        {"Input", "MouseScalar", "-inf", "0.000000"},
        {nullptr, "FOV", "0", "1.000000"},
        {nullptr, "FOV", "180", "179.000000"},
        {nullptr, "FixedEngineFPS", "0.001", "1.000000"},
        {nullptr, "FixedEngineFPS", "-3", "0.000000"},
        {nullptr, "FixedGameFPS", "1e9", "1000.000000"},
        {nullptr, "MinGameFPS", "inf", "0.000000"},
        {"Video", "FixedAspectRatio", "0.01", "0.200000"},
        {"Video", "FixedAspectRatio", "nan", "0.000000"},
        {"Video", "PixelSize", "100", "16.000000"},
        {"Video", "PixelSize", "-1", "1.000000"}, // 0, then raised to 1 by its callback
        {"Video", "BackgroundColor", "2, 0, 0, 1", "1.000000, 0.000000, 0.000000, 1.000000"},
        {"Video", "BackgroundColor", "nan,0,0,1", "0.000000, 0.000000, 0.000000, 1.000000"},
        {"Audio", "MasterVolume", "2", "1.000000"},
        {"Audio", "MusicVolume", "-0.5", "0.000000"},
        {"Audio", "SoundVolume", "nan", "0.700000"},
        {"Audio", "StreamLength", "0.001", "0.200000"},
        {"Audio", "StreamLength", "60", "5.000000"},
        {"Audio", "StreamUpdatePercent", "1.0", "0.500000"},
        {"Audio", "StreamUpdatePercent", "0", "0.050000"},
        {"Audio", "StreamUpdatePercent", "25", "0.500000"},
        {"Video", "WidthWindowed", "0", "320"},
        {"Video", "WidthWindowed", "-5", "320"},
        {"Video", "HeightWindowed", "0", "200"},
        {"Video", "WidthFullscreen", "-2147483648", "320"},
        {"Video", "HeightFullscreen", "10", "200"},
    };
    KSettings& settings = KSettings::Instance();
    for (const RangeCase& c : cases) {
        const KNameId section = c.Section ? KName(c.Section) : KEmptyName();
        const KNameId key = KName(c.Key);
        std::string before, after;
        ASSERT_TRUE(settings.GetText(section, key, before));
        // Emptied here so that the last line found below can only be the refusal of this row.
        KConsole::ClearLines();
        EXPECT_EQ(KSetResult::Refused, settings.TrySetVariable(c.Text, section, key)) << c.Key << " " << c.Text;
        settings.GetText(section, key, after);
        EXPECT_EQ(before, after) << c.Key << " " << c.Text << " typed";
        const std::vector<std::string> said = KConsole::RecentLines();
        ASSERT_FALSE(said.empty()) << c.Key << " " << c.Text;
        EXPECT_NE(std::string::npos, said.back().find(std::string(c.Key) + ": \"" + c.Text + "\" is out of range"))
            << said.back();

        // The same text by way of the file. A header is written only for a named section, as
        // global entries must stand before the first header.
        Load(std::string(c.Section ? std::string("[") + c.Section + "]\r\n" : "") + c.Key + ": " + c.Text + "\r\n");
        settings.GetText(section, key, after);
        EXPECT_EQ(c.Stored, after) << c.Key << " " << c.Text << " stored";
        // Rows for the same setting must not build on each other: MouseScalar is 5 after the first
        // row, yet its "nan" row expects the default 0 to be kept.
        settings.ResetVariable(section, key);
    }
}

TEST_F(SettingsTest, ValuesAtTheEdgesOfTheRangesAreTaken)
{
    // Both ends of a range belong to it. FixedEngineFPS has two lower edges, 0 for off and 1 for
    // the slowest real rate, with nothing accepted in between. The window sizes have just a lower
    // limit, so a very large width is stored as given.
    const AssignCase cases[] = {
        {"Input", "MouseScalar", "5", "5.000000"},           {"Input", "MouseScalar", "-5", "-5.000000"},
        {nullptr, "FOV", "1", "1.000000"},                   {nullptr, "FOV", "179", "179.000000"},
        {nullptr, "FixedEngineFPS", "0", "0.000000"},        {nullptr, "FixedEngineFPS", "1", "1.000000"},
        {nullptr, "FixedGameFPS", "1000", "1000.000000"},    {"Video", "FixedAspectRatio", "0", "0.000000"},
        {"Video", "PixelSize", "16", "16.000000"},           {"Audio", "MasterVolume", "0", "0.000000"},
        {"Audio", "StreamLength", "0.2", "0.200000"},        {"Audio", "StreamLength", "5", "5.000000"},
        {"Audio", "StreamUpdatePercent", "0.05", "0.050000"}, {"Audio", "StreamUpdatePercent", "0.5", "0.500000"},
        {"Video", "WidthWindowed", "320", "320"},            {"Video", "HeightWindowed", "200", "200"},
        {"Video", "WidthWindowed", "100000000", "100000000"}, // the display code fits it to the desktop
    };
    for (const AssignCase& c : cases) {
        const KNameId section = c.Section ? KName(c.Section) : KEmptyName();
        // TrySetVariable is used because SetVariable returns true for a refused value as well and
        // could not tell the two apart.
        EXPECT_EQ(KSetResult::Assigned, KSettings::Instance().TrySetVariable(c.Text, section, KName(c.Key)))
            << c.Key << " " << c.Text;
        std::string text;
        KSettings::Instance().GetText(section, KName(c.Key), text);
        EXPECT_EQ(c.Expected, text) << c.Key << " " << c.Text;
    }
}

TEST_F(SettingsTest, ARefusedValueSaysWhyAndLeavesTheCallbackUnrun)
{
    // A value other than the default, so that the message has to name the current value, 60, as
    // the one that stays.
    Set(nullptr, "FixedGameFPS", "60");
    App->FixedTickDt = 123.0f; // a callback run would recompute it
    KConsole::ClearLines();
    EXPECT_TRUE(Set(nullptr, "FixedGameFPS", "1e9")) << "a refused value still names a variable";
    EXPECT_FLOAT_EQ(60.0f, App->FixedGameFPS);
    EXPECT_FLOAT_EQ(123.0f, App->FixedTickDt);
    Set("Input", "MouseScalar", "1e37");
    const std::vector<std::string> said = KConsole::RecentLines();
    // One line for each refusal, in order. A global setting is named by its key alone, one in a
    // section as [Section].Key, and the allowed range is spelled out for the player.
    ASSERT_EQ(2u, said.size());
    EXPECT_EQ("FixedGameFPS: \"1e9\" is out of range (0 (off) or 1 to 1000); it stays 60.000000", said[0]);
    EXPECT_EQ("[Input].MouseScalar: \"1e37\" is out of range (-5 to 5); it stays 0.000000", said[1]);
    KConsole::ClearLines();
    // The file route reports too, but ends with the value put in place: 0 is below 320, so 320 is
    // used and not the earlier width.
    Load("[Video]\r\nWidthWindowed: 0\r\n");
    EXPECT_EQ(320, App->WidthWindowed);
    ASSERT_EQ(1u, KConsole::RecentLines().size());
    EXPECT_EQ("[Video].WidthWindowed: \"0\" is out of range (at least 320); 320 is used", KConsole::RecentLines()[0]);
}

// Names compare ignoring case and keep the letters they were first interned
// with; a password must keep exactly the letters it was given.
TEST_F(SettingsTest, ThePasswordKeepsItsExactTextThroughSetSaveAndLoad)
{
    // The table below keeps a bare pointer to these characters, so the string has to outlive it.
    static const std::string kLongPassword(300, 'p');
    struct Case {
        std::vector<const char*> Typed;
        std::string Kept;
    };
    // Pairs that differ only in case would come back in the first spelling if the password were
    // interned as a name. Outer blanks are trimmed and line ends removed. The last row is cut from
    // 300 to 255 characters when it is set, not first when it is saved, so the variable and the
    // file agree.
    const Case cases[] = {
        {{"MENUS"}, "MENUS"},
        {{"hunterx", "HUNTERX"}, "HUNTERX"},
        {{"HUNTERX", "hunterx"}, "hunterx"},
        {{"  two words  "}, "two words"},
        {{"line\r\nWebServiceUser: evil"}, "lineWebServiceUser: evil"},
        {{kLongPassword.c_str()}, std::string(255, 'p')}, // Config.ini holds 255 characters of a value
    };
    KName("menus"); // interned in another case first, as any name may be
    const KNameId network = KName("Network"), password = KName("WebServicePassword");
    for (const Case& c : cases) {
        // Texts are typed in order and each must be accepted; Kept describes the state after the
        // last one.
        for (const char* text : c.Typed)
            ASSERT_EQ(KSetResult::Assigned, KSettings::Instance().TrySetVariable(text, network, password));
        EXPECT_EQ(c.Kept, App->WebServicePassword);
        ASSERT_TRUE(KSettings::Instance().Save(Path.c_str()));
        // The search includes the line end before the entry and the start of the next one, so a
        // password that was cut short or spread over an extra line would not be found.
        EXPECT_NE(std::string::npos, KReadFileText(Path).find("\r\nWebServicePassword: " + c.Kept + "\r\nWebServiceHost: "));
        // Replaces the value in memory, so that the check after Load passes only if the file
        // really supplied it.
        Set("Network", "WebServicePassword", "other");
        KSettings::Instance().Load(Path.c_str());
        EXPECT_EQ(c.Kept, App->WebServicePassword) << "read back";
        // Guards the row with a line break in it: its "WebServiceUser: evil" must stay part of the
        // password and not become an entry.
        EXPECT_EQ("kiln_client", std::string(KNameText(App->WebServiceUser)));
    }
    EXPECT_TRUE(KSettings::Instance().ResetVariable(network, password));
    EXPECT_EQ("Qm7#tW2!xZ9p", App->WebServicePassword);
}

TEST_F(SettingsTest, AFileThatCouldNotBeReadIsNeverReplacedByTheDefaults)
{
    // Too large to read: the values in it are unknown, so they must survive.
    std::string big = "Tate: 3\r\n" + std::string(size_t(5) << 20, ';');
    // The text is 9 bytes plus 5 MiB of semicolons, 5242889 in all.
    KWriteFileText(Path, big);
    KSettings::Instance().Load(Path.c_str());
    EXPECT_EQ(0, App->Tate);
    // Load remembers that this path could not be read, so Save to it fails and the size on disk
    // stays the same. The block is tied to the path, as the save to Other.ini below shows.
    EXPECT_FALSE(KSettings::Instance().Save(Path.c_str()));
    EXPECT_EQ(big.size(), std::filesystem::file_size(Path));
    // Another path is saved as usual.
    const std::string other = (Folder.GetPath() / "Other.ini").string();
    EXPECT_TRUE(KSettings::Instance().Save(other.c_str()));
    EXPECT_EQ(kDefaultConfig, KReadFileText(other));
}
