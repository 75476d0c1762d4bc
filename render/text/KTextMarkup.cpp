/*
 * Rewrites text markup into the bytes that the layout code reads. ExpandGlyphTags replaces tagged
 * names with binary escapes, and ExpandLineBreaks handles the written form of a line feed.
 */
#include "render/text/KTextMarkup.h"

#include "content/KNameTable.h"

#include <cstring>

namespace {

void AppendName(std::string& out, KNameId id)
{
    char bytes[4];
    memcpy(bytes, &id.Value, sizeof(bytes));
    out.append(bytes, sizeof(bytes));
}

void AppendEscape(std::string& out, const std::string& tag)
{
    size_t colon = tag.find(':');
    // Without a colon the whole tag names the set and the glyph is the null name; otherwise the
    // first colon splits them.
    KNameId set = colon == std::string::npos ? KName(tag) : KName(tag.substr(0, colon));
    KNameId glyph = colon == std::string::npos ? KNullName() : KName(tag.substr(colon + 1));
    out += char(KGlyphEscape);
    AppendName(out, set);
    AppendName(out, glyph);
}

} // namespace

std::string ExpandGlyphTags(const std::string& text)
{
    static const std::string tag = "<img>";
    std::string out;
    size_t start = 0;
    bool inside = false;
    for (;;) {
        size_t next = text.find(tag, start);
        std::string segment = text.substr(start, next == std::string::npos ? std::string::npos : next - start);
        // Segments alternate between plain text and tag, starting with plain. An opening tag that
        // is not closed takes the rest of the text as its name.
        if (inside)
            AppendEscape(out, segment);
        else
            out += segment;
        if (next == std::string::npos)
            return out;
        start = next + tag.size();
        inside = !inside;
    }
}

std::string ExpandLineBreaks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has no partner and is copied as it is.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
