#pragma once
// The draw order a sort gave a group, handed to a hook (the input journal).
//
// The draw sort orders items whose keys differ by the keys' addresses, and
// items at one depth cover each other in draw order, so two runs of the same
// game can show overlapping items the other way round: the addresses differ
// from run to run. The hook sees each sort's order, as the positions the
// items held before it, and may note it, or put a noted order in its place so
// that a replayed frame is drawn as the recorded one was. Main thread only.
#include <cstdint>
#include <vector>

using KDrawOrderHook = void (*)(std::vector<int32_t>& order);

void KSetDrawOrderHook(KDrawOrderHook hook);
KDrawOrderHook KGetDrawOrderHook();
