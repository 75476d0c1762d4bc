/*
 * Checks the arithmetic that turns text into sizes and quads, and the two parsers that feed it.
 * Markup is expanded first, turning image tags into binary escapes and a written backslash-n into
 * a line feed; the measuring function and the walker then read the result with a set of font
 * metrics. The walker keeps its place between NextBatch calls, whose result tells whether more
 * text remains, and it hands glyph escapes to a callback that moves the pen. Most layout cases
 * share a tiny two-letter font, so that expected numbers can be worked out by hand.
 */
#include "render/formats/KFontMetrics.h"
#include "render/text/KTextLayout.h"
#include "render/text/KTextMarkup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Line height 10; 'A' is 6 wide with one pixel before and after, 'B' 4 wide.
KFontMetrics TestFont()
{
    KFontMetrics metrics;
    metrics.SetLineHeight(10);
    // The record holds the left, top, right and bottom texture coordinates, then the width and the
    // two advances. 'A' therefore moves the pen 1 + 6 + 1 = 8, and 'B' just 4.
    metrics.SetGlyph('A', KGlyphRecord{0.0f, 0.0f, 0.5f, 0.25f, 6.0f, 1.0f, 1.0f});
    metrics.SetGlyph('B', KGlyphRecord{0.5f, 0.0f, 1.0f, 0.25f, 4.0f, 0.0f, 0.0f});
    return metrics;
}

// Builds escapes with the real expander, so the layout tests follow its byte format instead of
// repeating it.
std::string Escape(const char* set, const char* glyph) { return ExpandGlyphTags(std::string("<img>") + set + ":" + glyph + "<img>"); }

// Text is a std::string because an escape may contain zero bytes, which would cut a C string
// short.
struct MeasureCase {
    std::string Text;
    float Scale;
    float Width;
    float Height;
};

TEST(TextLayout, MeasuresAsTheQuadsWouldAdvance)
{
    KFontMetrics font = TestFont();
    // Width is that of the widest line and height is lines times line height, both scaled. "AB" at
    // 2 gives (8 + 4) * 2 = 24 by 20; "AB" over "A" gives max(12, 8) = 12. Characters without a
    // record add nothing, and an icon adds one line height, 8 + 10 = 18.
    const MeasureCase cases[] = {
        {"", 1.0f, 0.0f, 10.0f},
        {"\n", 1.0f, 0.0f, 20.0f},
        {"A", 1.0f, 8.0f, 10.0f},
        {"AB", 2.0f, 24.0f, 20.0f},
        {"AB\nA", 1.0f, 12.0f, 20.0f},
        {"A\x01\x81" "B", 1.0f, 12.0f, 10.0f},
        {"A" + Escape("xbox", "a"), 1.0f, 18.0f, 10.0f},
        {std::string("A\x7F" "BB", 4), 1.0f, 16.0f, 10.0f}, // too short to be an escape: 127 draws nothing here
    };
    for (const MeasureCase& c : cases) {
        KTextSize size = MeasureText(font, c.Text.data(), c.Text.size(), c.Scale, c.Scale);
        EXPECT_FLOAT_EQ(c.Width, size.Width) << c.Text;
        EXPECT_FLOAT_EQ(c.Height, size.Height) << c.Text;
    }
}

TEST(TextLayout, ACharacterQuadSitsOnItsCellWithTheHalfPixelShift)
{
    KFontMetrics font = TestFont();
    KTextItem item;
    item.Text = "A";
    item.Length = 1;
    item.X = 8.0f;
    item.Y = 8.0f;
    item.TopColor = 0xFFFF0000;
    item.BottomColor = 0xFFFF0000;
    KTextWalker walker(font, &item, 1, nullptr);
    std::vector<KTextVertex> vertices;
    EXPECT_FALSE(walker.NextBatch(vertices, 2048));
    // The corners run top left, top right, bottom left, bottom right. Y is negated on the way to
    // the vertices, so a lower line has a smaller value.
    ASSERT_EQ(4u, vertices.size());
    EXPECT_FLOAT_EQ(8.5f, vertices[0].X);   // 8 + pre-advance 1 - 0.5
    EXPECT_FLOAT_EQ(14.5f, vertices[1].X);  // + width 6
    EXPECT_FLOAT_EQ(-7.5f, vertices[0].Y);  // y' = -8, + 0.5
    EXPECT_FLOAT_EQ(-17.5f, vertices[2].Y); // one line lower
    EXPECT_FLOAT_EQ(0.5f, vertices[1].U);
    EXPECT_FLOAT_EQ(0.25f, vertices[3].V);
    EXPECT_FLOAT_EQ(0.2f, vertices[0].ModU); // (10 - 6) / 20
    EXPECT_FLOAT_EQ(0.8f, vertices[3].ModU);
    EXPECT_EQ(0xFFFF0000u, vertices[3].Color);
}

TEST(TextLayout, LongTextIsCutIntoBatchesWithoutASeam)
{
    KFontMetrics font = TestFont();
    std::string text(600, 'B');
    KTextItem item;
    item.Text = text.c_str();
    item.Length = int32_t(text.size());
    KTextWalker walker(font, &item, 1, nullptr);
    std::vector<KTextVertex> first, second;
    // 600 characters need 2400 vertices. The first batch stops at 2048, which is 512 whole quads,
    // and the other 88 characters give 352.
    EXPECT_TRUE(walker.NextBatch(first, 2048));
    EXPECT_EQ(2048u, first.size()); // 512 characters
    EXPECT_FALSE(walker.NextBatch(second, 2048));
    EXPECT_EQ(88u * 4u, second.size());
    // The third vertex from the end is the top right corner of the last quad. 'B' has no advance
    // on either side, so the next quad must begin at that same x.
    EXPECT_FLOAT_EQ(first[first.size() - 3].X + 0.0f, second[0].X); // the next cell starts where the last ended
}

