#pragma once
// The display-mode list: the resolutions the primary display offers, each
// once, sorted by width and then by height.
//
// Built once at start-up from the system's records (see platform/
// KPlatformDisplay.h). Modes of no size are dropped: headless drivers report
// a single 0x0 mode. Tests replace the system's records with a list of their
// own through SetDisplayModeSource.
#include "platform/KPlatformDisplay.h"

#include <cstdint>
#include <functional>
#include <vector>

struct KDisplayModeSize {
    int32_t Width = 0;
    int32_t Height = 0;
    friend bool operator==(const KDisplayModeSize& a, const KDisplayModeSize& b)
    {
        return a.Width == b.Width && a.Height == b.Height;
    }
};

class KDisplayModeList {
public:
    void Build(const std::vector<KPlatform::KDisplayModeRecord>& records);
    void Clear();

    const std::vector<KDisplayModeSize>& GetSizes() const { return Sizes; }
    // True when a mode of that size and colour depth was reported.
    bool HasMode(int32_t width, int32_t height, int32_t bitsPerPixel) const;

private:
    std::vector<KPlatform::KDisplayModeRecord> Records; // unique records, system order
    std::vector<KDisplayModeSize> Sizes;
};

using KDisplayModeSource = std::function<std::vector<KPlatform::KDisplayModeRecord>()>;
// Replaces the system as the source of records; an empty function restores it.
void SetDisplayModeSource(KDisplayModeSource source);

void EnumerateDisplayModes(KDisplayModeList& list);
