/*
 * Checks how INI text is split into sections, keys and values, and how KIniFile stores that text
 * and writes it out again. The reader tests run a string through IniEntries, which turns each
 * callback into one joined string, so a whole parse is compared as a plain vector. The KIniFile
 * tests fill a document with Parse or Set and look the values up by interned name, the empty name
 * standing for the global section.
 */
#include "config/KIniFile.h"
#include "config/KIniParser.h"
#include "tests/config/KIniTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Text is a std::string because two cases carry a NUL inside it; they pass an explicit length,
// which a plain literal would lose.
struct IniCase {
    const char* Name;
    std::string Text;
    std::vector<std::string> Entries;
};

TEST(IniReader, ClassifiesLinesAsTheFormatSays)
{
    // A header line is also tried as an entry: "[a=b]" first opens section "a=b", then splits at
    // its '=' into key "[a" and value "b]". A header such as "[S]" has no separator and so yields
    // nothing itself.
    const IniCase cases[] = {
        {"equals with spaces", "SessionID = 7", {"<global>|SessionID|7"}},
        {"colon", "Tate: 1\r\n", {"<global>|Tate|1"}},
        {"first separator wins", "a=b:c", {"<global>|a|b:c"}},
        {"indented comment", "   ; text: here", {}},
        {"header without bracket", "[Video\nTate: 2", {"Video|Tate|2"}},
        {"header name not trimmed", "[ Video ]\nx=1", {" Video |x|1"}},
        {"header is also an entry", "[a=b]", {"a=b|[a|b]"}},
        {"no separator is ignored", "just words\n\n\n", {}},
        {"trims control characters", "\t key \v:\f value \t", {"<global>|key|value"}},
        {"empty key and value", ":", {"<global>||"}},
        {"mixed line ends", "a=1\r\r\nb=2\n\rc=3", {"<global>|a|1", "<global>|b|2", "<global>|c|3"}},
        {"NUL ends the text", std::string("a=1\n\0b=2", 9), {"<global>|a|1"}},
        {"NUL inside a line ends it", std::string("a=1\0b=2", 7), {"<global>|a|1"}},
        {"no final line end", "[S]\nk=v", {"S|k|v"}},
        {"byte order mark hides no key", "\xEF\xBB\xBFUploadStats: false\r\n", {"<global>|UploadStats|false"}},
        {"byte order mark before a header", "\xEF\xBB\xBF[Video]\nTate: 1", {"Video|Tate|1"}},
        {"only the leading mark is skipped", "a=\xEF\xBB\xBF", {"<global>|a|\xEF\xBB\xBF"}},
        {"a lone mark is empty", "\xEF\xBB\xBF", {}},
        {"half a mark is text", "\xEF\xBBk=v", {"<global>|\xEF\xBBk|v"}},
    };
    for (const IniCase& c : cases)
        EXPECT_EQ(c.Entries, IniEntries(c.Text)) << c.Name;
}

TEST(IniReader, CutsOverlongTextAtTheLimitsAndSkipsTheRestOfTheLine)
{
    // The line is 100 + 1 + 400 characters long. Cut at 319, it keeps the whole key, the '=' and
    // 218 of the v's; only then is the key cut to 63.
    std::string key(100, 'k');
    std::string value(400, 'v');
    std::vector<std::string> entries = IniEntries(key + "=" + value + "\nnext=1");
    ASSERT_EQ(2u, entries.size());
    // The line is cut at 319 characters before it is split.
    EXPECT_EQ("<global>|" + std::string(63, 'k') + "|" + std::string(218, 'v'), entries[0]);
    EXPECT_EQ("<global>|next|1", entries[1]);

    // Here 317 v's survive the line cut, so it is the value's own limit of 255 that shows.
    std::vector<std::string> values = IniEntries("k=" + value);
    ASSERT_EQ(1u, values.size());
    EXPECT_EQ("<global>|k|" + std::string(255, 'v'), values[0]);

    std::vector<std::string> sections = IniEntries("[" + std::string(80, 's') + "]\nk=1");
    ASSERT_EQ(1u, sections.size());
    EXPECT_EQ(std::string(63, 's') + "|k|1", sections[0]);
}

TEST(IniReader, ASeparatorPastTheLineLimitIsNotSeen)
{
    // The '=' comes after 330 characters, past the cut at 319, so what remains has no separator
    // and is ignored.
    EXPECT_TRUE(IniEntries(std::string(330, 'x') + "=1").empty());
}

TEST(IniFile, LaterValuesReplaceEarlierOnesAndTheGlobalSectionIsTheEmptyName)
{
    KIniFile document;
    const std::string text = "top=1\n[Version]\nEngineVersion=12\n[version]\nENGINEVERSION=34\n";
    document.Parse(text.data(), text.size());
    EXPECT_EQ("34", document.GetOr(KName("Version"), KName("EngineVersion")));
    EXPECT_EQ("1", document.GetOr(KEmptyName(), KName("top")));
    std::string missing;
    EXPECT_FALSE(document.Get(KName("Version"), KName("GameVersion"), missing));
    // The key "top" exists in the global section, but a lookup in an unknown section does not fall
    // back to it.
    EXPECT_FALSE(document.Get(KName("Nothing"), KName("top"), missing));
}

TEST(IniFile, WrittenTextReadsBackIntoTheSameSections)
{
    KIniFile document;
    // Intern the section before the global one so its handle sorts first.
    document.Set(KName("Aaa_first_section"), KName("k"), "v");
    document.Set(KEmptyName(), KName("global_key"), "g");
    std::string text = document.ToText();
    // Global entries have no header, so they must open the text; after a header they would be read
    // back into that section.
    EXPECT_EQ(0u, text.find("global_key: g\r\n")) << text;
    KIniFile again;
    again.Parse(text.data(), text.size());
    EXPECT_EQ("g", again.GetOr(KEmptyName(), KName("global_key")));
    EXPECT_EQ("v", again.GetOr(KName("Aaa_first_section"), KName("k")));
    EXPECT_EQ("", again.GetOr(KName("Aaa_first_section"), KName("global_key")));
}

} // namespace
