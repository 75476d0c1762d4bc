// The engine's own drawn objects: fonts, glyphs, backdrop, virtual backbuffer
// and final pass quad, and the frame-rate text.
#include "core/KApplication.h"

#include "console/prompt/KConsolePrompt.h"
#include "content/KStrings.h"
#include "core/KEngineDrawables.h"
#include "base/KFrameStrings.h"
#include "render/KFinalPassMaterial.h"
#include "render/KRenderer.h"

#include <cstring>

namespace {

const char* const kFontPage = "__Default_Font_Tahoma_8";
const char* const kFontPageFile = "Font_Tahoma_8_256.dds";
const char* const kFontMetrics = "Font_Tahoma_8_256.uv";
const char* const kModTexture = "__Default_Mod";
const char* const kModFile = "mod_white.dds";

// The caller owns the returned font, while the renderer's group and the font itself hold plain
// pointers. The font must therefore leave that same group before it is destroyed, and the material
// must outlive its use.
std::unique_ptr<KFont> MakeFont(KMaterial* material, const char* group)
{
    auto font = std::make_unique<KFont>(kFontPage, kFontPageFile, kFontMetrics, kModTexture, kModFile);
    font->Material = material;
    KRenderer::Instance().AddItem(font.get(), KName(group));
    return font;
}

// A null item is accepted because the drawables can be partly filled, for example when only
// CreateGlyphSets has run. Without a renderer there is no group left to leave.
void RemoveFromGroup(KDrawItem* item, const char* group)
{
    if (item && KRenderer::Exists())
        KRenderer::Instance().RemoveItem(item, KName(group));
}

} // namespace

bool KApplication::HasDrawDevice() const { return KRenderer::Exists() && KRenderer::Instance().IsDeviceReady(); }

KMaterial* KApplication::CreateFinalPassEffect() { return new KFinalPassMaterial(); }

void KApplication::CreateGlyphSets()
{
    if (!HasDrawDevice())
        return;
    // Either create method may run first: the one that finds no Drawables makes the holder, and
    // the other adds its members to it.
    if (!Drawables)
        Drawables = std::make_unique<KEngineDrawables>();
    Drawables->GlyphMaterial = KFontMaterial::CreateGlyph();
    Drawables->Glyphs = KGlyphSet::CreateXbox();
    Drawables->Glyphs->Material = Drawables->GlyphMaterial.get();
    KGlyphSet::Register(KName("xbox"), Drawables->Glyphs.get());
    KRenderer::Instance().AddItem(Drawables->Glyphs.get(), KName(GetHudGlyphGroupName()));
}

// Needs a ready device; without one nothing is made and the font getters keep returning null.
// Before a second call ReleaseEngineDrawables has to run, since assigning over these members would
// destroy the old items without first taking them out of their groups.
void KApplication::CreateEngineDrawables()
{
    if (!HasDrawDevice())
        return;
    if (!Drawables)
        Drawables = std::make_unique<KEngineDrawables>();
    KEngineDrawables& d = *Drawables;
    d.VirtualFontMaterial = std::make_unique<KFontMaterial>(KFontMaterial::Mapping::Virtual);
    d.ScreenFontMaterial = std::make_unique<KFontMaterial>(KFontMaterial::Mapping::Screen);
    d.BackdropMaterial = std::make_unique<KBackdropMaterial>();
    d.HudFont = MakeFont(d.VirtualFontMaterial.get(), GetHudGroupName());
    d.MenuFont = MakeFont(d.ScreenFontMaterial.get(), GetHudGroupName());
    d.ConsoleFont = MakeFont(d.VirtualFontMaterial.get(), GetConsoleGroupName());
    d.ConsoleBackdrop = std::make_unique<KBackdrop>(KBackdrop::Variant::Console);
    d.ConsoleBackdrop->Material = d.BackdropMaterial.get();
    d.ConsoleBackdrop->Hide();
    KRenderer::Instance().AddItem(d.ConsoleBackdrop.get(), KName(GetConsoleBackdropGroupName()));
    // Only a console that already exists at this point is given the backdrop here.
    if (Console)
        Console->SetBackdrop(d.ConsoleBackdrop.get());

    d.VirtualBackbuffer = std::make_unique<KRenderTarget>(1.0f, 1.0f, "__KILN_Virtual_Backbuffer");
    // The renderer is given the address of a description inside VirtualBackbuffer, so this default
    // has to be cleared before that object goes.
    KRenderer::Instance().SetDefaultTarget(&d.VirtualBackbuffer->GetDesc());
    // CreateFinalPassEffect returns a bare new object; FinalMaterial takes ownership of it here.
    d.FinalMaterial.reset(CreateFinalPassEffect());
    d.FinalQuad = std::make_unique<KScreenQuad>(1.0f, 1.0f, true);
    d.FinalQuad->Material = d.FinalMaterial.get();
    KRenderer::Instance().AddItem(d.FinalQuad.get(), KName(GetFinalGroupName()));
    // Every pass without targets now draws into the virtual backbuffer; the
    // final pass alone draws onto the device backbuffer.
    if (KRenderPass* final = KRenderer::Instance().FindPass(KName(GetFinalPassName())))
        KRenderer::Instance().AppendTarget(*final, nullptr);
}

