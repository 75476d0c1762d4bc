#pragma once
// A program of tools/ run by a test: its standard input fed and closed, its
// standard output read line by line with a deadline, its standard error kept
// in a file. Every wait is bounded; the destructor stops a program still
// running (SIGTERM, then SIGKILL) so no test leaves a server behind.
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

class ToolProcess {
public:
    struct Options {
        std::vector<std::string> Arguments;
        // "NAME=value" entries added to the test's environment.
        std::vector<std::string> Environment;
        std::string Input;
        std::filesystem::path ErrorFile;
        // Run as this user and group when the test runs as root (-1: as the test).
        int AsUser = -1;
    };

    ToolProcess() = default;
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    bool Start(const Options& options);
    // A line of standard output without its line end; false at the deadline or the end.
    bool ReadLine(std::string& line, std::chrono::milliseconds deadline);
    // The exit status (128 + n for a signal), or -1 when it ran past the deadline (it is then killed).
    int Wait(std::chrono::milliseconds deadline);
    // The signal (SIGTERM unless told), then SIGKILL after the deadline; the
    // exit status as Wait gives it.
    int Stop(int signal = SIGTERM, std::chrono::milliseconds deadline = std::chrono::seconds(10));
    bool IsRunning() const { return Pid > 0; }

private:
    pid_t Pid = -1;
    int Output = -1;
    std::string Pending;
};

// Runs a program to its end: the exit status, or -1 past the deadline.
int RunTool(const ToolProcess::Options& options, std::chrono::milliseconds deadline);
