/*
 * Checks ParseXml and WriteXml against each other and against fixed texts. Parsing appends
 * top-level elements to a vector, with attributes, child elements and trimmed texts held in each
 * KXmlNode; writing turns such a vector back into indented text. The reader is lenient: broken
 * input gives a shorter or shallower tree, not an error. Entity references are not decoded on the
 * way in, which decides which values can be written and read back unchanged.
 */
#include "content/KXmlNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Passes no parent node, so these tests look only at the elements; TextIntoAGivenParent covers
// text outside of them.
std::vector<KXmlNode> Parse(const std::string& text)
{
    std::vector<KXmlNode> nodes;
    ParseXml(nodes, text.data(), text.size(), nullptr);
    return nodes;
}

using Attributes = std::vector<std::pair<std::string, std::string>>;

std::string Written(const std::vector<KXmlNode>& nodes)
{
    std::string out;
    WriteXml(nodes, out, 0);
    return out;
}

// Counts levels, a node without children being 1. It recurses once per level, so it relies on the
// parser's depth cap for deeply nested input.
int Depth(const KXmlNode& node)
{
    int deepest = 0;
    for (const KXmlNode& child : node.Children)
        deepest = std::max(deepest, Depth(child));
    return deepest + 1;
}

TEST(XmlReaderTest, EmptyElementKeepsBothQuoteStyles)
{
    const auto nodes = Parse("<file name=\"a b.npk\" checksum='0a1b2c3d'/>");
    ASSERT_EQ(1u, nodes.size());
    EXPECT_EQ("file", nodes[0].Name);
    EXPECT_EQ((Attributes{{"name", "a b.npk"}, {"checksum", "0a1b2c3d"}}), nodes[0].Attributes);
    EXPECT_TRUE(nodes[0].Children.empty());
    EXPECT_TRUE(nodes[0].Texts.empty());
    ASSERT_NE(nullptr, nodes[0].FindAttribute("checksum"));
    EXPECT_EQ(nullptr, nodes[0].FindAttribute("Checksum")) << "names compare exactly";
}

struct AttributeCase {
    const char* Text;
    Attributes Expected;
};

TEST(XmlReaderTest, AttributeListEndsAtTheFirstIncompleteOne)
{
    // A name without "=" or an "=" without a name ends the list, so in the fourth row the good
    // x="2" after it is lost too. Values may go unquoted, stopping before "/" or ">", while a ">"
    // inside quotes belongs to the value. An empty quoted value is not kept.
    const AttributeCase cases[] = {
        {"<a x=1 y></a>", {{"x", "1"}}},
        {"<a x=1/>", {{"x", "1"}}},
        {"<a x = \"1\" y=''></a>", {{"x", "1"}}},
        {"<a =\"1\" x=\"2\"></a>", {}},
        {"<a x=\"1>2\" y=3></a>", {{"x", "1>2"}, {"y", "3"}}},
    };
    for (const AttributeCase& c : cases) {
        const auto nodes = Parse(c.Text);
        ASSERT_EQ(1u, nodes.size()) << c.Text;
        EXPECT_EQ(c.Expected, nodes[0].Attributes) << c.Text;
    }
}

TEST(XmlReaderTest, TextAroundAChildBecomesTwoTrimmedTextsWrittenAfterTheChild)
{
    const auto nodes = Parse("<p>\r\n  before <c/>\tafter  \n</p>");
    ASSERT_EQ(1u, nodes.size());
    EXPECT_EQ((std::vector<std::string>{"before", "after"}), nodes[0].Texts);
    ASSERT_EQ(1u, nodes[0].Children.size());
    // Texts and children are stored apart, so their order relative to each other is lost: the
    // child is written first, then both texts.
    EXPECT_EQ("<p>\r\n\t<c />\r\n\tbefore\r\n\tafter\r\n</p>\r\n", Written(nodes));
}

TEST(XmlReaderTest, NestedElementOfTheSameNameEndsAtTheSecondEndTag)
{
    // The first </a> closes the inner element; "outer" therefore belongs to the outer one, and
    // <b/> is its sibling.
    const auto nodes = Parse("<a><a>inner</a>outer</a><b/>");
    ASSERT_EQ(2u, nodes.size());
    ASSERT_EQ(1u, nodes[0].Children.size());
    EXPECT_EQ((std::vector<std::string>{"inner"}), nodes[0].Children[0].Texts);
    EXPECT_EQ((std::vector<std::string>{"outer"}), nodes[0].Texts);
    EXPECT_EQ("b", nodes[1].Name);
}

TEST(XmlReaderTest, DeclarationsAndCommentsAreSkippedAndReferencesStayAsWritten)
{
    const auto nodes = Parse("<?xml version=\"1.0\"?>\n<!-- list -->\n<r v=\"a&amp;b\">x &lt; y</r>");
    ASSERT_EQ(1u, nodes.size());
    EXPECT_EQ("a&amp;b", *nodes[0].FindAttribute("v"));
    EXPECT_EQ((std::vector<std::string>{"x &lt; y"}), nodes[0].Texts);
}

