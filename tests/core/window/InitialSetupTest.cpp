// The initial setup dialog's logic: the resolution items, the item selected
// at the start, what OK and Cancel do to the settings, the table's texts.
#include "content/KStreamMgr.h"
#include "content/KStrings.h"
#include "core/window/KInitialSetup.h"
#include "tests/core/window/KScriptedSetupDialog.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Sizes = std::vector<KDisplayModeSize>;

// Settings for a windowed start. Fullscreen is left at its default, which the tests take to be
// off, and the fullscreen pair gets a fixed 1920x1080 so that tests can see whether it was
// touched.
KSetupSettings Windowed(int32_t width, int32_t height)
{
    KSetupSettings settings;
    settings.WidthWindowed = width;
    settings.HeightWindowed = height;
    settings.WidthFullscreen = 1920;
    settings.HeightFullscreen = 1080;
    return settings;
}

// The counterpart for a fullscreen start; here the windowed pair holds the fixed size, 1024x768.
KSetupSettings FullscreenAt(int32_t width, int32_t height)
{
    KSetupSettings settings;
    settings.Fullscreen = true;
    settings.WidthFullscreen = width;
    settings.HeightFullscreen = height;
    settings.WidthWindowed = 1024;
    settings.HeightWindowed = 768;
    return settings;
}

} // namespace

