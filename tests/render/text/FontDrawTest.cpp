// The engine font drawn through the HUD effect: text, shadows, colours and
// controller glyphs, read back from a target.
#include "tests/render/EffectTestSupport.h"

#include "render/text/KFont.h"
#include "render/text/KFontMaterial.h"
#include "render/text/KGlyphSet.h"
#include "render/text/KTextMarkup.h"

#include <cstring>

namespace {

// The fixture owns the font, the glyph set and their materials, while the renderer and the font
// hold plain pointers to them. Tests queue text, call DrawFrame once and then read pixels back
// from Target.
class FontDrawTest : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        // The package is added before the font is built, so that the texture and metrics files it
        // names can be found.
        KStreamMgr::Instance().AddPackage(KILN_PACKAGES_DIR "/Engine.npk");
        // The virtual screen is 64 by 48, the same range the tests scan with Pixel, so a text
        // position can be used directly as a pixel position.
        App.VirtualWidth = 64;
        App.VirtualHeight = 48;
        Target = MakeTarget("Text Target");
        KRenderer& renderer = KRenderer::Instance();
        KRenderPass& pass = *renderer.CreatePass(KName("Text Pass"));
        renderer.AppendTarget(pass, Target);
        pass.ClearColorOn = true;
        // Black leaves unlit pixels at zero in red, green and blue, so LitPixels counts drawing
        // and not background.
        pass.ClearColor = 0xFF000000;
        renderer.AttachGroup(pass, *renderer.CreateGroup(KName("Text")));
        renderer.AttachGroup(pass, *renderer.CreateGroup(KName("Glyphs")));
        Material = std::make_unique<KFontMaterial>(KFontMaterial::Mapping::Virtual);
        Font = std::make_unique<KFont>("__Default_Font_Tahoma_8", "Font_Tahoma_8_256.dds", "Font_Tahoma_8_256.uv",
                                       "__Default_Mod", "mod_white.dds");
        // Material stays owned by the fixture, because the font is given a raw pointer.
        Font->Material = Material.get();
        renderer.AddItem(Font.get(), KName("Text"));
    }
    void TearDown() override
    {
        // The font and the glyph set go before the materials they point to.
        Font.reset();
        Glyphs.reset();
        GlyphMaterial.reset();
        Material.reset();
        // The renderer is a singleton, so passes and groups left here would still be present in
        // the next test.
        KRenderer::Instance().ClearAllPasses();
        KRenderer::Instance().ClearAllGroups();
        EffectTest::TearDown();
    }

    // Draws at scale 1 with one colour for top and bottom. The length comes from size(), so zero
    // bytes inside an expanded glyph tag are counted too.
    void Queue(const std::string& text, float x, float y, uint32_t colour)
    {
        Font->QueueText(text.c_str(), int32_t(text.size()), x, y, 1, 1, colour, colour);
    }

    // How many pixels of the rectangle are lit (any channel above 64), and which.
    int LitPixels(int x0, int y0, int x1, int y1, uint32_t mask = 0xFFFFFF)
    {
        int lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // The mask removes channels before the test: with 0xFF0000 a pixel counts for its
                // red alone. The right and bottom bounds are exclusive.
                uint32_t p = Pixel(*Target, x, y) & mask;
                if (((p >> 16) & 0xFF) > 64 || ((p >> 8) & 0xFF) > 64 || (p & 0xFF) > 64)
                    ++lit;
            }
        return lit;
    }

    KRenderTargetDesc* Target = nullptr;
    std::unique_ptr<KFontMaterial> Material;
    std::unique_ptr<KFont> Font;
    std::unique_ptr<KFontMaterial> GlyphMaterial;
    std::unique_ptr<KGlyphSet> Glyphs;
};

TEST_F(FontDrawTest, TextLandsInsideItsMeasuredBox)
{
    const std::string text = "Hi 42";
    Queue(text, 8, 8, 0xFFFFFFFF);
    KTextSize size = Font->MeasureText(text.c_str(), 1, 1);
    DrawFrame();
    // One extra pixel on each side absorbs the truncation of the measured size to int.
    const int right = 8 + int(size.Width) + 1, bottom = 8 + int(size.Height) + 1;
    EXPECT_GT(LitPixels(8, 8, right, bottom), 15);
    // The three strips may overlap, which does no harm because their sum must be zero.
    EXPECT_EQ(0, LitPixels(0, 0, 64, 7) + LitPixels(right, 0, 64, 48) + LitPixels(0, bottom, 64, 48));
    EXPECT_EQ(0u, Font->GetQueuedCount()); // drawn once, then gone
}

TEST_F(FontDrawTest, QueuedTextTakesItsTopColourForTheWholeCell)
{
    Queue("M", 20, 10, 0xFFFF0000);
    // The bottom colour is white, so blending it in would put green and blue into the cell, which
    // the 0x00FFFF mask below would count.
    Font->QueueText("M", 1, 40, 10, 1, 1, 0xFFFF0000, 0xFFFFFFFF);
    DrawFrame();
    EXPECT_GT(LitPixels(20, 10, 32, 24, 0xFF0000), 3);
    EXPECT_EQ(0, LitPixels(20, 10, 64, 24, 0x00FFFF)); // no green or blue anywhere: all red
}

TEST_F(FontDrawTest, AShadowIsDrawnUnderTheTextInBlack)
{
    // White text over a white-cleared target: only the shadow shows.
    KRenderer::Instance().FindPass(KName("Text Pass"))->ClearColor = 0xFFFFFFFF;
    const std::string text = "WWW";
    Font->QueueShadowedText(text.c_str(), 3, 10, 10, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 2, 2);
    DrawFrame();
    int dark = 0, darkAboveLeft = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if ((Pixel(*Target, x, y) & 0xFF) < 128) {
                ++dark;
                // The text starts at 10 and the shadow is offset by 2, so its cell begins at 12;
                // testing against 11 leaves a pixel of tolerance.
                if (x < 11 || y < 11)
                    ++darkAboveLeft;
            }
    EXPECT_GT(dark, 5);
    EXPECT_EQ(0, darkAboveLeft); // the shadow sits two pixels right and down
}

TEST_F(FontDrawTest, AGlyphTagDrawsItsIconAndAdvancesTheText)
{
    GlyphMaterial = std::make_unique<KFontMaterial>(KFontMaterial::Mapping::Virtual);
    Glyphs = KGlyphSet::CreateXbox();
    Glyphs->Material = GlyphMaterial.get();
    // The name must match the part before the colon in the tag, since the escape carries just the
    // name of the set.
    KGlyphSet::Register(KName("xbox"), Glyphs.get());
    KRenderer::Instance().AddItem(Glyphs.get(), KName("Glyphs"));
    // The glyph group follows the text group, so the icon queued by the font is drawn in the same pass.
    std::string text = ExpandGlyphTags("<img>xbox:a<img>");
    Queue(text, 4, 4, 0xFFFFFFFF);
    DrawFrame();
    int green = 0;
    for (int y = 4; y < 4 + Font->GetLineHeight(); ++y)
        for (int x = 4; x < 4 + Font->GetLineHeight(); ++x) {
            // Strong green with weak red tells the icon from white text and from the black
            // background.
            uint32_t p = Pixel(*Target, x, y);
            if (((p >> 8) & 0xFF) > 100 && ((p >> 16) & 0xFF) < 100)
                ++green;
        }
    EXPECT_GT(green, 10); // the green A button
    EXPECT_EQ(0u, Glyphs->GetQueuedCount());
}

} // namespace
