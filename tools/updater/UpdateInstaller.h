#pragma once
// Puts verified files into the game's folder, all or nothing as far as the
// file system allows: every file is first written as a temporary beside its
// target, and only when all are written is each renamed over its target (a
// rename within a folder is atomic, so no file is ever seen half written).
//
// Nothing is written outside the game's folder: entries are relative paths
// without "..", and a folder on the way that is a symbolic link is refused
// rather than followed.
#include "tools/updater/UpdaterLog.h"

#include <filesystem>
#include <string>
#include <vector>

struct VerifiedFile {
    // Relative to the game's folder, as IsSafeInstructionPath accepts it.
    std::string Local;
    std::string Bytes;
};

// False when a folder that would receive a file (the game's folder, or the
// nearest existing folder on a new file's way) cannot be written by this user.
bool CanWriteTargets(const std::filesystem::path& gameFolder, const std::vector<std::string>& locals,
                     std::filesystem::path& refused);

// Writes every file, then renames each over its target. False, with the
// reason in error, when any could not be placed; before the renames that
// leaves the game's folder as it was.
bool InstallFiles(const std::filesystem::path& gameFolder, const std::vector<VerifiedFile>& files, UpdaterLog& log,
                  std::string& error);
