// Command lines as text: tokens, resolutions and the secret setting's masking.
#include "console/prompt/KCommandText.h"

#include <gtest/gtest.h>

namespace {

// Runs tables of lines through the prompt's plain text functions, which need no application or
// fixture. KSplitCommandLine turns a line into the tokens that commands receive, and
// KParseResolution reads the size given to setres. KIsSecretCommandLine, KMaskSecretCommandLine
// and KShownToken decide what may be shown of a line that names the web service password.
TEST(CommandTextTest, TokensEndAtEveryRunOfSpaces)
{
    struct Case {
        const char* Line;
        KTokens Tokens;
    };
    // Spaces before the first word give an empty first token, while trailing spaces give none; a
    // line of spaces alone therefore has one empty token and an empty line has no tokens. A tab is
    // an ordinary character, not a separator.
    const Case cases[] = {
        {"quit", {"quit"}},
        {"set  Video   Fullscreen false", {"set", "Video", "Fullscreen", "false"}},
        {" quit", {"", "quit"}},
        {"quit   ", {"quit"}},
        {"   ", {""}},
        {"set\tx 1", {"set\tx", "1"}},
        {"", {}},
        // The password is the rest of the line, spaces and all.
        {"set Network WebServicePassword two  words ", {"set", "Network", "WebServicePassword", "two  words"}},
        {"SET webservicepassword a b", {"SET", "webservicepassword", "a b"}},
        {"reset Network WebServicePassword x y", {"reset", "Network", "WebServicePassword", "x", "y"}},
        {"set Network Port 1 2", {"set", "Network", "Port", "1", "2"}},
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
    // Digits, a single x or X and at least one more digit make a valid size; a sign, a space or a
    // second x doesn't fit. A width too large for int32_t stops at 2147483647, the type's maximum.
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
        // Ends the table on a mismatch. The numbers are compared only for valid text, so nothing
        // is promised about them after a refusal.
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
    // How much is hidden depends on where the name stands. As the setting of a set line, only the
    // value after it is masked. Elsewhere in a set line, everything after the command word goes,
    // since any other word may be the password. After an unknown first word the whole line is
    // masked. A line with no value is shown as typed, yet still counts as secret.
    const Case cases[] = {
        {"set Network WebServicePassword hunter2", true, "set Network WebServicePassword ****"},
        {"SET webservicepassword hunter2", true, "SET webservicepassword ****"},
        {"set Network WebServicePassword my secret", true, "set Network WebServicePassword ****"},
        {"reset Network WebServicePassword", true, "reset Network WebServicePassword"},
        {"unset WebServicePassword", true, "unset WebServicePassword"},
        {"set Network WebServiceUser bob", false, "set Network WebServiceUser bob"},
        // Every line that mentions the name is a secret, whatever its form.
        {"  set Network WebServicePassword hunter2 ", true, "set Network WebServicePassword ****"},
        {"set Network.WebServicePassword hunter2", true, "set ****"},
        {"set Network WebServicePassword=hunter2", true, "set ****"},
        {"set hunter2 WEBSERVICEPASSWORD", true, "set ****"},
        {"echo WebServicePassword hunter2", true, "****"},
        {"hunter2 WebServicePassword", true, "****"},
        {"set Network Port WebServicePassword", true, "set ****"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Secret, KIsSecretCommandLine(c.Line)) << c.Line;
        EXPECT_EQ(c.Shown, KMaskSecretCommandLine(c.Line)) << c.Line;
    }
}

TEST(CommandTextTest, ErrorsAboutASecretLineShowOnlyTheSecretsName)
{
    const KTokens secret = KSplitCommandLine("set hunter2 WebServicePassword");
    EXPECT_EQ("set", KShownToken(secret, 0)) << "the command word is shown";
    EXPECT_EQ("****", KShownToken(secret, 1));
    EXPECT_EQ("WebServicePassword", KShownToken(secret, 2));
    // This token contains the name but isn't equal to it, so it is masked like any other word.
    EXPECT_EQ("****", KShownToken(KSplitCommandLine("set Network.WebServicePassword x"), 1));
    const KTokens plain = KSplitCommandLine("set Video Width 5");
    EXPECT_EQ("Video", KShownToken(plain, 1));
    // An index past the last token gives an empty string rather than a read out of range.
    EXPECT_EQ("", KShownToken(plain, 9));
}

} // namespace
