#pragma once
// The flying score text: "+10000" rises from where a fish was hit and eases
// into the score in the top left corner over one second of game clock,
// fading as it goes, then asks to be deleted. Positions are fractions of the
// virtual screen, x from the left and y from the top; it is drawn with the
// game's text object in its text space (GameFontMaterial).
#include "base/KTickTarget.h"
#include "entity/KEntity.h"

#include <string>

class KDeleteComponent;
class KFont;
class KSpatialComponent;
struct KVector3;

class Popup : public KEntity, public KTickTarget {
    KILN_TYPE_RECORD(Popup, KEntity, KRTTIBase)

    Popup();

    // "+10000" from where the application camera sees a fish's position.
    static Popup* ForHitAt(const KVector3& worldPosition);

    void Update(float dt, int kind) override;
    void PostUpdate(float dt, int kind) override;

    KSpatialComponent* Spatial = nullptr;
    KDeleteComponent* Deletion = nullptr;
    KFont* Font = nullptr;
    std::string Text;
    float X = 0.0f, Y = 0.0f;
    float StartX = 0.0f, StartY = 0.0f;
    float EndX = 0.0f, EndY = 0.0f;
    float StartTime = 0.0f, EndTime = 0.0f;
    float Alpha = 1.0f;
};
