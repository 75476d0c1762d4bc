#pragma once
// Type records: the engine's own run-time type test for entities, components
// and collision objects.
//
// A class's type id is the interned value of its name, so two classes are the
// same type exactly when their names are equal ignoring case. Each class lists
// its ancestors explicitly, nearest first, ending with KRTTIBase; IsA answers
// true for the class itself and every listed ancestor, nothing else. Listing an
// ancestor the class does not derive from is a bug the compiler cannot see:
// FindComponent casts on the strength of IsA.
//
//     class KSpatialComponent : public KComponent {
//         KILN_TYPE_RECORD(KSpatialComponent, KComponent, KRTTIBase)
//     public:
//         ...
//
// The macro leaves the class in its public section.
#include "content/KNameTable.h"

using KTypeId = KNameId;

template <typename... Types>
bool KTypeListed(KTypeId type)
{
    return ((type == Types::StaticTypeId()) || ...);
}

// The id is interned on first use and kept; KFixedName re-interns it only when
// the name table was created again (tests run many engine lifetimes).
#define KILN_TYPE_RECORD(ClassName, ...)                                                                            \
public:                                                                                                             \
    static KTypeId StaticTypeId()                                                                                   \
    {                                                                                                               \
        static const KFixedName typeName(#ClassName);                                                               \
        return typeName;                                                                                            \
    }                                                                                                               \
    KTypeId GetTypeId() const override { return StaticTypeId(); }                                                   \
    bool IsA(KTypeId type) const override { return KTypeListed<ClassName, __VA_ARGS__>(type); }
