// Typing into the console at a low frame rate: whole lines, Enter included,
// arrive as SDL key events within one frame and must come out exactly as
// typed, Shift and all, through the real SDL input backend.
#include "config/KSettings.h"
#include "platform/KPlatformEvents.h"
#include "tests/console/ConsoleTestSupport.h"

#include <SDL.h>

namespace {

class SdlConsoleTypingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_EVENTS));
        KApplication::SetQuitting(false);
        KApplication::Register(&App);
        KConsole::SetEcho(false);
        KConsole::ClearLines();
        KInputMgr::Destroy();
        Queue = KCreateSdlEventQueue();
        KInputMgr::Instance().Initialize(false);
        Frame();
        App.RegisterSettings();
    }
    void TearDown() override
    {
        KInputMgr::Destroy();
        KConsole::SetEcho(true);
        KApplication::Register(nullptr);
        KApplication::SetQuitting(false);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    // One frame: the pump, the input poll, the console's keys.
    void Frame()
    {
        KEvent event;
        while (Queue->Poll(event))
            KInputMgr::Instance().HandleEvent(event);
        KInputMgr::Instance().Poll(0.3f);
        Now += 0.3f;
        Prompt.HandleKeys(KInputMgr::Instance(), Now);
    }

    static void Push(SDL_Scancode scancode, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = scancode;
        SDL_PushEvent(&e);
    }
    static SDL_Scancode ScancodeOf(char c, bool& shift)
    {
        shift = (c >= 'A' && c <= 'Z') || c == '!' || c == '_';
        const char lower = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
        if (lower >= 'a' && lower <= 'z')
            return SDL_Scancode(SDL_SCANCODE_A + (lower - 'a'));
        if (lower >= '1' && lower <= '9')
            return SDL_Scancode(SDL_SCANCODE_1 + (lower - '1'));
        switch (lower) {
        case '0': return SDL_SCANCODE_0;
        case '!': return SDL_SCANCODE_1;
        case '_': return SDL_SCANCODE_MINUS;
        case '.': return SDL_SCANCODE_PERIOD;
        case ' ': return SDL_SCANCODE_SPACE;
        case '\n': return SDL_SCANCODE_RETURN;
        default: ADD_FAILURE() << "no key for '" << c << "'"; return SDL_SCANCODE_UNKNOWN;
        }
    }
    // Every key of the text as a typist's events, Shift pressed round the
    // shifted ones, all waiting for the same frame.
    static void PushText(const char* text)
    {
        for (const char* c = text; *c; ++c) {
            bool shift = false;
            const SDL_Scancode scancode = ScancodeOf(*c, shift);
            if (shift)
                Push(SDL_SCANCODE_LSHIFT, true);
            Push(scancode, true);
            Push(scancode, false);
            if (shift)
                Push(SDL_SCANCODE_LSHIFT, false);
        }
    }
    std::vector<std::string> EnteredLines() const
    {
        std::vector<std::string> lines;
        for (const KTokens& tokens : App.Commands) {
            std::string line;
            for (const std::string& token : tokens)
                line += (line.empty() ? "" : " ") + token;
            lines.push_back(line);
        }
        return lines;
    }

    KTempFolder UserRoot;
    KScopedEnv UserRootVariable{"KILN_USER_ROOT", UserRoot.Str()};
    RecordingApplication App;
    KConsolePrompt& Prompt = *EnsureConsole(App);
    std::unique_ptr<KEventQueue> Queue;
    float Now = 0.0f;
};

TEST_F(SdlConsoleTypingTest, LinesTypedWithinOneFrameComeOutExactly)
{
    const char* lines[] = {"help", "dumpstrings", "set ShowFPS true", "SLOMO 0.5", "set Video WidthWindowed 1000",
                           "Hello_World!"};
    for (const char* line : lines) {
        PushText(line);
        PushText("\n");
        Frame();
        ASSERT_FALSE(App.Commands.empty()) << line;
        EXPECT_EQ(line, EnteredLines().back());
        EXPECT_EQ("", std::string(Prompt.GetInput().GetText()));
    }
    EXPECT_TRUE(App.ShowFPS);
    EXPECT_EQ(0.5f, App.TimeScale);
    EXPECT_EQ(1000, App.WidthWindowed);
}

// The line the review saw scrambled into "estBRW ceisvADHNOPRTUW esx2", and
// kept in the history with the password's letters in it.
TEST_F(SdlConsoleTypingTest, APasswordLineTypedInOneFrameIsSetAndNeverRemembered)
{
    PushText("set Network WebServicePassword hunter2x\nquit\n");
    Frame();
    EXPECT_EQ((std::vector<std::string>{"set Network WebServicePassword hunter2x", "quit"}), EnteredLines());
    EXPECT_EQ("hunter2x", App.WebServicePassword);
    EXPECT_TRUE(KApplication::IsQuitting());
    EXPECT_STREQ("quit", Prompt.GetHistory().GetSlot(23));
    EXPECT_STREQ("", Prompt.GetHistory().GetSlot(22));
    for (const std::string& printed : KConsole::RecentLines())
        EXPECT_EQ(std::string::npos, printed.find("hunter")) << printed;
}

TEST_F(SdlConsoleTypingTest, AKeyHeldAcrossSlowFramesRepeatsButATapDoesNot)
{
    Push(SDL_SCANCODE_A, true);
    Frame();
    EXPECT_EQ("a", std::string(Prompt.GetInput().GetText()));
    Frame(); // 0.3 s later the key is still down: past the first delay
    EXPECT_EQ("aa", std::string(Prompt.GetInput().GetText()));
    Push(SDL_SCANCODE_A, false);
    PushText("b");
    Frame();
    EXPECT_EQ("aab", std::string(Prompt.GetInput().GetText()));
    Frame();
    EXPECT_EQ("aab", std::string(Prompt.GetInput().GetText()));
}

} // namespace
