#pragma once
// A console driven by hand: null input devices whose keys a test sets, one
// frame's input poll and key handling at a time, and an application that
// records the commands it is given.
#include "console/KConsole.h"
#include "console/prompt/KConsoleKeys.h"
#include "console/prompt/KConsolePrompt.h"
#include "core/KApplication.h"
#include "input/KInputMgr.h"
#include "menu/KMenuMgr.h"
#include "net/KLobby.h"
#include "platform/input/KNullInputDevices.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

class RecordingApplication : public KApplication {
public:
    const char* GetGameName() override { return "ConsoleTest"; }
    bool ExecuteCommand(const KTokens& tokens) override
    {
        Commands.push_back(tokens);
        return KApplication::ExecuteCommand(tokens);
    }
    bool IsEditModeAllowed() override { return EditAllowed; }
    using KApplication::StartConsole;
    std::vector<KTokens> Commands;
    bool EditAllowed = true;
};

// The console exists from construction, so the fixture can hold a reference.
inline KConsolePrompt* EnsureConsole(RecordingApplication& app)
{
    KConsole::SetEcho(false);
    if (!app.GetConsole())
        app.StartConsole();
    return app.GetConsole();
}

class ConsoleFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        KApplication::SetQuitting(false);
        KApplication::Register(&App);
        KConsole::SetEcho(false);
        KConsole::ClearLines();
        KInputMgr::Destroy();
        auto devices = std::make_unique<KNullInputDevices>();
        Devices = devices.get();
        KInputMgr::Instance().SetDevices(std::move(devices));
        KInputMgr::Instance().Initialize(false);
        KInputMgr::Instance().Poll(0.0f);
    }
    void TearDown() override
    {
        // A command may have opened a menu (the server browser) and the lobby.
        KMenuMgr::Destroy();
        KLobby::Destroy();
        KInputMgr::Destroy();
        KConsole::SetEcho(true);
        KApplication::Register(nullptr);
        KApplication::SetQuitting(false);
    }

    // One frame of dt seconds: the input poll, then the console's keys.
    void Frame(float dt = 0.016f)
    {
        Now += dt;
        KInputMgr::Instance().Poll(dt);
        Prompt.HandleKeys(KInputMgr::Instance(), Now);
    }
    // Presses the keys together for one frame, then lets go for one.
    void Tap(std::initializer_list<int> codes)
    {
        for (int code : codes)
            Devices->Keys[code] = 0x80;
        Frame();
        for (int code : codes)
            Devices->Keys[code] = 0;
        Frame();
    }
    void Type(const char* text)
    {
        for (const char* c = text; *c; ++c) {
            if (*c >= 'A' && *c <= 'Z')
                Tap({42, CodeOf(char(*c + 32))});
            else
                Tap({CodeOf(*c)});
        }
    }
    void Enter(const char* text)
    {
        Type(text);
        Tap({28});
    }
    static int CodeOf(char c)
    {
        for (size_t i = 0; i < KConsoleCharacterKeyCount; ++i)
            if (KConsoleCharacterKeys[i].Lower == c)
                return KConsoleCharacterKeys[i].Code;
        ADD_FAILURE() << "no key types '" << c << "'";
        return 0;
    }
    std::string Line() const { return Prompt.GetInput().GetText(); }

    // The application's own console, so commands that act on it (clear) reach it.
    KTempFolder UserRoot;
    KScopedEnv UserRootVariable{"KILN_USER_ROOT", UserRoot.Str()};
    RecordingApplication App;
    KConsolePrompt& Prompt = *EnsureConsole(App);
    KNullInputDevices* Devices = nullptr;
    float Now = 0.0f;
};
