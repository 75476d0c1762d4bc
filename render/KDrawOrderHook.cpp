/*
 * Keeps one process-wide hook, null until set; setting replaces it.
 */
#include "render/KDrawOrderHook.h"

namespace {
KDrawOrderHook g_DrawOrderHook = nullptr;
}

void KSetDrawOrderHook(KDrawOrderHook hook) { g_DrawOrderHook = hook; }
KDrawOrderHook KGetDrawOrderHook() { return g_DrawOrderHook; }
