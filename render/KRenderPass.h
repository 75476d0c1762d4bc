#pragma once
// Render passes and object groups: a frame is an ordered list of named
// passes; a pass says where to draw (its targets), what to clear, which part
// of the target to use, and which named groups to draw. A group is a named
// list of draw items and may be attached to several passes. Passes and
// groups do not own their items: objects add and remove themselves.
#include "content/KNameTable.h"
#include "render/KDrawItem.h"

#include <cstdint>
#include <vector>

struct KRenderTargetDesc;
struct KRenderGroup;

struct KRenderPass {
    // Slot i gets entry i; empty means the default target (the virtual
    // backbuffer) or the device backbuffer; a null entry is the device backbuffer.
    std::vector<KRenderTargetDesc*> Targets;
    bool ClearColorOn = false;
    bool ClearDepthOn = true;
    uint32_t ClearColor = 0; // ARGB
    float ClearDepth = 1.0f;
    bool Enabled = true;
    // Fractions of the size of the target in slot 0.
    float ViewportX = 0.0f, ViewportY = 0.0f, ViewportWidth = 1.0f, ViewportHeight = 1.0f;
    float MinDepth = 0.0f, MaxDepth = 1.0f;
    std::vector<KRenderGroup*> Groups;
    KNameId Name;
};

struct KRenderGroup {
    bool Enabled = true;
    std::vector<KDrawItem*> Items;
    KNameId Name;
};
