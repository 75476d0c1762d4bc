#pragma once
// A parameter source fills effect parameters when the renderer asks. Every
// draw item, material and entity that feeds an effect is one. A source that
// does not know a parameter passes the request to its delegate; the base
// answers false without one.
#include "content/KNameTable.h"

class KShaderParam;

class KParamSource {
public:
    virtual ~KParamSource() = default;
    // True when it set the parameter's value. caller: the draw item being drawn.
    virtual bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
    {
        return Delegate ? Delegate->FillParameter(param, passName, caller) : false;
    }

    KParamSource* Delegate = nullptr;
};
