// The update manifest's parser over arbitrary bytes: either an error, or
// entries that each keep the parser's promises (a safe path, a digest of 64
// lowercase hex digits, no more entries than the bound).
#include "fuzz/KFuzzTarget.h"

#include "tools/updater/UpdateManifest.h"

#include <string_view>

KILN_FUZZ_TARGET(UpdateManifest)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    UpdateManifest manifest;
    std::string error;
    if (!ParseUpdateManifest(text, manifest, error)) {
        if (error.empty() || !manifest.Sha256ByPath.empty())
            __builtin_trap();
        return 0;
    }
    if (manifest.Sha256ByPath.size() > KUpdateMaxEntries)
        __builtin_trap();
    for (const auto& [path, digest] : manifest.Sha256ByPath) {
        if (!IsSafeUpdatePath(path) || digest.size() != KUpdateSha256HexLength)
            __builtin_trap();
        for (char c : digest)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                __builtin_trap();
    }
    return 0;
}
