// gamecontrollerdb.txt over arbitrary text: every mapping a device is given is
// one whole line of this platform, of that device, and never more than the
// cap per device.
#include "fuzz/KFuzzTarget.h"

#include "platform/input/KControllerMappings.h"

#include <string_view>

namespace {

// The GUID of a mapping as the device key sees it: checksum and version cleared.
bool SameDevice(KControllerMappings::Guid a, KControllerMappings::Guid b)
{
    for (size_t i : {size_t(2), size_t(3), size_t(12), size_t(13)})
        a[i] = b[i] = 0;
    return a == b;
}

} // namespace

KILN_FUZZ_TARGET(ControllerMappings)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    KControllerMappings mappings;
    const size_t taken = mappings.Parse(text, "Linux");
    if (mappings.Count() > taken)
        __builtin_trap();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        KControllerMappings::Guid guid{};
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!KControllerMappings::ParseGuid(line.substr(0, 32), guid))
            continue;
        const auto matches = mappings.MatchesFor(guid);
        if (matches.size() > KControllerMappings::MaxPerDevice)
            __builtin_trap();
        for (const std::string* match : matches) {
            KControllerMappings::Guid theirs{};
            if (match->find_first_of(std::string_view("\n\0", 2)) != std::string::npos ||
                (!match->empty() && match->back() == '\r') || !KControllerMappings::ParseGuid(match->substr(0, 32), theirs) ||
                !SameDevice(guid, theirs))
                __builtin_trap();
        }
    }
    return 0;
}