TEST(XmlReaderTest, MissingEndTagTakesTheRestOfTheInput)
{
    // Both open elements are closed by the end of the input, and the text stays with the
    // innermost.
    const auto nodes = Parse("<a><b>text");
    ASSERT_EQ(1u, nodes.size());
    ASSERT_EQ(1u, nodes[0].Children.size());
    EXPECT_EQ("b", nodes[0].Children[0].Name);
    EXPECT_EQ((std::vector<std::string>{"text"}), nodes[0].Children[0].Texts);
}

TEST(XmlReaderTest, StopsAtLengthAndAtAZeroByte)
{
    // The length is given because the literal holds a zero byte: 4 + 4 + 1 + 4 = 13 characters.
    // Without it the string would end before <c/>.
    const std::string text("<a/><b/>\0<c/>", 13);
    std::vector<KXmlNode> nodes;
    ParseXml(nodes, text.data(), text.size(), nullptr);
    EXPECT_EQ(2u, nodes.size()) << "nothing after the zero byte";
    nodes.clear();
    // Five characters are "<a/>" and the "<" of the next element, which alone makes no node.
    ParseXml(nodes, text.data(), 5, nullptr);
    ASSERT_EQ(1u, nodes.size()) << "nothing past the length";
    EXPECT_EQ("a", nodes[0].Name);
    // A quoted value cut by the length stops there instead of reading on.
    nodes.clear();
    const std::string cut = "<a x=\"12345\"/>";
    // Seven characters end just after the first digit, leaving <a x="1 with no closing quote.
    ParseXml(nodes, cut.data(), 7, nullptr);
    ASSERT_EQ(1u, nodes.size());
    EXPECT_EQ("1", *nodes[0].FindAttribute("x"));
}

TEST(XmlReaderTest, TextIntoAGivenParent)
{
    KXmlNode parent;
    std::vector<KXmlNode> nodes;
    const std::string text = "  loose text  <x/> more";
    ParseXml(nodes, text.data(), text.size(), &parent);
    // Loose text goes to the parent given, but the element <x/> still goes into nodes, not into
    // the parent's children.
    EXPECT_EQ((std::vector<std::string>{"loose text", "more"}), parent.Texts);
    EXPECT_EQ(1u, nodes.size());
}

TEST(XmlReaderTest, HostileNestingIsCappedNotRecursedWithoutEnd)
{
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "<a>";
    const auto nodes = Parse(text);
    ASSERT_EQ(1u, nodes.size());
    // Depth counts the top element as 1, so a cap of KXmlMaxDepth levels below it allows one more.
    EXPECT_LE(Depth(nodes[0]), KXmlMaxDepth + 1);
}

TEST(XmlWriterTest, TopLevelElementsAreSeparatedByABlankLineAndEmptyAttributesVanish)
{
    // The blank line stands only between top-level elements; the nested ones in the next test have
    // none.
    KXmlNode info{"patchinfo", {{"exe", "mirelight"}, {"remotepath", "flume/"}, {"empty", ""}}, {}, {}};
    KXmlNode file{"patchfile", {{"local", "Flume.npk"}, {"remote", "R2/Flume.npk"}}, {}, {}};
    EXPECT_EQ("<patchinfo exe=\"mirelight\" remotepath=\"flume/\" />\r\n"
              "\r\n"
              "<patchfile local=\"Flume.npk\" remote=\"R2/Flume.npk\" />\r\n",
              Written({info, file}));
}

TEST(XmlWriterTest, NestedElementsAreIndentedByTabsAndReadBackTheSame)
{
    KXmlNode leaf{"leaf", {{"k", "v"}}, {}, {"text"}};
    // The empty text is dropped on writing, so only "tail" shows up in the output.
    KXmlNode root{"root", {}, {leaf, KXmlNode{"empty", {}, {}, {}}}, {"", "tail"}};
    const std::string text = Written({root});
    EXPECT_EQ("<root>\r\n\t<leaf k=\"v\">\r\n\t\ttext\r\n\t</leaf>\r\n\t<empty />\r\n\ttail\r\n</root>\r\n", text);
    const auto again = Parse(text);
    ASSERT_EQ(1u, again.size());
    // Compares the written forms, not the nodes, because the dropped empty text makes the two
    // trees differ.
    EXPECT_EQ(text, Written(again));
}

// Quotes, angle brackets, ampersands and control characters, 0x7F among them, make a value not
// plain. An empty value counts as plain.
TEST(XmlWriterTest, PlainValuesAreThoseThatReadBackTheSame)
{
    const struct {
        const char* Value;
        bool Plain;
    } cases[] = {
        {"R2/Flume.npk", true}, {"Release 1.0 (final)", true}, {"", true},
        {"a\"b", false},        {"a'b", false},                {"<x>", false},
        {"a&b", false},         {"line\nbreak", false},        {"\x7F", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Plain, KXmlIsPlainValue(c.Value)) << c.Value;
}

} // namespace