// Works in two stages: first the renderer and the console let go of each object, then one reset
// destroys them all. Resetting earlier would leave both with pointers to destroyed objects. A
// repeated call finds Drawables null and returns.
void KApplication::ReleaseEngineDrawables()
{
    if (!Drawables)
        return;
    KEngineDrawables& d = *Drawables;
    RemoveFromGroup(d.FinalQuad.get(), GetFinalGroupName());
    RemoveFromGroup(d.ConsoleBackdrop.get(), GetConsoleBackdropGroupName());
    if (Console)
        Console->SetBackdrop(nullptr);
    RemoveFromGroup(d.ConsoleFont.get(), GetConsoleGroupName());
    RemoveFromGroup(d.MenuFont.get(), GetHudGroupName());
    RemoveFromGroup(d.HudFont.get(), GetHudGroupName());
    RemoveFromGroup(d.Glyphs.get(), GetHudGlyphGroupName());
    // The default target is cleared only if it is still this backbuffer, so one set by other code
    // in the meantime stays in place.
    if (KRenderer::Exists() && d.VirtualBackbuffer &&
        KRenderer::Instance().GetDefaultTarget() == &d.VirtualBackbuffer->GetDesc())
        KRenderer::Instance().SetDefaultTarget(nullptr);
    Drawables.reset();
}

// Null before creation and after release, and also when only the glyph sets were made, so callers
// must check as DrawFrameRate does.
KFont* KApplication::GetHudFont() { return Drawables ? Drawables->HudFont.get() : nullptr; }
KFont* KApplication::GetMenuFont() { return Drawables ? Drawables->MenuFont.get() : nullptr; }
KFont* KApplication::GetConsoleFont() { return Drawables ? Drawables->ConsoleFont.get() : nullptr; }

void KApplication::DrawFrameRate()
{
    KFont* font = GetHudFont();
    if (!ShowFPS || !font)
        return;
    // The label is looked up once and kept. Empty marks it as not yet fetched, so a lookup that
    // yields no text is repeated on the next drawn frame.
    if (FpsLabel.empty()) {
        FpsLabel = KStrings::Instance().Lookup("General", "", "FPS");
        if (FpsLabel.size() > 31)
            FpsLabel.resize(31);
    }
    const float fps = GetAverageFps();
    // The cast drops the fraction, so an average of 59.9 shows as 59.
    const char* text = FormatTemp("%s: %d\n", FpsLabel.c_str(), int(fps));
    font->QueueText(text, int32_t(strlen(text)), 8.0f, 8.0f, 1.0f, 1.0f, 0xFFFFFFFF, 0xFFFFFFFF, 0.0f, 0.0f);
}
