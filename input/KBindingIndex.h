#pragma once
// KBindingIndex: one group's bindings while a long run of changes is made to
// them, as the bindings file's load makes.
//
// It keeps the rule AddBinding keeps - an input lives on at most one control
// of the group, on the one it was last added to, after the control's other
// bindings - but finds an input's current place through a hash of the input
// instead of searching every control, so each change costs constant time and
// a file of n bindings loads in time linear in n (AddBinding alone is
// quadratic: every addition searches the whole group).
//
// Changes are made to the index only; Commit writes the surviving bindings
// back to the group's controls, in order. The group must not change in
// between, and its bindings must already keep the rule (they do when every
// one came through AddBinding).
#include "input/KBinding.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct KControlGroup;

class KBindingIndex {
public:
    explicit KBindingIndex(KControlGroup& group);

    void Clear(size_t control);
    void Add(size_t control, const KBinding& binding);
    void Commit();

private:
    // The part of a binding that names the input: two bindings are the same
    // input exactly when their keys are equal.
    struct Key {
        int32_t Kind;
        int32_t A;
        int32_t B;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    struct Entry {
        KBinding Binding;
        bool Alive;
    };
    struct Place {
        uint32_t Control;
        uint32_t Index;
    };

    static Key KeyOf(const KBinding& binding);

    KControlGroup& Group;
    std::vector<std::vector<Entry>> Entries; // per control, in addition order
    std::unordered_map<Key, Place, KeyHash> Places;
};
