// The XML reader over arbitrary bytes (the patch list arrives from the
// network), and the writer over what it read: nothing it writes may nest
// deeper than the reader allows.
#include "fuzz/KFuzzTarget.h"

#include "content/KXmlNode.h"

#include <string>
#include <vector>

namespace {

int Depth(const KXmlNode& node)
{
    int deepest = 0;
    for (const KXmlNode& child : node.Children) {
        const int depth = Depth(child);
        deepest = depth > deepest ? depth : deepest;
    }
    return deepest + 1;
}

void CheckNodes(const std::vector<KXmlNode>& nodes)
{
    for (const KXmlNode& node : nodes) {
        if (node.Name.empty() || Depth(node) > KXmlMaxDepth + 1)
            __builtin_trap();
        for (const auto& attribute : node.Attributes)
            if (attribute.first.empty() || attribute.second.empty())
                __builtin_trap();
    }
}

} // namespace

KILN_FUZZ_TARGET(Xml)
{
    std::vector<KXmlNode> nodes;
    ParseXml(nodes, reinterpret_cast<const char*>(data), size, nullptr);
    CheckNodes(nodes);
    std::string text;
    WriteXml(nodes, text, 0);
    std::vector<KXmlNode> again;
    ParseXml(again, text.data(), text.size(), nullptr);
    CheckNodes(again);
    return 0;
}
