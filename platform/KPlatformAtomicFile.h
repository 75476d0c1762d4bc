#pragma once
// Replacing a file whole: the one way the engine writes a file it also reads
// back (Config.ini, INI documents, the control bindings, the console history).
//
// The bytes go to a temporary file beside the file that is finally replaced,
// are synced, and are renamed over it; the folder is synced after the rename.
// A reader, or a crash at any moment, sees the old file or the complete new
// one, never half of either.
//
// The rules it keeps, because people keep their settings in odd places:
// - A file the user made read-only stays as it is: no write bit that applies
//   to us (or, for the superuser, no write bit at all) means nothing is
//   written. The same holds for a folder without write permission.
// - A symbolic link (a dotfiles setup) is written through: the temporary file
//   goes beside the link's final target and is renamed onto it, so the link
//   stays and its target gets the bytes. A dangling link gets its target made.
// - Permissions are never added: a replaced file keeps its mode (and, when the
//   superuser writes, its owner). ownerOnly clears the group and other bits of
//   a replaced file and gives a new one mode 0600; otherwise a new file gets
//   0644 less the umask.
// - Anything but a regular file at the target (a folder, a pipe, a device) is
//   refused.
// - Temporaries are named "<file>.tmp<pid>". Ones left by a process that no
//   longer runs (a save killed before its rename) are removed at the next save.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace KPlatform {

enum class KWriteResult {
    Written,
    ReadOnly,   // the file or its folder forbids writing: nothing was written
    NotRegular, // the target is a folder, pipe, device or a link loop
    Failed,     // the system refused (no space, missing folder, I/O error)
};

// Writes size bytes to path (an engine path, backslashes allowed) atomically.
KWriteResult WriteFileAtomic(std::string_view path, const void* data, size_t size, bool ownerOnly);
// A short English reason for a console line, e.g. "the file is read-only".
const char* WriteResultText(KWriteResult result);

// The permission decision, from stat results alone, so it can be checked
// without the system (the superuser ignores permission bits, so a test run as
// root cannot provoke a refusal for real).
struct KWriteTargetFacts {
    bool Exists = false;   // the final target (after links) exists
    bool IsRegular = true; // meaningful when Exists
    uint32_t Mode = 0;     // st_mode permission bits of the target
    uint32_t OwnerUid = 0;
    uint32_t OwnerGid = 0;
    uint32_t FolderMode = 0; // permission bits of the folder that holds the target
    uint32_t FolderUid = 0;
    uint32_t FolderGid = 0;
    uint32_t ProcessUid = 0; // effective ids of this process
    bool InFileGroup = false;   // the process is a member of OwnerGid
    bool InFolderGroup = false; // the process is a member of FolderGid
};

struct KWritePlan {
    KWriteResult Verdict = KWriteResult::Written; // Written: go ahead
    uint32_t NewMode = 0;                          // mode for the replacement
    bool KeepMode = false;                         // NewMode is exact (fchmod), not less the umask
};

KWritePlan PlanAtomicWrite(const KWriteTargetFacts& facts, bool ownerOnly);

// True when the bits grant write to the process under the rules above.
bool GrantsWrite(uint32_t mode, uint32_t ownerUid, bool inGroup, uint32_t processUid);

// Follows symbolic links from path to the file they finally name (which need
// not exist). False for a link loop or a chain longer than the system allows.
bool ResolveLinkTarget(const std::string& nativePath, std::string& target);

} // namespace KPlatform
