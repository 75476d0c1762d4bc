/*
 * Runs KStrings::FormatText over a table of formats and compares the returned text.
 */
#include "content/KStrings.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char* Format;
    const char* Argument;
    const char* Expected;
};

TEST(StringFormats, OnlyTheFirstPercentSIsSubstitutedAndTableTextNeverReachesPrintf)
{
    // An argument is inserted as it stands and not scanned again, so "%s%n" comes out whole. A
    // null argument counts as empty text, and a lone % at the end stays.
    const FormatCase cases[] = {
        {"Update %s is available", "1.2", "Update 1.2 is available"},
        {"%s and %s", "a", "a and %s"},
        {"100%% sure: %s", "yes", "100% sure: yes"},
        {"%n%x%d %s", "safe", "%n%x%d safe"},
        {"no placeholder", "x", "no placeholder"},
        {"trailing %", "x", "trailing %"},
        {"%s", "%s%n", "%s%n"},
        {"%s", nullptr, ""},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(c.Expected, KStrings::FormatText(c.Format, c.Argument)) << c.Format;
}

} // namespace
