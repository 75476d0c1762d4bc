/*
 * Turns the raw display mode records into a list without duplicates, plus the sorted sizes a user
 * can choose from. EnumerateDisplayModes takes the records from a replaceable source, or from the
 * platform when none is set, and Build replaces the list's former contents.
 */
#include "core/window/KDisplayModes.h"

#include <algorithm>

namespace {

KDisplayModeSource& Source()
{
    // Built on first use, so a source can be set even during another file's static initialisation.
    static KDisplayModeSource source;
    return source;
}

bool SameRecord(const KPlatform::KDisplayModeRecord& a, const KPlatform::KDisplayModeRecord& b)
{
    return a.Width == b.Width && a.Height == b.Height && a.BitsPerPixel == b.BitsPerPixel &&
           a.RefreshRate == b.RefreshRate;
}

} // namespace

void KDisplayModeList::Clear()
{
    Records.clear();
    Sizes.clear();
}

void KDisplayModeList::Build(const std::vector<KPlatform::KDisplayModeRecord>& records)
{
    Clear();
    for (const auto& record : records) {
        if (record.Width <= 0 || record.Height <= 0)
            continue;
        auto same = [&](const KPlatform::KDisplayModeRecord& kept) { return SameRecord(kept, record); };
        if (std::none_of(Records.begin(), Records.end(), same))
            Records.push_back(record);
    }
    // Modes differing only in depth or refresh rate share one size: 1920x1080 at 60 and 75 Hz
    // makes two records but one entry here.
    for (const auto& record : Records) {
        KDisplayModeSize size{record.Width, record.Height};
        if (std::find(Sizes.begin(), Sizes.end(), size) == Sizes.end())
            Sizes.push_back(size);
    }
    // Width decides first, then height: 1280x720, 1280x1024, 1920x1080.
    std::sort(Sizes.begin(), Sizes.end(), [](const KDisplayModeSize& a, const KDisplayModeSize& b) {
        return a.Width != b.Width ? a.Width < b.Width : a.Height < b.Height;
    });
}

bool KDisplayModeList::HasMode(int32_t width, int32_t height, int32_t bitsPerPixel) const
{
    return std::any_of(Records.begin(), Records.end(), [&](const KPlatform::KDisplayModeRecord& record) {
        return record.Width == width && record.Height == height && record.BitsPerPixel == bitsPerPixel;
    });
}

// An empty function restores the platform's own modes.
void SetDisplayModeSource(KDisplayModeSource source) { Source() = std::move(source); }

void EnumerateDisplayModes(KDisplayModeList& list)
{
    list.Build(Source() ? Source()() : KPlatform::SystemDisplayModes());
}
