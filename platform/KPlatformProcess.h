#pragma once
// Helper programs and the engine's private working folder.
//
// A helper (the updater) is started detached: it outlives the game, belongs to
// no terminal of ours and is never our zombie. It gets an argument vector, no
// shell, so no path or value can become a command; what must stay out of the
// process list and out of files (credentials) reaches it on standard input.
//
// The private working folder is "KILN Game Engine" under the temporary folder
// (TMPDIR, else /tmp). The temporary folder is shared by every user, so the
// folder counts only when it is a real folder (not a link), owned by us and
// closed to everyone else (0700); one that someone else made is refused, never
// used or changed.
#include <cstddef>
#include <string>
#include <vector>

namespace KPlatform {

// The private working folder with a trailing '/', made when missing; false
// when it cannot be made or is not ours alone.
bool PrivateWorkFolder(std::string& folder);

// Replaces the file at path (in a folder of ours) with the bytes, as a program
// only the owner may run, read or write (0700). Never follows a link at path.
bool WriteOwnerExecutable(const std::string& path, const void* data, size_t size);

// Starts program with arguments (argv[1..]) detached, its standard input
// reading stdinText and then the end of the file. False when it could not be
// started; whether the program then succeeds is its own business.
bool StartDetachedProcess(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& stdinText);

// The running executable's file name, without its folder.
std::string ExecutableName();

} // namespace KPlatform
