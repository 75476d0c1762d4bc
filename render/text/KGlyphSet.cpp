/*
 * Draws icons that stand inside text. A set is found by name through a shared registry; text being
 * laid out calls QueueGlyph, which stores a copy of the icon's entry with its position and
 * advances the caller's x. Draw later turns the queue into quads and empties it. The registry
 * holds plain pointers and owns nothing, so the destructor removes the set from it.
 */
#include "render/text/KGlyphSet.h"

#include "render/KRenderer.h"

namespace {

std::map<KNameId, KGlyphSet*>& Registry()
{
    // Built on the first call, so a set can register before other static objects of the program
    // are constructed.
    static std::map<KNameId, KGlyphSet*> sets;
    return sets;
}

} // namespace

KGlyphSet::KGlyphSet(const char* iconName, const char* iconFile, const char* modName, const char* modFile)
    : KTextBatch(iconName, iconFile, modName, modFile, MaxVertices)
{
    Queue.reserve(MaxVertices / 4);
}

KGlyphSet::~KGlyphSet() { Unregister(this); }

std::unique_ptr<KGlyphSet> KGlyphSet::CreateXbox()
{
    auto set = std::make_unique<KGlyphSet>("XBOX_BUTTONS_GLYPHS", "xbox_dxt5.dds", "__Default_Mod", "mod_white.dds");
    static const char* const rows[6][4] = {
        {"a", "b", "x", "y"},         {"dp_up", "dp_down", "dp_left", "dp_right"}, {"lsy+", "lsy-", "lsx-", "lsx+"},
        {"rsy+", "rsy-", "rsx-", "rsx+"}, {"lsb", "rsb", "back", "start"},         {"lb", "rb", "lt", "rt"},
    };
    // The sheet has cells a quarter wide and an eighth high. "start" in row 4, column 3 gets U
    // 0.75 and V 0.5.
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 4; ++column)
            set->AddGlyph(KName(rows[row][column]),
                          KGlyphEntry{0.25f * float(column), 0.125f * float(row), 0.25f, 0.125f, 1.0f, 1.0f});
    return set;
}

// The first entry for a name stays; adding the name again changes nothing.
void KGlyphSet::AddGlyph(KNameId name, const KGlyphEntry& entry) { Glyphs.emplace(name, entry); }

const KGlyphEntry* KGlyphSet::FindGlyph(KNameId name) const
{
    auto found = Glyphs.find(name);
    return found == Glyphs.end() ? nullptr : &found->second;
}

void KGlyphSet::QueueGlyph(KNameId glyph, float lineHeight, float& x, float y, float scaleX, float scaleY,
                           uint32_t topColor, uint32_t bottomColor, float wrapWidth, float maxHeight)
{
    // An unknown glyph takes no room: x stays where it was.
    const KGlyphEntry* entry = FindGlyph(glyph);
    if (!entry)
        return;
    Queue.push_back(QueuedGlyph{*entry, x, y, scaleX, scaleY, wrapWidth, maxHeight, topColor, bottomColor,
                                lineHeight});
    // A width factor of 1 at line height 32 and scale 0.5 advances x by 16, the same width Draw
    // gives the quad.
    x += entry->WidthFactor * lineHeight * scaleX;
}

void KGlyphSet::Draw(KRenderer& renderer, KRenderInstance*)
{
    std::vector<KTextVertex>& vertices = Vertices;
    vertices.clear();
    for (const QueuedGlyph& g : Queue) {
        if (vertices.size() + 4 > size_t(MaxVertices))
            break; // more than 64 icons in a frame: the rest are dropped
        const KGlyphEntry& e = g.Entry;
        const float x0 = g.X - 0.5f;
        const float x1 = g.X + e.WidthFactor * g.ScaleX * g.LineHeight - 0.5f;
        const float y0 = g.Y + 0.5f;
        // y points up, so the bottom edge is found by subtracting the height.
        const float y1 = g.Y - e.HeightFactor * g.ScaleY * g.LineHeight + 0.5f;
        // Centres the second pair of coordinates for icons smaller than a full cell: a width
        // factor of 0.5 gives r = 0.25, so they run from 0.25 to 0.75. A factor of 1 uses the full
        // range.
        const float r = (1.0f - e.WidthFactor) / 2.0f;
        const float s = (1.0f - e.HeightFactor) / 2.0f;
        vertices.push_back({x0, y0, 0.0f, e.U, e.V, r, s, g.TopColor});
        vertices.push_back({x1, y0, 0.0f, e.U + e.W, e.V, 1.0f - r, s, g.TopColor});
        vertices.push_back({x0, y1, 0.0f, e.U, e.V + e.H, r, 1.0f - s, g.BottomColor});
        vertices.push_back({x1, y1, 0.0f, e.U + e.W, e.V + e.H, 1.0f - r, 1.0f - s, g.BottomColor});
    }
    // Clears the dropped icons too, so they do not turn up in the next frame.
    Queue.clear();
    DrawQuads(renderer, vertices);
}

// A name already taken keeps its first set.
void KGlyphSet::Register(KNameId name, KGlyphSet* set) { Registry().emplace(name, set); }

void KGlyphSet::Unregister(KGlyphSet* set)
{
    auto& sets = Registry();
    // A set may be registered under several names, so the whole map is searched. erase returns the
    // next valid iterator, which is why the loop header does not advance it.
    for (auto it = sets.begin(); it != sets.end();)
        it = it->second == set ? sets.erase(it) : std::next(it);
}

KGlyphSet* KGlyphSet::Find(KNameId name)
{
    auto& sets = Registry();
    auto found = sets.find(name);
    return found == sets.end() ? nullptr : found->second;
}
