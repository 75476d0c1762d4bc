// The menus' texts as the player sees them: the real game on the headless GL
// device at 1280 x 720 and at 800 x 600, with the game's letterboxed picture,
// each menu's picture read back from a screenshot. Every text's ink lies
// inside the picture, clear of its edges, and the texts that the string
// tables write on two lines are drawn on two lines.
#include "game/GameMenus.h"
#include "game/PictureQuad.h"
#include "menu/KMenuMgr.h"
#include "tests/game/GameplayTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace {

// Grey levels (the mean of the channels) above which the menu font's ink
// counts, by the role of its item: the gold lettering peaks near 196 when
// lit, 147 as a label and 98 as an item that is not selected.
constexpr int kLit = 175, kLabel = 120, kItem = 80;

struct Ink {
    int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
    int Lines = 0;   // runs of rows that hold ink
    int Tallest = 0; // the highest run, in pixels
    bool Any() const { return Right >= 0; }
};

struct Picture {
    int Width = 0, Height = 0;
    std::string Bytes;
    int Grey(int x, int y) const
    {
        const size_t row = (size_t(Width) * 3 + 3) & ~size_t(3);
        const size_t at = 54 + size_t(Height - 1 - y) * row + size_t(x) * 3;
        return (uint8_t(Bytes[at]) + uint8_t(Bytes[at + 1]) + uint8_t(Bytes[at + 2])) / 3;
    }
    // The ink brighter than threshold in the rectangle [x0, x1) x [y0, y1).
    Ink InkIn(int threshold, int x0, int y0, int x1, int y1) const
    {
        Ink ink;
        int run = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, Height); ++y) {
            bool hit = false;
            for (int x = std::max(x0, 0); x < std::min(x1, Width); ++x) {
                if (Grey(x, y) <= threshold)
                    continue;
                hit = true;
                ink.Left = std::min(ink.Left, x);
                ink.Right = std::max(ink.Right, x);
            }
            if (!hit) {
                run = 0;
                continue;
            }
            ink.Top = std::min(ink.Top, y);
            ink.Bottom = y;
            if (run++ == 0)
                ++ink.Lines;
            ink.Tallest = std::max(ink.Tallest, run);
        }
        return ink;
    }
};

int32_t ReadLe32(const std::string& bytes, size_t at)
{
    return int32_t(uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
                   uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24);
}

class MenusOnScreen : public testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override
    {
        const auto [width, height] = GetParam();
        KWriteFileText(Root.GetPath() / "Mirelight" / "Config" / "Config.ini",
                       "ShowInitialSetup: false\r\n[Video]\r\nFullscreen: false\r\nVSync: false\r\nWidthWindowed: " +
                           std::to_string(width) + "\r\nHeightWindowed: " + std::to_string(height) + "\r\n");
        KApplication::SetQuitting(false);
        KSessionLog::Destroy();
        Game = std::make_unique<PackagedGame>();
        KApplication::Register(Game.get());
        Game->SetEventQueue(std::make_unique<KNullEventQueue>());
        Game->Startup();
        // The offscreen desktop is 1024 x 768; a player's is larger.
        Game->DesktopWidth = 1920;
        Game->DesktopHeight = 1080;
        Game->StartSession();
        Game->BeginSession();
        // Without the title menu the title picture has nothing to hide it.
        if (PictureQuad* title = Game->GetTitleObject())
            title->Enabled = false;
    }
    void TearDown() override
    {
        Game->FinishRun();
        KApplication::SetQuitting(false);
        KApplication::Register(nullptr);
        Game.reset();
    }
    // Frames until the old menu has faded out and the new one in (0.9 s of
    // real time, and on a slow machine, where one frame can outlast the fade,
    // until nothing is queued or fading; at most 3000 frames), then the picture.
    Picture Show(KMenu* menu, const char* name)
    {
        KMenuMgr& menus = KMenuMgr::Instance();
        menus.CloseAllMenus(0);
        menus.Push(menu);
        const float until = Game->RealTime + 0.9f;
        const auto settled = [&menus] {
            return !menus.HasQueuedPush() && menus.GetTransition() == KMenuMgr::TransitionNone;
        };
        for (int frame = 0; frame < 3000 && (Game->RealTime < until || !settled()); ++frame)
            Game->RunFrame();
        std::string path = Game->SaveScreenshot();
        std::replace(path.begin(), path.end(), '\\', '/');
        Picture picture;
        picture.Bytes = path.empty() ? std::string() : KReadFileText(path);
        if (picture.Bytes.size() > 54) {
            picture.Width = ReadLe32(picture.Bytes, 18);
            picture.Height = ReadLe32(picture.Bytes, 22);
        }
        // KILN_TEST_PICTURES=<folder> keeps each picture for a person to look at.
        if (const char* keep = std::getenv("KILN_TEST_PICTURES"); keep && !path.empty())
            std::filesystem::copy_file(path, std::filesystem::path(keep) / (std::string(name) + "_" +
                                       std::to_string(picture.Width) + ".bmp"),
                                       std::filesystem::copy_options::overwrite_existing);
        return picture;
    }
    // Where a menu-space point lands: the 1024 x 768 space in the middle of
    // the letterboxed picture.
    void ToPicture(const Picture& picture, float mx, float my, int& x, int& y) const
    {
        const float vh = std::min(float(picture.Height), float(int(float(picture.Width) / 2.3913043f + 0.5f)));
        const float s = vh / 768.0f;
        x = int((float(picture.Width) - 1024.0f * s) / 2.0f + mx * s);
        y = int((float(picture.Height) - vh) / 2.0f + my * s);
    }
    Ink InkInMenu(const Picture& picture, int threshold, float mx0, float my0, float mx1, float my1) const
    {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ToPicture(picture, mx0, my0, x0, y0);
        ToPicture(picture, mx1, my1, x1, y1);
        return picture.InkIn(threshold, x0, y0, x1, y1);
    }
    static void ExpectInside(const Picture& picture, const Ink& ink, const char* what)
    {
        ASSERT_TRUE(ink.Any()) << what;
        EXPECT_GE(ink.Left, 3) << what;
        EXPECT_GE(ink.Top, 3) << what;
        EXPECT_LE(ink.Right, picture.Width - 4) << what;
        EXPECT_LE(ink.Bottom, picture.Height - 4) << what;
    }

    KTempFolder Root;
    KScopedEnv UserRoot{"KILN_USER_ROOT", Root.Str()};
    std::unique_ptr<PackagedGame> Game;
};

