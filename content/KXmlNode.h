#pragma once
// XML: the small, lenient subset the patch documents use. Elements, attributes
// and text; no namespaces, no entity or character references (an "&amp;"
// stays five characters), no CDATA, no validation. Malformed input yields the
// elements recognised before it; nothing is ever reported.
//
// The reader is bounded: it never reads past length or a zero byte, nests at
// most KXmlMaxDepth elements deep (deeper content is skipped), and an element
// whose end tag is missing takes the rest of the input as its content.
//
// The writer puts one element per line, indented by tabs, empty elements
// closed with " />", children before texts, CRLF line ends and a blank line
// between top-level elements. Values are written as they are: a caller that
// writes text from outside checks it first (see KXmlIsPlainValue).
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

constexpr int KXmlMaxDepth = 64;

struct KXmlNode {
    std::string Name;
    // In document order; both strings non-empty.
    std::vector<std::pair<std::string, std::string>> Attributes;
    std::vector<KXmlNode> Children;
    // The text runs directly inside the element, each trimmed.
    std::vector<std::string> Texts;

    // The first attribute of that name (compared exactly), or null.
    const std::string* FindAttribute(std::string_view name) const;
};

// Appends the elements found in text to nodes; parent is the element whose
// content this is (its texts receive the text runs), or null at top level.
// Reading stops at a zero byte or after length bytes.
void ParseXml(std::vector<KXmlNode>& nodes, const char* text, size_t length, KXmlNode* parent);

// Appends the nodes as text to out, indented by depth tabs (0 for a document).
void WriteXml(const std::vector<KXmlNode>& nodes, std::string& out, int depth);

// True when value can be written as an attribute value or text and read back
// the same: no quotes, angle brackets, ampersands or control characters.
bool KXmlIsPlainValue(std::string_view value);
