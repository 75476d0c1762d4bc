// The console through a whole session on the offscreen device: the history
// file read at the start and written owner-only at the end, and the open
// console drawn as a dark backdrop with white text over the top of the picture.
#include "console/prompt/KConsolePrompt.h"
#include "content/KStreamMgr.h"
#include "core/KApplication.h"
#include "platform/KPlatformEvents.h"
#include "render/KRenderer.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

namespace {

// Takes an application through Startup, StartSession and BeginSession, as a real run does, and
// looks at its pictures and its history file. SetUp writes both files before Startup, because the
// session reads them as it begins. One test reads pixels back with the console closed, open and
// closed again. The other ends the session itself with FinishRun, and the Finished flag then keeps
// TearDown from ending it twice.
class SessionApp : public KApplication {
public:
    const char* GetGameName() override { return "ConsoleSessionTest"; }
    // Only the console's backdrop may darken the picture.
    KMenu* CreateTitleMenu() override { return nullptr; }
    void RegisterContentSources() override
    {
        KApplication::RegisterContentSources();
        KStreamMgr::Instance().AddPackage(KILN_PACKAGES_DIR "/Engine.npk");
    }
    // A grey picture, so the backdrop's darkening shows.
    void CreateRenderPasses() override
    {
        // The base class makes the passes first; before that the lookup would find none to change.
        KApplication::CreateRenderPasses();
        if (KRenderPass* pass = KRenderer::Instance().FindPass(KName(GetDefaultPassName()))) {
            pass->ClearColor = 0xFFC0C0C0;
            pass->ClearColorOn = true;
        }
    }
};

// Takes bits 16 to 23: 0xFFC0C0C0 gives 0xC0, or 192. The cleared picture is grey, with equal
// channels, so red alone serves as its brightness.
uint32_t Red(uint32_t argb) { return (argb >> 16) & 0xFF; }

class ConsoleSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KApplication::SetQuitting(false);
        KApplication::Register(&App);
        KWriteFileText(Config() / "Config.ini", "ShowInitialSetup: false\r\n[Video]\r\nFullscreen: false\r\n"
                                                "VSync: false\r\nWidthWindowed: 640\r\nHeightWindowed: 480\r\n");
        // Number 07 leaves a gap before it, so the test can see the slot kept on reading and the
        // numbers closed up on saving.
        KWriteFileText(Config() / "ConsoleMemory.txt", "MemoryLine07: slomo 1\r\n");
        App.SetEventQueue(std::make_unique<KNullEventQueue>());
        App.Startup();
        App.StartSession();
        App.BeginSession();
    }
    void TearDown() override
    {
        if (!Finished)
            App.FinishRun();
        KApplication::Register(nullptr);
        KApplication::SetQuitting(false);
    }
    // The middle folder must match GetGameName, or the application would not find the files
    // written here.
    std::filesystem::path Config() const { return Root.GetPath() / "ConsoleSessionTest" / "Config"; }
    void Frames(int count)
    {
        // Stops early when PumpMessages returns false.
        for (int i = 0; i < count && App.PumpMessages(); ++i)
            App.RunFrame();
    }
    std::vector<uint32_t> Picture(int& width)
    {
        KRenderer& renderer = KRenderer::Instance();
        KGpuTarget* surface = renderer.GetDefaultTarget()->Target.get();
        width = surface->Width;
        // Widened before multiplying, so that the product is computed in size_t. Pixels lie row by
        // row, four bytes each, so x, y is at x + y * width.
        std::vector<uint32_t> pixels(size_t(surface->Width) * size_t(surface->Height));
        EXPECT_TRUE(renderer.ReadBack(surface, KNullName(), pixels.data(), pixels.size() * 4));
        return pixels;
    }

    KTempFolder Root;
    KScopedEnv UserRoot{"KILN_USER_ROOT", Root.Str()};
    SessionApp App;
    bool Finished = false;
};

TEST_F(ConsoleSessionTest, TheOpenConsoleDarkensTheTopAndWritesItsLinesInWhite)
{
    ASSERT_TRUE(App.GetConsole());
    ASSERT_TRUE(KRenderer::Instance().IsDeviceReady());
    Frames(3);
    int width = 0;
    std::vector<uint32_t> closed = Picture(width);
    // At a width of 640 this is column 632 of row 4.
    const size_t corner = size_t(width - 8) + size_t(4) * size_t(width); // right of any text
    const uint32_t grey = Red(closed[corner]);
    ASSERT_GT(grey, 150u);

    App.GetConsole()->Toggle();
    Frames(3);
    EXPECT_TRUE(App.IsPaused());
    std::vector<uint32_t> open = Picture(width);
    EXPECT_LT(Red(open[corner]), grey / 2) << "the backdrop covers the top";
    // The pixel count divided by the width is the height: at 640x480 this is column 320 of row
    // 476.
    const size_t below = size_t(width / 2) + size_t(width) * (open.size() / size_t(width) - 4);
    EXPECT_EQ(closed[below], open[below]) << "the bottom of the picture stays as it was";
    int white = 0;
    // Scans the top quarter, rows 0 to 119 of 480. The limit of 240 lies above the grey of 192, so
    // undarkened background isn't counted as text.
    for (size_t i = 0; i < open.size() / 4; ++i)
        white += Red(open[i]) > 240 ? 1 : 0;
    EXPECT_GT(white, 50) << "the header lines are drawn";

    App.GetConsole()->Toggle();
    Frames(3);
    EXPECT_FALSE(App.IsPaused());
    EXPECT_EQ(grey, Red(Picture(width)[corner]));
}

TEST_F(ConsoleSessionTest, TheHistoryIsReadAtTheStartAndSavedOwnerOnlyAtTheEnd)
{
    KConsolePrompt* console = App.GetConsole();
    ASSERT_TRUE(console);
    EXPECT_STREQ("slomo 1", console->GetHistory().GetSlot(7));
    // Remember stores the line without running it, so no screenshot command is executed.
    console->GetHistory().Remember("screenshot");
    App.FinishRun();
    Finished = true;
    EXPECT_EQ(nullptr, App.GetConsole());
    const std::filesystem::path memory = Config() / "ConsoleMemory.txt";
    const std::string text = KReadFileText(memory);
    // Slots 7 and 23 are saved as 00 and 01, because saving numbers the used slots consecutively.
    EXPECT_NE(std::string::npos, text.find("MemoryLine00: slomo 1\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("MemoryLine01: screenshot\r\n")) << text;
    struct stat info = {};
    ASSERT_EQ(0, stat(memory.c_str(), &info));
    // The mask removes the file type bits; 0600 is read and write for the owner alone.
    EXPECT_EQ(0600u, info.st_mode & 0777u);
}

} // namespace
