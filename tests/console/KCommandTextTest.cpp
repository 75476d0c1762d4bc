// Command lines as text: tokens, resolutions and the secret setting's masking.
#include "console/prompt/KCommandText.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandTextTest, TokensEndAtEveryRunOfSpaces)
{
    struct Case {
        const char* Line;
        KTokens Tokens;
    };
    const Case cases[] = {
        {"quit", {"quit"}},
        {"set  Video   Fullscreen false", {"set", "Video", "Fullscreen", "false"}},
        {" quit", {"", "quit"}},
        {"quit   ", {"quit"}},
        {"   ", {""}},
        {"set\tx 1", {"set\tx", "1"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Tokens, KSplitCommandLine(c.Line)) << '"' << c.Line << '"';
}

TEST(CommandTextTest, ResolutionsReadWidthSeparatorAndTheHeightsFirstDigit)
{
    struct Case {
        const char* Text;
        bool Valid;
        int32_t Width, Height;
    };
    const Case cases[] = {
        {"1280x720", true, 1280, 720},
        {"1280X720", true, 1280, 720},
        {"1280x720p", true, 1280, 720},
        {"800x600", true, 800, 600},
        {"0x0", true, 0, 0},
        {"1280x7z!", true, 1280, 7}, // nothing after the height's first digit is examined
        {"99999999999x5", true, 2147483647, 5},
        {"x720", false, 0, 0},
        {"1280", false, 0, 0},
        {"1280x", false, 0, 0},
        {"1280 x 720", false, 0, 0},
        {"1280*720", false, 0, 0},
        {"1280xx720", false, 0, 0},
        {"-1280x720", false, 0, 0},
        {"abc", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t width = -1, height = -1;
        ASSERT_EQ(c.Valid, KParseResolution(c.Text, width, height)) << c.Text;
        if (c.Valid) {
            EXPECT_EQ(c.Width, width) << c.Text;
            EXPECT_EQ(c.Height, height) << c.Text;
        }
    }
}

TEST(CommandTextTest, TheWebServicePasswordLinesAreSecretAndMasked)
{
    struct Case {
        const char* Line;
        bool Secret;
        const char* Shown;
    };
    const Case cases[] = {
        {"set Network WebServicePassword hunter2", true, "set Network WebServicePassword ****"},
        {"SET webservicepassword hunter2", true, "SET webservicepassword ****"},
        {"set Network WebServicePassword my secret", true, "set Network WebServicePassword ****"},
        {"reset Network WebServicePassword", true, "reset Network WebServicePassword"},
        {"unset WebServicePassword", true, "unset WebServicePassword"},
        {"set Network WebServiceUser bob", false, "set Network WebServiceUser bob"},
        {"echo WebServicePassword hunter2", false, "echo WebServicePassword hunter2"},
        {"set Network Port WebServicePassword", false, "set Network Port WebServicePassword"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Secret, KIsSecretCommandLine(c.Line)) << c.Line;
        EXPECT_EQ(c.Shown, KMaskSecretCommandLine(c.Line)) << c.Line;
    }
}

} // namespace
