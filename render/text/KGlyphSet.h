#pragma once
// KGlyphSet: icons drawn inside text (controller buttons). A glyph tag in a
// string names a set and a glyph; the font hands the icon to the set, which
// draws its own queue when its group is drawn. Sets are found by name in a
// process-wide registry that does not own them.
#include "render/text/KTextBatch.h"

#include <map>
#include <vector>

struct KGlyphEntry {
    float U = 0.0f, V = 0.0f;     // top-left corner on the icon texture
    float W = 0.0f, H = 0.0f;     // size on the texture
    float WidthFactor = 1.0f;     // icon size in line heights
    float HeightFactor = 1.0f;
};

class KGlyphSet : public KTextBatch {
public:
    static constexpr int32_t MaxVertices = 256;

    // iconName/iconFile: the icon texture; modName/modFile: the modulation texture.
    KGlyphSet(const char* iconName, const char* iconFile, const char* modName, const char* modFile);
    ~KGlyphSet() override;
    // The engine's controller set: "XBOX_BUTTONS_GLYPHS" icons and its 24 glyphs.
    static std::unique_ptr<KGlyphSet> CreateXbox();

    // A name already present keeps its old entry.
    void AddGlyph(KNameId name, const KGlyphEntry& entry);
    const KGlyphEntry* FindGlyph(KNameId name) const;
    // Queues the icon at (x, y') and advances x by its width; an unknown glyph
    // queues nothing and leaves x alone.
    void QueueGlyph(KNameId glyph, float lineHeight, float& x, float y, float scaleX, float scaleY,
                    uint32_t topColor, uint32_t bottomColor, float wrapWidth, float maxHeight);
    size_t GetQueuedCount() const { return Queue.size(); }

    void Draw(KRenderer& renderer, KRenderInstance* instance) override;

    // The registry: a taken name keeps its set.
    static void Register(KNameId name, KGlyphSet* set);
    static void Unregister(KGlyphSet* set);
    static KGlyphSet* Find(KNameId name);

private:
    struct QueuedGlyph {
        KGlyphEntry Entry;
        float X, Y, ScaleX, ScaleY, WrapWidth, MaxHeight;
        uint32_t TopColor, BottomColor;
        float LineHeight;
    };
    std::map<KNameId, KGlyphEntry> Glyphs;
    std::vector<QueuedGlyph> Queue;
    // Kept between draws so drawing the icons of a frame allocates nothing.
    std::vector<KTextVertex> Vertices;
};