TEST_P(MenusOnScreen, QuestionsAndAboutBreakTheirLinesAndLightWhatEnterTakes)
{
    const Picture joke = Show(JokeMenu::Create(1), "joke");
    ASSERT_EQ(GetParam().first, joke.Width);
    const Ink question = InkInMenu(joke, kLabel, 0, 120, 1024, 260);
    ExpectInside(joke, question, "the first question");
    EXPECT_EQ(2, question.Lines) << "the first question";
    EXPECT_TRUE(InkInMenu(joke, kLit, 0, 290, 1024, 350).Any()) << "the first answer is lit";
    EXPECT_FALSE(InkInMenu(joke, kLit, 0, 350, 1024, 620).Any()) << "nothing else is lit";

    const Picture about = Show(Game->CreateAboutMenu(), "about");
    const Ink text = InkInMenu(about, kLabel, 0, 120, 1024, 240);
    ExpectInside(about, text, "About's text");
    EXPECT_EQ(2, text.Lines) << "About's text";
    EXPECT_TRUE(InkInMenu(about, kLit, 0, 545, 1024, 610).Any()) << "Back is lit";
    EXPECT_FALSE(InkInMenu(about, kLit, 0, 100, 1024, 300).Any()) << "nothing else is lit";
}

TEST_P(MenusOnScreen, TheBindingsListAndPromptStayInsideThePictureAtAReadableSize)
{
    const Picture list = Show(Game->CreateControlGroupsMenu(), "bindings");
    ASSERT_EQ(GetParam().first, list.Width);
    const Ink rows = InkInMenu(list, kItem, 0, 120, 1024, 690);
    ExpectInside(list, rows, "the bindings list");
    int right = 0, unused = 0;
    ToPicture(list, 1024, 0, right, unused);
    EXPECT_LE(rows.Right, right) << "the list stays in the menu space";
    // A line's letters, capitals to descenders, at least a 48th of the menu
    // space's height at 1280 x 720 and 800 x 600 alike (rows at half the
    // menu font's size were a 55th: 10 pixels at 1280 x 720, 6 at 800 x 600).
    int top = 0, bottom = 0;
    ToPicture(list, 0, 0, unused, top);
    ToPicture(list, 0, 768, unused, bottom);
    EXPECT_GE(rows.Tallest * 48, bottom - top) << "the list's letters are " << rows.Tallest << " pixels high";

    const Picture prompt = Show(Game->CreateBindingsMenu(KName("Gameplay"), KName("Fire")), "prompt");
    const Ink howTo = InkInMenu(prompt, kLabel, 0, 100, 1024, 260);
    ExpectInside(prompt, howTo, "the bindings prompt");
    EXPECT_EQ(2, howTo.Lines) << "the bindings prompt";
}

INSTANTIATE_TEST_SUITE_P(Sizes, MenusOnScreen, testing::Values(std::make_pair(1280, 720), std::make_pair(800, 600)),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

} // namespace
