// The font metrics reader and the text layout over arbitrary bytes: a font's
// ".uv" file and the texts it draws both come from replaceable content.
#include "fuzz/KFuzzTarget.h"

#include "render/formats/KFontMetrics.h"
#include "render/text/KTextLayout.h"

KILN_FUZZ_TARGET(FontMetrics)
{
    KFontMetrics metrics;
    std::string error;
    metrics.Parse(data, size, error);
    KTextItem item;
    item.Text = reinterpret_cast<const char*>(data);
    item.Length = int32_t(size > 4096 ? 4096 : size);
    MeasureText(metrics, item.Text, size_t(item.Length), 1.0f, 1.0f);
    KTextWalker walker(metrics, &item, 1, [](KNameId, KNameId, float lineHeight, float& x, float, const KTextItem&) {
        x += lineHeight;
    });
    std::vector<KTextVertex> vertices;
    while (walker.NextBatch(vertices, 2048))
        vertices.clear();
    return 0;
}
