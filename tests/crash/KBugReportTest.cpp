// The bug report's text and file name: the design's lines in order with CRLF
// line ends whatever the window's fields gave, and a name any file system takes.
#include "crash/KBugReport.h"

#include <gtest/gtest.h>

namespace {

KBuildIdentity Identity()
{
    return {"Mirelight", "1.00.0007", "KILN Game Engine", "1.05.0042", "KILN Game Engine. All rights reserved.",
            "Brindle"};
}

// A fixed time, so that the expected texts can be written out. Weekdays count from Sunday as 0, so
// 2 is the Tuesday in the report. Hour 15 shows both clock forms: 03 PM in the report's text and
// 15 in the file name.
KPlatform::KLocalTime When()
{
    KPlatform::KLocalTime when;
    when.Year = 2024;
    when.Month = 1;
    when.Day = 2;
    when.WeekDay = 2;
    when.Hour = 15;
    when.Minute = 4;
    when.Second = 5;
    return when;
}

// Observed holds a bare LF and Steps a CRLF, and both must come out as one CRLF. The whole text is
// compared, so a change to any heading, blank line or the rule of 64 dashes fails here.
TEST(BugReportTextTest, TheDesignsLinesInOrderWithCrlfLineEnds)
{
    KBugReportFields fields;
    fields.Description = "Ship stalls";
    fields.Observed = "It stopped\nthen spun";
    fields.Steps = "1. Fly\r\n2. Fire";
    fields.Expected = "Keeps flying";
    const std::string expected = "Mirelight 1.00.0007\r\n"
                                 "KILN Game Engine 1.05.0042\r\n"
                                 "KILN Game Engine. All rights reserved. Brindle\r\n\r\n"
                                 "Date: Tuesday, January 02, 2024\r\n"
                                 "Time: 03:04:05 PM\r\n\r\n" +
                                 std::string(64, '-') +
                                 "\r\n\r\nDescription of bug: Ship stalls"
                                 "\r\n\r\nObserved results:\r\n\r\nIt stopped\r\nthen spun"
                                 "\r\n\r\nSteps to reproduce:\r\n\r\n1. Fly\r\n2. Fire"
                                 "\r\n\r\nExpected results:\r\n\r\nKeeps flying\r\n";
    EXPECT_EQ(expected, KBuildBugReportText(Identity(), fields, When()));
}

// Default-constructed fields already hold the prompts, so a report submitted without typing still
// has text under its headings. The three numbered steps must run straight on to the next heading
// with one blank line between.
TEST(BugReportTextTest, UntouchedFieldsKeepTheirPrompts)
{
    const std::string text = KBuildBugReportText(Identity(), KBugReportFields(), When());
    EXPECT_NE(std::string::npos, text.find("Description of bug: Enter a short description of the bug here.\r\n"));
    EXPECT_NE(std::string::npos, text.find("the bug occurred.\r\n\r\n1. \r\n2. \r\n3. \r\n\r\nExpected results:"));
}

// A CRLF pair counts as one line end and a lone CR or LF as one each. So "\r\n\n" is a pair and a
// single and gives two line ends, not three, and text that already has CRLF is unchanged.
TEST(BugReportTextTest, EveryLineEndBecomesCrlf)
{
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"a\nb", "a\r\nb"}, {"a\r\nb", "a\r\nb"}, {"a\rb", "a\r\nb"}, {"\n\n", "\r\n\r\n"}, {"\r\n\n", "\r\n\r\n"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Out, KToCrlf(c.In)) << c.In;
}

// Slash, backslash and tab each become one underscore, while spaces, dots and parentheses stay.
// The time is written with hyphens, 15-04-05, since a colon is not allowed in file names on every
// system.
TEST(BugReportFileNameTest, DescriptionAndLocalTimeMadeSafeForAFileName)
{
    const struct {
        const char* Description;
        const char* Stem;
    } cases[] = {
        {"Mirelight (1.00.0007) KILN Game Engine (1.05.0042)",
         "Mirelight (1.00.0007) KILN Game Engine (1.05.0042) 2024-01-02 15-04-05"},
        {"A/B (1\\2) C\tD (3)", "A_B (1_2) C_D (3) 2024-01-02 15-04-05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Stem, KReportFileStem(c.Description, When())) << c.Description;
    // A name of two dots would mean the parent folder, so it gets an underscore in front instead
    // of being used as it is.
    EXPECT_EQ("_..", KSafeFileName(".."));
    EXPECT_EQ("Mirelight (1.00.0007) KILN Game Engine (1.05.0042)", KDescribeBuild(Identity()));
}

} // namespace
