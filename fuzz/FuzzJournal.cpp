// An input journal over arbitrary bytes: refused with a reason, or accepted
// and then played to its end giving exactly the frames its end record counts.
#include "fuzz/KFuzzTarget.h"

#include "input/journal/KJournalPlayer.h"

#include <algorithm>

namespace {

// A noted order is followed only when it is a whole order of as many items.
bool NextOrder(KJournalPlayer& player)
{
    std::vector<int32_t> order(5);
    for (int32_t i = 0; i < 5; ++i)
        order[size_t(i)] = i;
    if (!player.NextOrder(order))
        return false;
    std::vector<int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int32_t i = 0; i < 5; ++i)
        if (sorted[size_t(i)] != i)
            __builtin_trap();
    return true;
}

} // namespace

KILN_FUZZ_TARGET(Journal)
{
    KJournalPlayer player;
    std::string error;
    if (!player.LoadBytes(std::vector<uint8_t>(data, data + size), error)) {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    KPolledInput poll;
    KJournalFrame frame;
    float dt = 0.0f;
    uint32_t frames = 0;
    uint32_t randState = 0;
    for (;;) {
        while (player.NextPoll(poll, dt) || player.NextCheckpoint(randState) || NextOrder(player))
            if (poll.PressCount > KInputDevices::MaxKeyPresses)
                __builtin_trap();
        if (!player.NextFrame(frame))
            break;
        ++frames;
    }
    if (frames != player.GetFrameCount() || !player.IsFinished())
        __builtin_trap();
    return 0;
}
