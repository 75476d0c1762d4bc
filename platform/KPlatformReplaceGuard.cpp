#include "platform/KPlatformReplaceGuard.h"

#include "platform/KPlatformAtomicFile.h"

namespace {

// The file a native path finally names; "" for a link loop.
std::string FinalTarget(const std::string& native)
{
    std::string target;
    return KPlatform::ResolveLinkTarget(native, target) ? target : std::string();
}

} // namespace

KPlatform::KReadResult KPlatform::KReplaceGuard::Read(std::string_view path, std::vector<char>& bytes,
                                                      uint64_t maxBytes)
{
    Native = NativePath(path);
    Resolved = FinalTarget(Native);
    const KReadResult result = ReadWholeFile(path, bytes, maxBytes);
    // A link to nothing could lead anywhere: its target is made by the
    // player, never by a save that read nothing there.
    const bool mayMake = result == KReadResult::Missing && !WasLink();
    Target = result == KReadResult::Read || mayMake ? Resolved : std::string();
    return result;
}

KPlatform::KReplaceVerdict KPlatform::KReplaceGuard::MayReplace(std::string_view path) const
{
    const std::string native = NativePath(path);
    if (Native.empty() || native != Native)
        return KReplaceVerdict::Allowed;
    if (Target.empty())
        return KReplaceVerdict::Kept;
    return FinalTarget(native) == Target ? KReplaceVerdict::Allowed : KReplaceVerdict::Moved;
}
