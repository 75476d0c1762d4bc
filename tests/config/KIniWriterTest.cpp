// Whatever text a value, key or section holds, a written INI file reads back
// as the entries that were written and nothing else: a controller's name must
// not become a section and settings of its own.
#include "config/KIniFile.h"
#include "config/KIniParser.h"
#include "config/KIniWriter.h"
#include "config/KSettings.h"
#include "tests/config/KIniTestSupport.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct HostileText {
    const char* Name;
    std::string Text;
    std::string Written; // as the value reads back
};

const std::vector<HostileText>& HostileValues()
{
    static const std::vector<HostileText> cases = {
        {"a pad that rewrites the video settings", "Pad\r\n[Video]\r\nWidthWindowed: 1\r\n[Audio]\r\nMasterVolume: 0",
         "Pad[Video]WidthWindowed: 1[Audio]MasterVolume: 0"},
        {"a bare line feed", "Pad\n[Video]", "Pad[Video]"},
        {"a bare carriage return", "Pad\rWidthWindowed=1", "PadWidthWindowed=1"},
        {"a NUL that would end the text", std::string("Pad\0[Video]\nx: 1", 16), "Pad[Video]x: 1"},
        {"terminal escapes and DEL", "\x1b[31mRed\x7f", "[31mRed"},
        {"a tab between words", "Left\tStick", "Left Stick"},
        {"nothing but control characters", "\r\n\x01", ""},
        {"ordinary text", "Xbox 360 Controller (wired) #2: ok=yes", "Xbox 360 Controller (wired) #2: ok=yes"},
    };
    return cases;
}

TEST(IniWriter, ValuesCannotInjectLinesIntoADocument)
{
    for (const HostileText& c : HostileValues()) {
        KIniFile document;
        document.Set(KName("Input"), KName("Controller"), c.Text);
        document.Set(KName("Video"), KName("WidthWindowed"), "1280");
        const std::string text = document.ToText();
        const std::vector<std::string> expected = {"Input|Controller|" + c.Written, "Video|WidthWindowed|1280"};
        // Map order of the sections depends on interning; compare as sets.
        std::vector<std::string> entries = IniEntries(text);
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(expected, entries) << c.Name;

        KIniFile again;
        again.Parse(text.data(), text.size());
        EXPECT_EQ(c.Written, again.GetOr(KName("Input"), KName("Controller"))) << c.Name;
        EXPECT_EQ(text, again.ToText()) << c.Name << ": written twice, the same text";
    }
}

TEST(IniWriter, KeysAndSectionsCannotInjectEitherAndNoLineEndsButCrLf)
{
    KIniWriter writer;
    writer.Section("Input]\r\n[Video");
    writer.Entry("Evil\r\nWidthWindowed: 1\r\nKey", "v");
    writer.Entry("a=b:c", "d");
    writer.Section("");
    EXPECT_EQ("[Input[Video]\r\nEvilWidthWindowed 1Key: v\r\nabc: d\r\n\r\n[]\r\n", writer.Text());
    EXPECT_EQ((std::vector<std::string>{"Input[Video|EvilWidthWindowed 1Key|v", "Input[Video|abc|d"}),
              IniEntries(writer.Text()));
}

// The settings registry writes Config.ini through the same writer: a hostile
// controller name and password change nothing but themselves.
TEST(IniWriter, HostileNamesInTheSettingsReloadAsThemselvesAlone)
{
    KTempFolder folder;
    const std::string path = (folder.GetPath() / "Config.ini").string();
    KSettings& settings = KSettings::Instance();
    for (const HostileText& c : HostileValues()) {
        settings.Clear();
        KNameId controller{};
        std::string password;
        int32_t width = 0;
        float volume = 0.0f;
        settings.RegisterInt("Video", "WidthWindowed", &width, 1024, nullptr, KSettingRange::AtLeast(320));
        settings.RegisterFloat("Audio", "MasterVolume", &volume, 0.7f, nullptr, KSettingRange::Between(0, 1));
        settings.RegisterName("Input", "Controller", &controller, KEmptyName());
        settings.RegisterText("Network", "WebServicePassword", &password, "");
        // A name is interned up to its first NUL; the rest never reaches the file.
        controller = KName(std::string_view(c.Text).substr(0, c.Text.find('\0')));
        password = c.Text;
        ASSERT_TRUE(settings.Save(path.c_str())) << c.Name;

        controller = KEmptyName();
        password.clear();
        settings.Load(path.c_str());
        const std::string written = KIniWriter::CleanValue(c.Text.substr(0, c.Text.find('\0')));
        EXPECT_EQ(std::string(KNameText(KName(written))), KNameText(controller)) << c.Name;
        EXPECT_EQ(c.Written, password) << c.Name;
        EXPECT_EQ(1024, width) << c.Name;
        EXPECT_FLOAT_EQ(0.7f, volume) << c.Name;
        EXPECT_EQ(4u, IniEntries(KReadFileText(path)).size()) << c.Name;
    }
    settings.Clear();
}

} // namespace
