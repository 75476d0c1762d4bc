/*
 * Keeps two structures in step: Entries lists each control's bindings in addition order, and
 * Places maps an input's key to its one living entry. The constructor copies the group's bindings
 * in, Clear and Add change only that copy, and Commit writes the living entries back. Add marks a
 * replaced entry dead instead of erasing it, so the indices held in Places stay right.
 */
#include "input/KBindingIndex.h"

#include "input/KControlMgr.h"

namespace {

int32_t SignClass(float scale) { return scale > 0.0f ? 1 : (scale < 0.0f ? -1 : 0); }

} // namespace

KBindingIndex::Key KBindingIndex::KeyOf(const KBinding& binding)
{
    if (binding.kind == KBindButton)
        return Key{binding.kind, binding.a, binding.b};
    // Scales 0.5 and 1.0 on one axis share a key and -1.0 gets another, as in KSameInput.
    if (binding.kind == KBindAxis)
        return Key{binding.kind, binding.a, SignClass(binding.Scale())};
    return Key{binding.kind, 0, 0}; // any other kind is one input
}

size_t KBindingIndex::KeyHash::operator()(const Key& key) const
{
    const uint64_t mixed = (uint64_t(uint32_t(key.Kind)) * 0x9E3779B97F4A7C15ull) ^
                           (uint64_t(uint32_t(key.A)) << 32 | uint32_t(key.B));
    return size_t(mixed ^ (mixed >> 29));
}

KBindingIndex::KBindingIndex(KControlGroup& group) : Group(group), Entries(group.controls.size())
{
    for (size_t c = 0; c < group.controls.size(); ++c) {
        for (const KBinding& binding : group.controls[c].bindings) {
            Places[KeyOf(binding)] = Place{uint32_t(c), uint32_t(Entries[c].size())};
            Entries[c].push_back(Entry{binding, true});
        }
    }
}

void KBindingIndex::Clear(size_t control)
{
    // Every entry is cleared at most once, so clearing stays linear overall.
    for (const Entry& entry : Entries[control]) {
        // A dead entry's key may now lead to a living entry elsewhere, so it must not be erased.
        if (entry.Alive)
            Places.erase(KeyOf(entry.Binding));
    }
    Entries[control].clear();
}

void KBindingIndex::Add(size_t control, const KBinding& binding)
{
    const Key key = KeyOf(binding);
    auto found = Places.find(key);
    // This also holds for an input already on the same control: it moves to the end.
    if (found != Places.end())
        Entries[found->second.Control][found->second.Index].Alive = false;
    const Place place{uint32_t(control), uint32_t(Entries[control].size())};
    Entries[control].push_back(Entry{binding, true});
    if (found != Places.end())
        found->second = place;
    else
        Places.emplace(key, place);
}

void KBindingIndex::Commit()
{
    for (size_t c = 0; c < Entries.size(); ++c) {
        std::vector<KBinding>& bindings = Group.controls[c].bindings;
        bindings.clear();
        for (const Entry& entry : Entries[c]) {
            if (entry.Alive)
                bindings.push_back(entry.Binding);
        }
    }
}
