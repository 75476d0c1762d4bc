// The text content in data/: every file the manifest names is there, the
// string tables read as INI within the reader's limits and hold every text
// the engine and the game look up, and the engine's effects parse with the
// techniques and parameters their materials use.
#include "config/KIniFile.h"
#include "config/KIniParser.h"
#include "render/effects/KEffectFile.h"
#include "tests/support/KTestSupport.h"
#include "tools/ContentBuilder.h"
#include "tools/ContentGenerators.h"
#include "tools/Cp1252.h"
#include "tools/XboxGlyphPainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace fs = std::filesystem;

namespace {

// Goes up two levels from the fixtures folder to reach data. lexically_normal folds the ".." parts
// as text, without touching the disk.
const fs::path kDataFolder = (fs::path(KILN_FIXTURES_DIR) / ".." / ".." / "data").lexically_normal();

struct TableFile {
    const char* Name; // the table's name: its file name without ".txt"
    const char* Folder;
};

// The tests of limits and of glyph tags walk this list, and ReadTable searches it, so a new table
// has to be added here to be covered. The names must stay unique, since lookups go by name without
// the folder.
const TableFile kTables[] = {
    {"Startup", "Engine"},  {"General", "Engine"}, {"Input", "Engine"},        {"EngineControls", "Engine"},
    {"Menus", "Engine"},    {"Porter", "Engine"},  {"Controls", "Flume"},      {"Editor", "Flume"},
    {"FlumeMenus", "Flume"}, {"FlumeGame", "Flume"},
};

// A missing file comes back as an empty string. StringTablesStayWithinTheReaderLimits turns that
// into a failure by requiring text in each table.
std::string TableText(const TableFile& table)
{
    return KReadFileText(kDataFolder / table.Folder / (std::string(table.Name) + ".txt"));
}

// Parses the named table into a document for lookups by section and key. A name that is not in
// kTables gives an empty document, so a misspelt name shows up as missing texts in the calling
// test.
KIniFile ReadTable(const char* name)
{
    KIniFile document;
    for (const TableFile& table : kTables) {
        if (strcmp(table.Name, name) == 0) {
            std::string text = TableText(table);
            document.Parse(text.data(), text.size());
        }
    }
    return document;
}

// Holds its own copies of the strings, so an entry does not depend on the parser's pointers after
// the callback returns.
struct Entry {
    std::string Section, Key, Value;
};

// The callback for ParseIni. The context is the vector passed by Entries, and the cast must match
// that type. A null section becomes an empty name, because a std::string cannot be built from
// null.
void CollectEntry(const char* section, const char* key, const char* value, void* context)
{
    static_cast<std::vector<Entry>*>(context)->push_back({section ? section : "", key, value});
}

// Lists the entries for tests that must look at whole tables, where ReadTable serves those that
// already know which key they want.
std::vector<Entry> Entries(const std::string& text)
{
    std::vector<Entry> entries;
    ParseIni(text.data(), text.size(), CollectEntry, &entries);
    return entries;
}

TEST(ContentData, EveryFileTheManifestNamesExists)
{
    std::vector<ManifestPackage> packages;
    std::string error;
    // Stops the test on a failed read, since the counts below would then only hide the real error
    // text.
    ASSERT_TRUE(ReadManifest(kDataFolder / "Packages.txt", packages, error)) << error;
    // The number of packages is exact, so adding or removing one means changing this line, while
    // the entry count at the end is just a lower bound that leaves room for growth.
    ASSERT_EQ(4u, packages.size());
    size_t entries = 0;
    for (const ManifestPackage& package : packages) {
        for (const ManifestEntry& entry : package.Entries) {
            SCOPED_TRACE(package.Name + ": " + entry.Path);
            ++entries;
            // rfind with position 0 is a test for a prefix. A "file:" source is a path relative to
            // the data folder, so "file:Engine/Menus.txt" is checked as Engine/Menus.txt. Other
            // sources lose a prefix of four characters, and the rest must be the name of a known
            // generator.
            if (entry.Source.rfind("file:", 0) == 0)
                EXPECT_TRUE(fs::is_regular_file(kDataFolder / entry.Source.substr(5)));
            else
                EXPECT_NE(nullptr, FindContentGenerator(entry.Source.substr(4)));
        }
    }
    // Guards against a loop that passes because the manifest yielded few entries or none.
    EXPECT_GE(entries, 23u);
}

TEST(ContentData, StringTablesStayWithinTheReaderLimits)
{
    for (const TableFile& table : kTables) {
        SCOPED_TRACE(table.Name);
        std::string text = TableText(table);
        // Must stop here: with no text the loops below would run zero times and the table would
        // seem correct.
        ASSERT_FALSE(text.empty());
        size_t start = 0;
        while (start < text.size()) {
            // Measures lines without their line ends. In "ab\r\ncd" the first line runs from 0 to
            // 2, the search for the next one skips both break characters and lands on 4, and the
            // last line ends at 6, the size of the text. Blank lines are skipped in the same step.
            size_t end = text.find_first_of("\r\n", start);
            if (end == std::string::npos)
                end = text.size();
            EXPECT_LE(end - start, KIniMaxLine) << text.substr(start, end - start);
            start = text.find_first_not_of("\r\n", end);
            if (start == std::string::npos)
                break;
        }
        for (char c : text) {
            // char may be signed, so the cast makes bytes from 128 up positive before they are
            // classified and printed.
            uint8_t byte = uint8_t(c);
            EXPECT_TRUE(byte == '\r' || byte == '\n' || IsCp1252Printable(byte)) << "byte " << int(byte);
        }
        for (const Entry& entry : Entries(text)) {
            SCOPED_TRACE(entry.Key);
            // These limits apply to the parsed parts, so they are checked in addition to the raw
            // line length above.
            EXPECT_LE(entry.Section.size(), KIniMaxName);
            EXPECT_LE(entry.Key.size(), KIniMaxName);
            EXPECT_LE(entry.Value.size(), KIniMaxValue);
            // Later tests look texts up with GetOr and treat an empty result as missing, so an
            // empty value is refused here for all the tables.
            EXPECT_FALSE(entry.Value.empty());
            // Formats take exactly one %s; any other % would be a placeholder with no argument.
            size_t percent = entry.Value.find('%');
            if (percent != std::string::npos) {
                // The first percent sign must be the one that begins "%s", and no other may
                // follow. "Score: %s" passes, with both searches giving 7. "100%" fails because
                // "%s" is not found at all, and a doubled "%%" fails as well.
                EXPECT_EQ(entry.Value.find("%s"), percent);
                EXPECT_EQ(std::string::npos, entry.Value.find('%', percent + 1));
            }
        }
    }
}

// One row is one text that must exist. An empty Section means a key that stands outside any named
// section.
struct RequiredText {
    const char* Table;
    const char* Section;
    const char* Key;
    bool Format; // the text is used as a format with one %s
};

// Every table, section and key the engine and the game look up by name.
const RequiredText kRequired[] = {
    {"General", "", "FPS", false},
    {"Startup", "", "SplashText", false},
    {"Startup", "InitialSetup", "Caption", false},
    {"Startup", "InitialSetup", "VideoOpts", false},
    {"Startup", "InitialSetup", "MiscOpts", false},
    {"Startup", "InitialSetup", "ScreenRes", false},
    {"Startup", "InitialSetup", "Fullscreen", false},
    {"Startup", "InitialSetup", "VSync", false},
    {"Startup", "InitialSetup", "UploadStats", false},
    {"Startup", "InitialSetup", "OnceOnly", false},
    {"Startup", "InitialSetup", "AutoPatch", false},
    {"EngineControls", "", "General", false},
    {"EngineControls", "", "Utility", false},
    {"EngineControls", "", "Menus", false},
    {"EngineControls", "General", "Pause", false},
    {"EngineControls", "Utility", "OpenConsole", false},
    {"EngineControls", "Utility", "Screenshot", false},
    {"EngineControls", "Menus", "NavUp", false},
    {"EngineControls", "Menus", "NavDown", false},
    {"EngineControls", "Menus", "NavLeft", false},
    {"EngineControls", "Menus", "NavRight", false},
    {"EngineControls", "Menus", "Accept", false},
    {"EngineControls", "Menus", "Cancel", false},
    {"Controls", "", "Gameplay", false},
    {"Controls", "Gameplay", "MoveUp", false},
    {"Controls", "Gameplay", "MoveDown", false},
    {"Controls", "Gameplay", "MoveLeft", false},
    {"Controls", "Gameplay", "MoveRight", false},
    {"Controls", "Gameplay", "Fire", false},
    {"Menus", "TitleMenu", "NewGame", false},
    {"Menus", "TitleMenu", "Browser", false},
    {"Menus", "TitleMenu", "Options", false},
    {"Menus", "TitleMenu", "Update", false},
    {"Menus", "TitleMenu", "Exit", false},
    {"Menus", "TitleMenu", "ConfirmExit", false},
    {"Menus", "PauseMenu", "Resume", false},
    {"Menus", "PauseMenu", "Options", false},
    {"Menus", "PauseMenu", "Title", false},
    {"Menus", "PauseMenu", "ConfirmReset", false},
    {"Menus", "OptionsMenu", "Game", false},
    {"Menus", "OptionsMenu", "Video", false},
    {"Menus", "OptionsMenu", "Audio", false},
    {"Menus", "OptionsMenu", "Controls", false},
    {"Menus", "OptionsMenu", "About", false},
    {"Menus", "OptionsMenu", "Back", false},
    {"Menus", "GameOptionsMenu", "Back", false},
    {"Menus", "VideoMenu", "Back", false},
    {"Menus", "VideoMenu", "Resolution", false},
    {"Menus", "VideoMenu", "Fullscreen", false},
    {"Menus", "VideoMenu", "VSync", false},
    {"Menus", "VideoMenu", "Tate", false},
    {"Menus", "VideoMenu", "TateNone", false},
    {"Menus", "VideoMenu", "TateRight", false},
    {"Menus", "VideoMenu", "Tate180", false},
    {"Menus", "VideoMenu", "TateLeft", false},
    {"Menus", "VideoMenu", "On", false},
    {"Menus", "VideoMenu", "Off", false},
    {"Menus", "VideoMenu", "ConfirmChanges", false},
    {"Menus", "AudioMenu", "Back", false},
    {"Menus", "AudioMenu", "MasterVolume", false},
    {"Menus", "AudioMenu", "VolumeSFX", false},
    {"Menus", "AudioMenu", "VolumeBGM", false},
    {"Menus", "AudioMenu", "ConfirmChanges", false},
    {"Menus", "ControlsMenu", "Bindings", false},
    {"Menus", "ControlsMenu", "Mouse", false},
    {"Menus", "ControlsMenu", "Joysticks", false},
    {"Menus", "ControlsMenu", "Back", false},
    {"Menus", "MouseMenu", "Back", false},
    {"Menus", "MouseMenu", "MouseSpeed", false},
    {"Menus", "MouseMenu", "ConfirmChanges", false},
    {"Menus", "JoysticksMenu", "Back", false},
    {"Menus", "JoysticksMenu", "None", false},
    {"Menus", "JoysticksMenu", "Devices", false},
    {"Menus", "JoysticksMenu", "Selected", false},
    {"Menus", "ControlGroupsMenu", "Groups", false},
    {"Menus", "ControlGroupsMenu", "Controls", false},
    {"Menus", "ControlGroupsMenu", "Back", false},
    {"Menus", "ControlGroupsMenu", "Reset", false},
    {"Menus", "ControlGroupsMenu", "CannotBind", false},
    {"Menus", "ControlGroupsMenu", "ConfirmResetControls", false},
    {"Menus", "BindingsMenu", "HowTo", true},
    {"Menus", "AboutMenu", "PlaceholderText", false},
    {"Menus", "AboutMenu", "SiteButton", false},
    {"Menus", "AboutMenu", "Back", false},
    {"Menus", "AboutMenu", "SiteUnavailable", true},
    {"Menus", "ConfirmationMenu", "Yes", false},
    {"Menus", "ConfirmationMenu", "No", false},
    {"Menus", "ConfirmationMenu", "Cancel", false},
    {"Menus", "UpdateMenu", "UpdateAvailable", true},
    {"Menus", "UpdateMenu", "UpdateChoked", false},
    {"Menus", "UpdateMenu", "NoUpdateAvailable", false},
    {"Menus", "UpdateMenu", "RestartNow", false},
    {"Menus", "UpdateMenu", "RestartLater", false},
    {"Menus", "UpdateMenu", "Back", false},
    {"Menus", "UpdateMenu", "ServiceUnreachable", false},
    {"Menus", "UpdateWaiting", "Checking", false},
    {"Menus", "ServerBrowser", "Host", false},
    {"Menus", "ServerBrowser", "Disconnect", false},
    {"Menus", "ServerBrowser", "Refresh", false},
    {"Menus", "ServerBrowser", "Back", false},
    {"Menus", "ServerBrowser", "PrevPage", false},
    {"Menus", "ServerBrowser", "NextPage", false},
    {"Menus", "ServerBrowser", "Waiting", false},
    {"Menus", "ServerBrowser", "NoResults", false},
    {"Menus", "ServerBrowser", "ConfirmDisconnect", false},
    {"Menus", "ServerHost", "Host", false},
    {"Menus", "ServerHost", "Back", false},
    {"Menus", "ServerHost", "Help", false},
    {"Menus", "ServerDetails", "Join", false},
    {"Menus", "ServerDetails", "Back", false},
    {"Porter", "", "ProjectVersion", false},
    {"Porter", "", "EngineVersion", false},
    {"FlumeMenus", "SillyMenus", "Back", false},
    {"FlumeGame", "Hud", "Score", true},
    {"FlumeGame", "Timeline", "Closing1", false},
    {"FlumeGame", "Timeline", "Closing2", false},
    {"FlumeGame", "Timeline", "Closing3", false},
};

// Goes from the code's needs to the data: a key that is renamed or dropped in a table fails here,
// while extra keys in the tables go unnoticed. The table is parsed again for each row, which keeps
// the rows independent of one another.
TEST(ContentData, EveryLookedUpTextIsThere)
{
    for (const RequiredText& required : kRequired) {
        // Names the row in the failure message, for example "Menus.TitleMenu.Exit", since the
        // checks below do not print the key themselves.
        SCOPED_TRACE(std::string(required.Table) + "." + required.Section + "." + required.Key);
        std::string text;
        // Stops at the first missing text, so later gaps appear only after this one is filled.
        ASSERT_TRUE(ReadTable(required.Table).Get(KName(required.Section), KName(required.Key), text));
        // Compares in both directions. A format without "%s" would lose its argument, and a plain
        // text with "%s" would show those two characters to the player.
        EXPECT_EQ(required.Format, text.find("%s") != std::string::npos);
    }
}

// The keys run from SM_1_0 to SM_3_3, twelve in all, with item 0 as the question and items 1 to 3
// as the answers. They are built from numbers here, so they are not repeated in kRequired.
TEST(ContentData, EveryJokeMenuHasItsQuestionAndThreeAnswers)
{
    KIniFile menus = ReadTable("FlumeMenus");
    for (int menu = 1; menu <= 3; ++menu) {
        for (int item = 0; item <= 3; ++item) {
            std::string key = "SM_" + std::to_string(menu) + "_" + std::to_string(item);
            EXPECT_FALSE(menus.GetOr(KName("SillyMenus"), KName(key.c_str())).empty()) << key;
        }
    }
}

// The input names the bindings produce: every key, button and axis half.
TEST(ContentData, EveryBindableInputHasAName)
{
    KIniFile input = ReadTable("Input");
    // A key that is missing and a key with an empty text both count as having no name. The
    // document is captured by reference, so the table is parsed once for all the lookups of this
    // test.
    auto has = [&](const char* section, const std::string& key) {
        return !input.GetOr(KName(section), KName(key.c_str())).empty();
    };
    // The key codes are used in decimal and without padding, from Key0 to Key255.
    for (int code = 0; code < 256; ++code)
        EXPECT_TRUE(has("Keyboard", "Key" + std::to_string(code))) << code;
    for (int button = 0; button < 8; ++button)
        EXPECT_TRUE(has("Mouse", "MB" + std::to_string(button))) << button;
    for (int button = 0; button < 128; ++button)
        EXPECT_TRUE(has("Joystick", "JB" + std::to_string(button))) << button;
    // Pad buttons are named by their bit value, not by their position: bit 0 is XB1, bit 1 is XB2
    // and bit 12 is XB4096. The sixteen names therefore end at XB32768.
    for (int bit = 0; bit < 16; ++bit)
        EXPECT_TRUE(has("Xbox", "XB" + std::to_string(1 << bit))) << bit;
    // The order matters, because the loop below picks the table section from the position. An axis
    // inserted in the middle would shift those after it into the wrong section.
    const char* axes[39] = {"MouseX", "MouseY", "MouseZ", "JoyPosX", "JoyPosY", "JoyPosZ", "JoyPosRotX",
                            "JoyPosRotY", "JoyPosRotZ", "JoyPosSlider", "JoyVelX", "JoyVelY", "JoyVelZ",
                            "JoyVelRotX", "JoyVelRotY", "JoyVelRotZ", "JoyVelSlider", "JoyAccX", "JoyAccY",
                            "JoyAccZ", "JoyAccRotX", "JoyAccRotY", "JoyAccRotZ", "JoyAccSlider", "JoyForceX",
                            "JoyForceY", "JoyForceZ", "JoyForceRotX", "JoyForceRotY", "JoyForceRotZ",
                            "JoyForceSlider", "JoyPOVHatX", "JoyPOVHatY", "XboxLSX", "XboxLSY", "XboxRSX",
                            "XboxRSY", "XboxLT", "XboxRT"};
    for (int id = 1; id <= 39; ++id) {
        // Ids start at 1 and the array at 0, hence id - 1. Ids 1 to 3 are mouse axes, 4 to 33
        // joystick axes including the two hat axes, and 34 to 39 pad axes.
        const char* section = id <= 3 ? "Mouse" : id <= 33 ? "Joystick" : "Xbox";
        // Each axis needs two names, one per direction, such as "MouseX(+)" and "MouseX(-)".
        for (const char* half : {"(+)", "(-)"})
            EXPECT_TRUE(has(section, std::string(axes[id - 1]) + half)) << axes[id - 1] << half;
    }
    // The loops above prove only that some text exists. These three exact values would also catch
    // a table whose names have slipped to neighbouring keys.
    EXPECT_EQ("Space", input.GetOr(KName("Keyboard"), KName("Key57")));
    EXPECT_EQ("<img>xbox:a<img>", input.GetOr(KName("Xbox"), KName("XB4096")));
    EXPECT_EQ("<img>xbox:lsy-<img>", input.GetOr(KName("Xbox"), KName("XboxLSY(-)")));
}

// Pad inputs show as icons: every glyph tag in a table names an icon of the set.
TEST(ContentData, GlyphTagsNameIconsOfTheXboxSet)
{
    // The names are stored as strings, so that the lookup compares characters and not the
    // addresses of the literals.
    std::set<std::string> icons;
    for (const XboxGlyphCell& cell : kXboxGlyphCells)
        icons.insert(cell.Name);
    int tags = 0;
    for (const TableFile& table : kTables) {
        for (const Entry& entry : Entries(TableText(table))) {
            // The same marker opens and closes a tag, so markers are taken in pairs from left to
            // right. In "<img>xbox:a<img>" the first is at 0 and the second at 11, which leaves
            // six characters from 5, "xbox:a"; the search then goes on from 16, past the closing
            // marker.
            for (size_t at = entry.Value.find("<img>"); at != std::string::npos;) {
                size_t close = entry.Value.find("<img>", at + 5);
                // An odd number of markers ends the test, because the distance to a missing marker
                // would make the substring below meaningless.
                ASSERT_NE(std::string::npos, close) << entry.Key << ": unpaired tag";
                std::string tag = entry.Value.substr(at + 5, close - at - 5);
                // Sets other than xbox are refused here, since the icon names gathered above
                // belong to that set alone. Cutting five characters then leaves the bare icon
                // name, "a" for "xbox:a".
                ASSERT_EQ(0u, tag.rfind("xbox:", 0)) << tag;
                EXPECT_TRUE(icons.count(tag.substr(5))) << tag;
                ++tags;
                at = entry.Value.find("<img>", close + 5);
            }
        }
    }
    // Without a lower bound the test would pass on tables that contain no tags.
    EXPECT_GE(tags, 26);
}

// Describes what one effect file must offer. Params must exist without the Renderable scope and
// RenderableParams must exist with it, so a parameter in the wrong list is a failure even though
// the effect has it.
struct EffectExpectation {
    const char* File;
    const char* Technique;
    std::vector<const char*> Params;
    std::vector<const char*> RenderableParams;
};

// Finds a parameter by its exact name, or returns null. The pointer leads into effect.Params, so
// it is valid only while that effect lives and its list is unchanged.
const KEffectParamDesc* FindParam(const KEffectDesc& effect, const char* name)
{
    for (const KEffectParamDesc& param : effect.Params)
        if (param.Name == name)
            return &param;
    return nullptr;
}

// Both parts must match: an annotation named "Scope" whose text is "Renderable". A parameter
// without annotations is not renderable.
bool IsRenderable(const KEffectParamDesc& param)
{
    for (const KEffectAnnotation& annotation : param.Annotations)
        if (annotation.Name == "Scope" && annotation.Text == "Renderable")
            return true;
    return false;
}

TEST(ContentData, EngineEffectsParseWithTheirTechniquesAndParameters)
{
    // Each list is a minimum. A parameter that the effect has beyond these passes, while a missing
    // or renamed one fails.
    const EffectExpectation expectations[] = {
        {"__KILN_Final_pass.fxo", "FinalPassTechnique", {"VirtualBackbuffer", "tateMat"}, {}},
        {"__KILN_Default_HUD.fxo", "HUD", {"invHalfScreenWidth", "invHalfScreenHeight", "xOffset", "yOffset"},
         {"wvpMat", "elemTex", "modColor", "modTex"}},
        {"__KILN_Default_Glyph.fxo", "HUD", {"invHalfScreenWidth", "invHalfScreenHeight", "xOffset", "yOffset"},
         {"wvpMat", "elemTex", "modColor", "modTex"}},
        {"__KILN_Console_Backdrop.fxo", "Backdrop", {"invHalfScreenHeight"}, {"wvpMat"}},
    };
    for (const EffectExpectation& expected : expectations) {
        SCOPED_TRACE(expected.File);
        std::string text = KReadFileText(kDataFolder / "Engine" / expected.File);
        KEffectDesc effect;
        std::string error;
        ASSERT_TRUE(KParseEffect(text.data(), text.size(), effect, error)) << error;
        // Exactly one technique is required, which also makes the uses of Techniques[0] below
        // valid.
        ASSERT_EQ(1u, effect.Techniques.size());
        EXPECT_EQ(expected.Technique, effect.Techniques[0].Name);
        for (const char* name : expected.Params) {
            const KEffectParamDesc* param = FindParam(effect, name);
            // Must stop on null, because the next line dereferences the pointer.
            ASSERT_NE(nullptr, param) << name;
            EXPECT_FALSE(IsRenderable(*param)) << name;
        }
        for (const char* name : expected.RenderableParams) {
            const KEffectParamDesc* param = FindParam(effect, name);
            ASSERT_NE(nullptr, param) << name;
            EXPECT_TRUE(IsRenderable(*param)) << name;
        }
        for (const KEffectPassDesc& pass : effect.Techniques[0].Passes) {
            // Searches the whole source, so text in front of the version line does not matter to
            // this check. Both shader stages of a pass are tested, since each is a separate
            // source.
            EXPECT_NE(std::string::npos, pass.VertexCode.find("#version 330 core"));
            EXPECT_NE(std::string::npos, pass.FragmentCode.find("#version 330 core"));
            // The name and the value are checked together, so a known state with an unknown value
            // fails as well.
            for (const KEffectStateDesc& state : pass.States)
                EXPECT_TRUE(KIsKnownEffectState(state.Name, state.Value)) << state.Name << " " << state.Value;
        }
        // Every texture the shaders read is bound by a declared sampler.
        for (const KEffectSamplerDesc& sampler : effect.Samplers)
            EXPECT_NE(nullptr, FindParam(effect, sampler.Texture.c_str())) << sampler.Uniform;
    }
}

} // namespace
