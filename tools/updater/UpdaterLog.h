#pragma once
// What the updater did, line by line, to stderr and to a log file (replaced on
// every run): the updater runs detached after the game has gone, so the file
// is the only place a player can look. Callers never pass the password.
#include <cstdio>
#include <filesystem>
#include <string>

class UpdaterLog {
public:
    // Logs to stderr alone when the file cannot be written.
    explicit UpdaterLog(const std::filesystem::path& file);
    ~UpdaterLog();
    UpdaterLog(const UpdaterLog&) = delete;
    UpdaterLog& operator=(const UpdaterLog&) = delete;

    void Line(const std::string& text);

private:
    FILE* File = nullptr;
};
