#pragma once
// KMenuElement: one text item of a menu. Its rectangle (Left, Top, Width,
// Height, in menu space) follows from the text, the anchor, the alignment, the
// font and the scale, and is laid out again after every change of those; an
// item without a font has no layout.
#include "content/KNameTable.h"

#include <cstdint>
#include <string>

class KFont;

enum KMenuElementKind : int32_t {
    KMenuButton = 0,
    KMenuHorizontalSpinner = 1, // a click on its left half means Left, on its right half Right
    KMenuVerticalSpinner = 2,   // a click on its upper half means Up, on its lower half Down
};

class KMenuElement {
public:
    KMenuElement(int32_t kind, const std::string& text, float x, float y, KFont* font);
    virtual ~KMenuElement() = default;
    KMenuElement(const KMenuElement&) = delete;
    KMenuElement& operator=(const KMenuElement&) = delete;

    // Buttons and spinners can be selected; labels answer false.
    virtual bool IsSelectable() const { return true; }

    // The text as written in the string tables: its "\\n" line breaks and
    // glyph tags are expanded into what the font draws (Text holds the result).
    void SetText(const std::string& text);
    static std::string ExpandMarkup(const std::string& text);
    void SetAnchor(float x, float y);
    // 0 centred (any unknown value too), 1 top left, 2 top centre, 3 top right,
    // 4 middle left, 5 middle right, 6 bottom left, 7 bottom centre, 8 bottom right.
    void SetAlignment(int32_t alignment);
    void SetFont(KFont* font);
    void SetScale(float scale);
    void Layout();

    // The width the text may take from its anchor inside the menu space.
    float RoomFromAnchor() const;
    bool Contains(float x, float y) const
    {
        return Left <= x && x <= Left + Width && Top <= y && y <= Top + Height;
    }

    int32_t Kind = KMenuButton;
    // Explicit neighbours in the menu's item list; -1 lets navigation search by anchors.
    int32_t UpIndex = -1;
    int32_t DownIndex = -1;
    int32_t LeftIndex = -1;
    int32_t RightIndex = -1;
    std::string Text;
    float AnchorX = 0.0f;
    float AnchorY = 0.0f;
    float Left = 0.0f;
    float Top = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;
    int32_t Alignment = 0;
    KFont* Font = nullptr; // not owned
    float Scale = 1.0f;
    // The scale the text is drawn at: Scale, or less when the text at Scale
    // would run out of the menu space.
    float DrawScale = 1.0f;
    KNameId Id;
};

// A text that cannot be selected: titles, prompts, explanations.
class KMenuLabel : public KMenuElement {
public:
    using KMenuElement::KMenuElement;
    bool IsSelectable() const override { return false; }
};
