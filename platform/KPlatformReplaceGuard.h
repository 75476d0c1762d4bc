#pragma once
// KReplaceGuard: what start-up learnt of a user file the session replaces at
// exit (the control bindings, the console history).
//
// Such a file is replaced only when start-up read it whole as its own kind,
// or found nothing there and no link either, and only while its path still
// leads to the file it led to then. A link to a file of another kind, a file
// too large, damaged or unreadable, or a link to nothing stays as it is: it is
// the player's to mend, and the session's changes go nowhere.
#include "platform/KPlatformFiles.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace KPlatform {

enum class KReplaceVerdict {
    Allowed,
    Kept,  // start-up did not read the file as its kind
    Moved, // the path no longer leads to the file read at start-up
};

class KReplaceGuard {
public:
    // Reads path whole (at most maxBytes) and notes where it leads.
    KReadResult Read(std::string_view path, std::vector<char>& bytes, uint64_t maxBytes);
    // The file read is not of its kind after all: it is not to be replaced.
    void Keep() { Target.clear(); }
    // The path was a link (or a loop of them) when it was read.
    bool WasLink() const { return Resolved != Native; }
    // Whether a save to path may replace what it leads to; a path other than
    // the one read is always allowed.
    KReplaceVerdict MayReplace(std::string_view path) const;

private:
    std::string Native;   // the path read, in the system's form
    std::string Resolved; // where it led then; "" for a link loop
    std::string Target;   // what may be replaced; "" when nothing may
};

} // namespace KPlatform