TEST(InitialSetup, ModesAreLabelledWithTheirReducedRatio)
{
    // The ratio is divided by the greatest common divisor: 1366x768 shares a factor of 2 and gives
    // 683:384, and 2560x1080 shares 40 and gives 64:27. The exception is 8:5, which 1680x1050 and
    // 1920x1200 reduce to and which is shown as 16:10.
    const struct {
        int32_t Width, Height;
        const char* Label;
    } cases[] = {
        {1680, 1050, "1680x1050 (16:10)"}, {1920, 1080, "1920x1080 (16:9)"}, {1280, 1024, "1280x1024 (5:4)"},
        {1366, 768, "1366x768 (683:384)"}, {800, 600, "800x600 (4:3)"},     {1920, 1200, "1920x1200 (16:10)"},
        {2560, 1080, "2560x1080 (64:27)"}, {720, 720, "720x720 (1:1)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Label, KInitialSetup::FormatModeLabel(c.Width, c.Height)) << c.Width << "x" << c.Height;
}

TEST(InitialSetup, EachResolutionIsOfferedOnceInSortedOrder)
{
    // The same sizes at several refresh rates and depths, in the system's order.
    KDisplayModeList list;
    // Seven records hold four sizes, since refresh rate and depth do not make a new item.
    list.Build({{1920, 1080, 32, 60}, {800, 600, 32, 60}, {1920, 1080, 32, 75}, {1920, 1080, 16, 60},
                {1280, 1024, 32, 60}, {800, 600, 16, 85}, {1280, 720, 32, 60}});
    KInitialSetup setup(list.GetSizes(), {1920, 1080}, Windowed(1024, 768));
    const std::vector<std::string> expected = {"800x600 (4:3)", "1280x720 (16:9)", "1280x1024 (5:4)",
                                               "1920x1080 (16:9)"};
    EXPECT_EQ(expected, setup.GetChoices().Resolutions);
}

// The selection falls through three steps: the size of the mode in use, then the desktop's size,
// then the last item in the list.
TEST(InitialSetup, TheCurrentSizeIsSelectedElseTheDesktopElseTheLast)
{
    const Sizes modes = {{800, 600}, {1280, 720}, {1600, 900}, {1920, 1080}};
    // Selected is an index into the items, with -1 for no item at all. In the row with the
    // unlisted windowed size, the fullscreen pair 1920x1080 is in the list at index 3, yet the
    // desktop's index 0 is expected: the pair of the mode not in use is not consulted.
    const struct {
        const char* Why;
        Sizes Modes;
        KDisplayModeSize Desktop;
        KSetupSettings Settings;
        int Selected;
    } cases[] = {
        {"windowed size listed", modes, {1920, 1080}, Windowed(1280, 720), 1},
        {"fullscreen size listed", modes, {1920, 1080}, FullscreenAt(1600, 900), 2},
        {"the other mode's pair does not count", modes, {1600, 900}, Windowed(1920, 1080), 3},
        {"unlisted size: the desktop's", modes, {800, 600}, Windowed(1024, 768), 0},
        {"neither listed: the last", modes, {2560, 1440}, FullscreenAt(1024, 768), 3},
        {"no modes: the desktop alone", {}, {1280, 720}, Windowed(1024, 768), 0},
        {"no modes and no desktop: nothing", {}, {0, 0}, Windowed(1024, 768), -1},
    };
    for (const auto& c : cases) {
        // The selection is made in the constructor; no dialog has to run for it.
        KInitialSetup setup(c.Modes, c.Desktop, c.Settings);
        EXPECT_EQ(c.Selected, setup.GetChoices().Selected) << c.Why;
    }
}

TEST(InitialSetup, ADisplayWithoutModesOffersTheDesktopSize)
{
    KInitialSetup setup({}, {1280, 720}, Windowed(1024, 768));
    // The item sizes and the labels are parallel lists, so the index the dialog returns can be
    // turned back into a size.
    EXPECT_EQ(Sizes({{1280, 720}}), setup.GetItemSizes());
    EXPECT_EQ(std::vector<std::string>{"1280x720 (16:9)"}, setup.GetChoices().Resolutions);
}

TEST(InitialSetup, TheCheckBoxesStartFromTheirSettings)
{
    KSetupSettings settings = Windowed(800, 600);
    // One upload flag is on and its neighbour off, so two check boxes wired to each other's
    // setting would be noticed.
    settings.VSync = true;
    settings.UploadStatsOnceOnly = true;
    KInitialSetup setup({{800, 600}}, {800, 600}, settings);
    const KSetupDialogChoices& choices = setup.GetChoices();
    EXPECT_FALSE(choices.Fullscreen);
    EXPECT_TRUE(choices.VSync);
    EXPECT_FALSE(choices.UploadStats);
    EXPECT_TRUE(choices.UploadStatsOnceOnly);
    EXPECT_FALSE(choices.AutoPatch);
}

TEST(InitialSetup, OkStoresTheChosenSizeIntoThePairOfTheTickedMode)
{
    const Sizes modes = {{800, 600}, {1280, 720}, {1920, 1080}};
    // Each row gives the state of the fullscreen box and the four sizes expected after OK. The
    // item picked is 800x600 in both, and it must land in the pair that the box names.
    const struct {
        bool TickFullscreen;
        int32_t WindowedWidth, WindowedHeight, FullscreenWidth, FullscreenHeight;
    } cases[] = {
        {false, 800, 600, 1920, 1080}, // the fullscreen size stays as it was
        {true, 1024, 768, 800, 600},   // the windowed size stays as it was
    };
    for (const auto& c : cases) {
        // Made anew for each row, because Run writes into the settings it is given.
        KSetupSettings settings = Windowed(1024, 768);
        KInitialSetup setup(modes, {1920, 1080}, settings);
        // The script changes the choices in place, as a person using the dialog would, and its
        // return value stands for the button pressed.
        KScriptedSetupDialog dialog([&](const KSetupDialogTexts&, KSetupDialogChoices& choices) {
            choices.Selected = 0;
            choices.Fullscreen = c.TickFullscreen;
            // All four start unticked in these settings, so finding them set afterwards shows that
            // Run copied them back.
            choices.VSync = choices.UploadStats = choices.UploadStatsOnceOnly = choices.AutoPatch = true;
            return KSetupDialogAnswer::Ok;
        });
        EXPECT_EQ(KSetupDialogAnswer::Ok, setup.Run(dialog, settings));
        EXPECT_EQ(c.TickFullscreen, settings.Fullscreen);
        EXPECT_TRUE(settings.VSync && settings.UploadStats && settings.UploadStatsOnceOnly && settings.AutoPatch);
        EXPECT_EQ(c.WindowedWidth, settings.WidthWindowed);
        EXPECT_EQ(c.WindowedHeight, settings.HeightWindowed);
        EXPECT_EQ(c.FullscreenWidth, settings.WidthFullscreen);
        EXPECT_EQ(c.FullscreenHeight, settings.HeightFullscreen);
    }
}

TEST(InitialSetup, OkWithoutAnItemLeavesTheSizes)
{
    KSetupSettings settings = Windowed(1024, 768);
    // Without modes and with a 0x0 desktop there are no items and the selection is -1, so OK has
    // no size to store. The check boxes are stored all the same.
    KInitialSetup setup({}, {0, 0}, settings);
    KScriptedSetupDialog dialog([](const KSetupDialogTexts&, KSetupDialogChoices& choices) {
        choices.Fullscreen = true;
        return KSetupDialogAnswer::Ok;
    });
    setup.Run(dialog, settings);
    EXPECT_TRUE(settings.Fullscreen);
    EXPECT_EQ(1024, settings.WidthWindowed);
    // Fullscreen is now on, so this is the pair a wrong store would have overwritten.
    EXPECT_EQ(1920, settings.WidthFullscreen);
    EXPECT_EQ(1080, settings.HeightFullscreen);
}

TEST(InitialSetup, CancelStoresNothing)
{
    KSetupSettings settings = Windowed(1024, 768);
    KInitialSetup setup({{800, 600}, {1280, 720}}, {1280, 720}, settings);
    // The script edits the choices before it answers Cancel. The settings stay as they were
    // because the edits go to the choices and are copied over on OK.
    KScriptedSetupDialog dialog([](const KSetupDialogTexts&, KSetupDialogChoices& choices) {
        choices.Selected = 0;
        choices.Fullscreen = choices.VSync = choices.UploadStats = choices.AutoPatch = true;
        return KSetupDialogAnswer::Cancel;
    });
    EXPECT_EQ(KSetupDialogAnswer::Cancel, setup.Run(dialog, settings));
    EXPECT_FALSE(settings.Fullscreen || settings.VSync || settings.UploadStats || settings.AutoPatch);
    EXPECT_EQ(1024, settings.WidthWindowed);
    EXPECT_EQ(768, settings.HeightWindowed);
}

TEST(InitialSetup, TextsComeFromTheStartupTable)
{
    // Both managers are shared by the whole process. They are dropped first so that strings loaded
    // elsewhere cannot answer the lookups, and again at the end, while the temporary folder still
    // exists.
    KStrings::Destroy();
    KStreamMgr::Destroy();
    KTempFolder content;
    // The last key is missing on purpose; 0xE9 is CP1252's e acute.
    KWriteFileText(content.GetPath() / "Startup.txt",
                   "[InitialSetup]\r\nCaption: Premi\xE8re configuration\r\nVideoOpts: Video\r\nMiscOpts: Misc\r\n"
                   "ScreenRes: Res\r\nFullscreen: Full\r\nVSync: Sync\r\nUploadStats: Stats\r\nOnceOnly: Once\r\n");
    // The folder is mounted before the table is registered and loaded, since the table's file is
    // found through it.
    KStreamMgr::Instance().AddFolder((content.Str() + "/").c_str());
    KStrings::Instance().RegisterTable("Startup.txt");
    KStrings::Instance().LoadDefaults(true);

    const KSetupDialogTexts texts = KInitialSetup::LookupTexts();
    // The byte 0xE8 comes back as it stood in the file, not converted to UTF-8.
    EXPECT_EQ("Premi\xE8re configuration", texts.Caption);
    EXPECT_EQ("Video", texts.VideoOpts);
    EXPECT_EQ("Misc", texts.MiscOpts);
    EXPECT_EQ("Res", texts.ScreenRes);
    EXPECT_EQ("Full", texts.Fullscreen);
    EXPECT_EQ("Sync", texts.VSync);
    EXPECT_EQ("Stats", texts.UploadStats);
    EXPECT_EQ("Once", texts.OnceOnly);
    // A missing key does not give an empty text but a marker built from table, section and key, so
    // the gap can be seen and traced in the dialog.
    EXPECT_EQ("[String Startup.InitialSetup.AutoPatch not found]", texts.AutoPatch);
    KStrings::Destroy();
    KStreamMgr::Destroy();
}

TEST(InitialSetup, TheEnginesTableHoldsEveryText)
{
    // The fixtures folder lies two levels below the root that also holds the data folder.
    const std::string table = KReadFileText(std::filesystem::path(KILN_FIXTURES_DIR) / ".." / ".." / "data" /
                                            "Engine" / "Startup.txt");
    // Each key must follow a line break and be followed by a colon and a space, so a longer key
    // that merely contains the name does not count as a match.
    for (const char* key : {"Caption", "VideoOpts", "MiscOpts", "ScreenRes", "Fullscreen", "VSync", "UploadStats",
                            "OnceOnly", "AutoPatch"})
        EXPECT_NE(std::string::npos, table.find(std::string("\n") + key + ": ")) << key;
}

TEST(InitialSetup, ANonInteractiveRunAnswersOkWithoutChanges)
{
    // Set before Create, so it is in place both when the dialog is made and when it runs.
    KScopedEnv nonInteractive("KILN_NONINTERACTIVE", "1");
    std::unique_ptr<KSetupDialog> dialog = KSetupDialog::Create();
    KSetupDialogChoices choices;
    choices.Resolutions = {"800x600 (4:3)"};
    choices.Selected = 0;
    choices.VSync = true;
    // The dialog returns at once and leaves the choices as passed in, so an unattended run goes on
    // with the settings it already has.
    EXPECT_EQ(KSetupDialogAnswer::Ok, dialog->Run({}, choices));
    EXPECT_EQ(0, choices.Selected);
    EXPECT_TRUE(choices.VSync);
    EXPECT_FALSE(choices.Fullscreen);
}
