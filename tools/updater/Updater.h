#pragma once
// kiln_updater's work, start to end:
//   1. read the instruction file (UpdateInstruction.h);
//   2. refuse at once when the build has no public key, or when the game's
//      folder is not this user's to write (exit 3: a system-wide install is
//      updated by its package manager, never by asking for elevation);
//   3. fetch the project's UpdateManifest.txt and .sig and verify them;
//   4. fetch every file and check its SHA-256 against the manifest;
//   5. install all of them (UpdateInstaller.h), or nothing when any failed.
#include "tools/updater/UpdaterLog.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

constexpr int KUpdaterSucceeded = 0;
constexpr int KUpdaterFailed = 1;
constexpr int KUpdaterUsage = 2;
constexpr int KUpdaterNotWritable = 3;

struct UpdateCredentials {
    std::optional<std::string> User;
    std::optional<std::string> Password;
};

// The user on the first line, the password on the second; none at all when
// the stream holds nothing (closed, or empty). Lines are bounded in length,
// their line ends removed.
UpdateCredentials ReadUpdateCredentials(FILE* in);

// The whole update; returns the exit code. publicKeyHex is the build's key,
// empty when the build has none.
int RunUpdate(const std::filesystem::path& instructionFile, const UpdateCredentials& credentials,
              std::string_view publicKeyHex, UpdaterLog& log);
