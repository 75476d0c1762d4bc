/*
 * Turns XML text into a tree of nodes and back. ParseXml cuts the input at its first zero byte and
 * hands the range to ParseRange, which sends each '<' to ReadElement and other text to ReadText.
 * ReadElement reads a start tag, has FindEndTag mark where the content ends, and calls ParseRange
 * again on that inner range. WriteXml and WriteNode call each other in the same way to write the
 * tree.
 */
#include "content/KXmlNode.h"

#include <cstring>

namespace {

// The reader works on [p, end): end is the input's length or its first zero
// byte, whichever comes first, so no step ever looks past it.
struct KXmlCursor {
    const char* P;
    const char* End;

    bool AtEnd() const { return P >= End; }
    // The range holds no zero byte, so '\0' can only mean the end.
    char Peek() const { return AtEnd() ? '\0' : *P; }
};

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void SkipSpace(KXmlCursor& c)
{
    while (!c.AtEnd() && IsSpace(*c.P))
        ++c.P;
}

// Moves to the next occurrence of ch (or the end); true when found.
bool SeekTo(KXmlCursor& c, char ch)
{
    const void* found = c.AtEnd() ? nullptr : memchr(c.P, ch, size_t(c.End - c.P));
    c.P = found ? static_cast<const char*>(found) : c.End;
    return found != nullptr;
}

// Moves past the next '>' (or to the end).
void SkipPastTagEnd(KXmlCursor& c)
{
    if (SeekTo(c, '>'))
        ++c.P;
}

// Can return an empty string without moving; the callers test for that.
std::string ReadUntil(KXmlCursor& c, const char* stops)
{
    const char* start = c.P;
    while (!c.AtEnd() && !IsSpace(*c.P) && !strchr(stops, *c.P))
        ++c.P;
    return std::string(start, c.P);
}

std::string ReadValue(KXmlCursor& c)
{
    const char quote = c.Peek();
    // Without quotes a value ends at white space, '/' or '>', so a=b/c yields "b".
    if (quote != '"' && quote != '\'')
        return ReadUntil(c, "/>");
    ++c.P;
    const char* start = c.P;
    SeekTo(c, quote);
    std::string value(start, c.P);
    if (!c.AtEnd())
        ++c.P;
    return value;
}

void ReadAttributes(KXmlCursor& c, KXmlNode& node)
{
    for (;;) {
        SkipSpace(c);
        std::string name = ReadUntil(c, "/=>");
        SkipSpace(c);
        // The usual way out: after the last attribute the name is empty and the cursor stands on
        // the '/' or '>' that ReadElement looks at next.
        if (c.Peek() != '=')
            return;
        ++c.P;
        SkipSpace(c);
        std::string value = ReadValue(c);
        if (name.empty() || value.empty())
            return;
        node.Attributes.emplace_back(std::move(name), std::move(value));
    }
}

// From just after the start tag's '>': finds the end tag of that name, counting
// nested start tags. Leaves the cursor past the end tag and returns where the
// content ends; a missing end tag makes the rest of the input the content.
const char* FindEndTag(KXmlCursor& c, const std::string& name)
{
    int depth = 1;
    while (SeekTo(c, '<')) {
        const char* tagStart = c.P;
        ++c.P;
        SkipSpace(c);
        if (c.Peek() == '/') {
            ++c.P;
            // Each end tag lowers the depth whatever its name; the content ends where the depth is
            // 0 and the name matches. For "<a><b/><a></a></a>", entered after the first tag, the
            // depth stays 1 over "<b/>", then goes 2, 1, 0.
            --depth;
            if (ReadUntil(c, "/>") == name && depth == 0) {
                SkipPastTagEnd(c);
                return tagStart;
            }
        } else if (SeekTo(c, '>')) {
            if (c.P[-1] != '/')
                ++depth;
            ++c.P;
        }
    }
    return c.End;
}

void ParseRange(std::vector<KXmlNode>& nodes, const char* begin, const char* end, KXmlNode* parent, int depth);

void ReadElement(KXmlCursor& c, std::vector<KXmlNode>& nodes, int depth)
{
    SkipSpace(c);
    if (c.Peek() == '?' || c.Peek() == '!') {
        SkipPastTagEnd(c);
        return;
    }
    std::string name = ReadUntil(c, "/>");
    SkipSpace(c);
    if (name.empty())
        return;
    nodes.emplace_back();
    // The reference stays valid during the recursion, which adds to node.Children and not to
    // nodes.
    KXmlNode& node = nodes.back();
    node.Name = std::move(name);
    ReadAttributes(c, node);
    const char closing = c.Peek();
    SkipPastTagEnd(c);
    if (closing == '/')
        return;
    const char* contentBegin = c.P;
    // Moves the cursor past the whole element, whether or not its content is then parsed.
    // Top-level elements have depth 0, so an element at depth 64 is still added, but without
    // children or texts.
    const char* contentEnd = FindEndTag(c, node.Name);
    // Past the cap the content is skipped whole: hostile nesting costs no stack.
    if (depth < KXmlMaxDepth)
        ParseRange(node.Children, contentBegin, contentEnd, &node, depth + 1);
}

void ReadText(KXmlCursor& c, KXmlNode* parent)
{
    const char* start = c.P;
    SeekTo(c, '<');
    const char* stop = c.P;
    while (stop > start && IsSpace(stop[-1]))
        --stop;
    if (parent && stop > start)
        parent->Texts.emplace_back(start, stop);
}

void ParseRange(std::vector<KXmlNode>& nodes, const char* begin, const char* end, KXmlNode* parent, int depth)
{
    KXmlCursor c{begin, end};
    while (!c.AtEnd()) {
        // Each pass moves the cursor at least one character, so the loop ends: one branch consumes
        // the '<', the other starts on a different character.
        if (*c.P == '<') {
            ++c.P;
            ReadElement(c, nodes, depth);
        } else {
            SkipSpace(c);
            ReadText(c, parent);
        }
    }
}

// A negative depth must become 0 before the cast, which would turn it into a huge count.
void AppendTabs(std::string& out, int depth) { out.append(size_t(depth > 0 ? depth : 0), '\t'); }

void WriteNode(const KXmlNode& node, std::string& out, int depth)
{
    AppendTabs(out, depth);
    out += '<';
    out += node.Name;
    for (const auto& [name, value] : node.Attributes) {
        if (name.empty() || value.empty())
            continue;
        out += ' ';
        out += name;
        out += "=\"";
        out += value;
        out += '"';
    }
    if (node.Children.empty() && node.Texts.empty()) {
        out += " />\r\n";
        return;
    }
    out += ">\r\n";
    WriteXml(node.Children, out, depth + 1);
    for (const std::string& text : node.Texts) {
        if (text.empty())
            continue;
        // ReadText trims these tabs and the line end away again when the text is read back.
        AppendTabs(out, depth + 1);
        out += text;
        out += "\r\n";
    }
    AppendTabs(out, depth);
    out += "</";
    out += node.Name;
    out += ">\r\n";
}

} // namespace

const std::string* KXmlNode::FindAttribute(std::string_view name) const
{
    // The returned pointer leads into Attributes and goes stale when that vector changes.
    for (const auto& attribute : Attributes)
        if (attribute.first == name)
            return &attribute.second;
    return nullptr;
}

void ParseXml(std::vector<KXmlNode>& nodes, const char* text, size_t length, KXmlNode* parent)
{
    if (!text)
        return;
    const void* zero = memchr(text, '\0', length);
    const char* end = zero ? static_cast<const char*>(zero) : text + length;
    ParseRange(nodes, text, end, parent, 0);
}

void WriteXml(const std::vector<KXmlNode>& nodes, std::string& out, int depth)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        // Children are written at depth 1 or more, so they get no blank lines.
        if (depth == 0 && i > 0)
            out += "\r\n";
        WriteNode(nodes[i], out, depth);
    }
}

bool KXmlIsPlainValue(std::string_view value)
{
    for (const char ch : value) {
        // Compared as unsigned, bytes from 0x80 up pass; as negative values they would count as
        // control characters. Tabs and line breaks are refused.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == 0x7F || strchr("\"'<>&", ch))
            return false;
    }
    return true;
}