TEST(TextLayout, GlyphEscapesGoToTheSinkAndShortOnesAreIgnored)
{
    KFontMetrics font = TestFont();
    std::string text = "A" + Escape("xbox", "start") + "B";
    KTextItem item;
    item.Text = text.c_str();
    item.Length = int32_t(text.size());
    std::vector<std::pair<KNameId, KNameId>> seen;
    KTextWalker walker(font, &item, 1, [&](KNameId set, KNameId glyph, float lineHeight, float& x, float, const KTextItem&) {
        seen.push_back({set, glyph});
        // The pen position comes by reference, so the callback decides how much room the icon
        // takes.
        x += lineHeight;
    });
    std::vector<KTextVertex> vertices;
    walker.NextBatch(vertices, 2048);
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(KName("xbox"), seen[0].first);
    EXPECT_EQ(KName("start"), seen[0].second);
    // Two letters make eight vertices: the icon adds none to the font's own batch.
    ASSERT_EQ(8u, vertices.size());
    EXPECT_FLOAT_EQ(8.0f + 10.0f - 0.5f, vertices[4].X); // 'B' after the icon's advance

    // Only two bytes follow the marker where eight are needed, so the callback must not run.
    std::string shortEscape = "A\x7F\x01\x02";
    item.Text = shortEscape.c_str();
    item.Length = int32_t(shortEscape.size());
    seen.clear();
    KTextWalker shortWalker(font, &item, 1, [&](KNameId, KNameId, float, float&, float, const KTextItem&) {
        seen.push_back({});
    });
    vertices.clear();
    shortWalker.NextBatch(vertices, 2048);
    EXPECT_TRUE(seen.empty());
}

TEST(TextMarkup, GlyphTagsBecomeNineByteEscapes)
{
    std::string expanded = ExpandGlyphTags("Press <img>xbox:a<img> to start");
    ASSERT_EQ(std::string("Press ").size() + 9 + std::string(" to start").size(), expanded.size());
    EXPECT_EQ(char(127), expanded[6]);
    KNameId set, glyph;
    // The marker sits at 6, after "Press ", the set name fills 7 to 10 and the glyph name 11 to
    // 14, so plain text resumes at 15. The names are copied with memcpy because these offsets are
    // not aligned.
    memcpy(&set.Value, expanded.data() + 7, 4);
    memcpy(&glyph.Value, expanded.data() + 11, 4);
    EXPECT_EQ(KName("xbox"), set);
    EXPECT_EQ(KName("a"), glyph);
    EXPECT_EQ(" to start", expanded.substr(15));

    std::string noColon = ExpandGlyphTags("<img>xbox<img>");
    // Here the marker is at 0 and the set at 1 to 4, which puts the glyph at 5.
    memcpy(&glyph.Value, noColon.data() + 5, 4);
    EXPECT_EQ(KNullName(), glyph);
    EXPECT_EQ("plain", ExpandGlyphTags("plain"));
}

TEST(TextMarkup, BackslashNBecomesALineFeed)
{
    EXPECT_EQ("one\ntwo\n", ExpandLineBreaks("one\\ntwo\\n"));
    // A backslash at the end, or before another letter, is kept as it is.
    EXPECT_EQ("a\\", ExpandLineBreaks("a\\"));
    EXPECT_EQ("\\x", ExpandLineBreaks("\\x"));
}

TEST(FontMetrics, TheRecordCountIsBoundedByTheFile)
{
    // A 60-byte header and two 29-byte records, while the count claims 1000. Parsing still
    // succeeds with the records that fit, and reports the mismatch in the error text.
    std::vector<uint8_t> bytes(60 + 29 * 2, 0);
    int32_t count = 1000, height = 12;
    memcpy(bytes.data(), &count, 4);
    memcpy(bytes.data() + 4, &height, 4);
    bytes[60] = 'A';
    uint32_t width = 7;
    memcpy(bytes.data() + 61, &width, 4);
    // Set in the first record alone. Reading 0 below proves that the second record replaces the
    // first completely instead of merging with it.
    int32_t post = -2;
    memcpy(bytes.data() + 60 + 25, &post, 4);
    bytes[60 + 29] = 'A'; // a later record for the same code replaces the first
    memcpy(bytes.data() + 60 + 29 + 1, &width, 4);
    KFontMetrics metrics;
    std::string error;
    EXPECT_TRUE(metrics.Parse(bytes.data(), bytes.size(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(12, metrics.GetLineHeight());
    EXPECT_FLOAT_EQ(7.0f, metrics.Glyph('A').Width);
    EXPECT_FLOAT_EQ(0.0f, metrics.Glyph('A').PostAdvance);
    // One byte less than the header is a failure, and it also clears the line height parsed
    // before.
    EXPECT_FALSE(metrics.Parse(bytes.data(), 59, error));
    EXPECT_EQ(0, metrics.GetLineHeight());
}

} // namespace
