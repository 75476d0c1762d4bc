#pragma once
// KBackdrop: the translucent rectangle behind the console and open menus,
// across the full width from the top of the screen down to a height.
#include "math/KMatrix.h"
#include "render/resources/KRenderObject.h"

class KBackdrop : public KRenderObject {
public:
    enum class Variant { Console, Menu };
    explicit KBackdrop(Variant variant);

    // Down to h virtual pixels from the top.
    void SetHeight(float h);
    void Show() { Enabled = true; }
    void Hide() { Enabled = false; }
    const KMatrix& GetMatrix() const { return Matrix; }

    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;

private:
    KMatrix Matrix;
};
