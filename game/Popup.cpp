/*
 * Moves a text from a projected world point to the score and draws it. ForHitAt sets the text, the
 * times and both ends; each game step then works out position and alpha afresh from the clock, so
 * uneven steps add no drift. The times must be set before the first Update, which divides by their
 * difference.
 */
#include "game/Popup.h"

#include "core/KApplication.h"
#include "entity/KCamera.h"
#include "entity/KDeleteComponent.h"
#include "entity/KSpatialComponent.h"
#include "game/GameApplication.h"
#include "game/GameFontMaterial.h"
#include "game/GameMath.h"
#include "math/KScalar.h"
#include "render/text/KFont.h"

#include <cmath>

namespace {

// 32, 32 of the game's 1836.52 x 768 text space: just right of and below the score.
constexpr float kScoreX = 0.017424f;
constexpr float kScoreY = 0.041667f;

float TickTime()
{
    KApplication* app = KApplication::Peek();
    return app ? app->TickTime : 0.0f;
}

} // namespace

Popup::Popup() : KTickTarget(KTickGameStep | KTickFrame)
{
    Spatial = AddComponent<KSpatialComponent>();
    Deletion = AddComponent<KDeleteComponent>();
    if (GameApplication* game = GameApplication::Peek())
        Font = game->GetGameFont();
}

Popup* Popup::ForHitAt(const KVector3& worldPosition)
{
    auto* popup = new Popup();
    popup->Text = "+10000";
    popup->StartTime = TickTime();
    popup->EndTime = popup->StartTime + 1.0f;
    KApplication* app = KApplication::Peek();
    KCamera* camera = app ? app->GetCamera() : nullptr;
    const KVector3 screen = camera ? camera->Project(worldPosition) : KVector3{};
    // Turns projected coordinates of -1..1 into fractions of the screen, with y flipped because it
    // counts from the top: (0.5, 0.5) becomes (0.75, 0.25).
    popup->StartX = popup->X = 0.5f * screen.x + 0.5f;
    popup->StartY = popup->Y = 0.5f - 0.5f * screen.y;
    popup->EndX = kScoreX;
    popup->EndY = kScoreY;
    return popup;
}

void Popup::Update(float, int kind)
{
    if (kind != KTickGameStep)
        return;
    const float now = TickTime();
    // One eased value drives both movement and fading: half a second in, the text is halfway along
    // and half transparent.
    const float e = Smootherstep((now - StartTime) / (EndTime - StartTime));
    X = StartX + (EndX - StartX) * e;
    Y = StartY + (EndY - StartY) * e;
    Alpha = 1.0f - e;
    if (now >= EndTime)
        Deletion->Marked = true;
}

void Popup::PostUpdate(float, int kind)
{
    if (kind != KTickFrame || !Font)
        return;
    const KTextSize size = Font->MeasureText(Text.c_str(), 1.0f, 1.0f);
    // The clamp keeps the cast within 0..255, so the shift below fills just the top byte. An Alpha
    // of 0.5 gives 127 and the colour 0x7FFFFFFF.
    const uint32_t alpha = uint32_t(KClamp(Alpha, 0.0f, 1.0f) * 255.0f);
    // Half the measured size is taken off so that the text's centre, not its corner, sits at X, Y.
    Font->QueueShadowedText(Text.c_str(), int32_t(Text.size()), X * GameFontMaterial::Width() - size.Width / 2.0f,
                            Y * GameFontMaterial::Height - size.Height / 2.0f, 1.0f, 1.0f, (alpha << 24) | 0x00FFFFFFu,
                            0xFFFFFFFFu, 0.0f, 0.0f, 1.0f, 1.0f);
}
