#pragma once
// The root of the type tree. Never instantiated on its own: only classes that
// declare their own type record are.
#include "entity/KTypeId.h"

class KRTTIBase {
public:
    static KTypeId StaticTypeId()
    {
        static const KFixedName typeName("KRTTIBase");
        return typeName;
    }
    virtual KTypeId GetTypeId() const { return StaticTypeId(); }
    virtual bool IsA(KTypeId type) const { return type == StaticTypeId(); }
    virtual ~KRTTIBase() = default;

    KRTTIBase(const KRTTIBase&) = delete;
    KRTTIBase& operator=(const KRTTIBase&) = delete;

protected:
    KRTTIBase() = default;
};
