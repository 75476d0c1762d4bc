#pragma once
// Shared pieces of the menu tests: a font whose every character is 10 units
// wide and 20 high (no device: only its metrics and queue are used), an
// application that records its pause changes, and a menu that logs the
// events it hears.
#include "config/KSettings.h"
#include "content/KStreamMgr.h"
#include "core/KApplication.h"
#include "menu/KMenuMgr.h"
#include "render/text/KFont.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

inline std::string KMenuTestMetrics()
{
    constexpr int first = 32, count = 224, lineHeight = 20, width = 10;
    std::string bytes(60 + size_t(count) * 29, '\0');
    bytes[0] = char(count);
    bytes[4] = char(lineHeight);
    for (int i = 0; i < count; ++i) {
        const size_t at = 60 + size_t(i) * 29;
        bytes[at] = char(first + i);
        bytes[at + 1] = char(width);
    }
    return bytes;
}

class KMenuTestApplication : public KApplication {
public:
    void OnPauseChanged(bool paused) override
    {
        ++PauseChanges;
        LastPaused = paused;
    }
    KFont* GetMenuFont() override { return Font; }
    int PauseChanges = 0;
    bool LastPaused = false;
    KFont* Font = nullptr;
};

struct KRecordedEvent {
    std::string Menu;
    int32_t Code;
    friend bool operator==(const KRecordedEvent& a, const KRecordedEvent& b)
    {
        return a.Menu == b.Menu && a.Code == b.Code;
    }
};

inline std::ostream& operator<<(std::ostream& out, const KRecordedEvent& event)
{
    return out << event.Menu << ":" << event.Code;
}

// Logs every event its callback receives; an optional reaction runs after.
class KRecordingMenu : public KMenu {
public:
    using Reaction = void (*)(KRecordingMenu& menu, int32_t code);
    KRecordingMenu(const char* name, std::vector<KRecordedEvent>* log, bool* deleted = nullptr)
        : Name(name), Log(log), Deleted(deleted)
    {
        Callback = [](KMenu* menu, int32_t code, void*) {
            auto& self = *static_cast<KRecordingMenu*>(menu);
            if (self.Log && code != KMenuEventDraw)
                self.Log->push_back({self.Name, code});
            if (self.React)
                self.React(self, code);
            return 0;
        };
    }
    ~KRecordingMenu() override
    {
        if (Deleted)
            *Deleted = true;
    }
    std::string Name;
    std::vector<KRecordedEvent>* Log;
    bool* Deleted;
    Reaction React = nullptr;
    KMenu* Next = nullptr; // what a reaction pushes
};

class KMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KMenuMgr::Destroy();
        KStreamMgr::Destroy();
        KSettings::Instance().Clear();
        KApplication::SetQuitting(false);
        KWriteFileText(Content.GetPath() / "menu.uv", KMenuTestMetrics());
        KStreamMgr::Instance().AddFolder((Content.Str() + "/").c_str());
        Font = std::make_unique<KFont>("MenuTestPage", nullptr, "menu.uv", "MenuTestMod", nullptr);
        App.Font = Font.get();
        KApplication::Register(&App);
        // The native 1024 x 768: menu space and virtual pixels agree.
        App.Interface = KComputeInterfaceMapping(1024, 768, 1024.0f / 768.0f);
    }
    void TearDown() override
    {
        KMenuMgr::Destroy();
        KApplication::Register(nullptr);
        Font.reset();
        KStreamMgr::Destroy();
        KSettings::Instance().Clear();
    }
    KMenuMgr& Mgr() { return KMenuMgr::Instance(); }
    // Runs frames until every fade has finished (bounded: 40 frames of 50 ms).
    void Settle()
    {
        for (int i = 0; i < 40; ++i) {
            Time += 0.05f;
            Mgr().Update(Time);
        }
    }
    KRecordingMenu* Menu(const char* name, bool* deleted = nullptr)
    {
        return new KRecordingMenu(name, &Log, deleted);
    }
    KMenuElement* Button(KMenu& menu, float x, float y, const char* text = "Item")
    {
        auto* item = new KMenuElement(KMenuButton, text, x, y, Font.get());
        menu.AddItem(item);
        return item;
    }

    KTempFolder Content;
    std::unique_ptr<KFont> Font;
    KMenuTestApplication App;
    std::vector<KRecordedEvent> Log;
    float Time = 0.0f;
};
