#pragma once
// Files and folders. Engine paths are written with backslashes, as the content
// names them ("Config\\Config.ini"); every function here takes such a path and
// converts it at this boundary. Only regular files count as files: opening a
// folder as a file fails, as it would on the system the content was made for.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace KPlatform {

std::string NativePath(std::string_view enginePath);

// Creates one folder (not its parents); true when it exists afterwards.
// ownerOnly gives a new folder mode 0700 (folders that hold credentials) and
// takes group and other rights from an existing one of ours; it never adds a
// right, and a folder reached through a symbolic link is left as it is.
bool MakeFolder(std::string_view path, bool ownerOnly);
bool IsRegularFile(std::string_view path);
bool IsFolder(std::string_view path);
// Size of a regular file, or -1.
int64_t FileSize(std::string_view path);
enum class KReadResult {
    Read,
    Missing,    // no such file (a dangling link counts as missing)
    NotRegular, // a folder, pipe, device or socket: never opened, so never blocks
    TooLarge,   // larger than the caller's limit: nothing is allocated for it
    Failed,     // exists but cannot be opened or read (no permission, I/O error)
};
// The whole regular file, at most maxBytes long. The type is checked before
// the open, and the open never blocks (a FIFO swapped in between is refused).
KReadResult ReadWholeFile(std::string_view path, std::vector<char>& bytes, uint64_t maxBytes);
// A short English reason for a console line, e.g. "it is not a regular file".
const char* ReadResultText(KReadResult result);

// The native path of the regular file the engine path names. When the exact name
// is missing, each folder and the file itself are looked up ignoring the case of
// ASCII letters (content names mix case; packages never cared). Several matches
// in one folder pick the smallest name, so the answer never depends on the order
// the folder lists its entries. "" when no regular file matches. The result has
// the same length as the native form of the request.
std::string FindFileNoCase(std::string_view enginePath);
// The current folder, native form; "" when it cannot be read.
std::string CurrentFolder();
// A path in the system's temporary folder that no other process uses:
// prefix, the process id and a per-process counter.
std::string TemporaryFilePath(std::string_view prefix);


enum class KCreateResult { Created, Exists, Failed };
// Creates the file only if no file of that name exists, then writes the bytes;
// never overwrites. Exists when the name is taken.
KCreateResult WriteNewFile(std::string_view path, const void* data, size_t size);

} // namespace KPlatform
