/*
 * Runs a child program behind two pipes and a file: Start forks and executes it, feeds it the
 * input and keeps the read end of its output. ReadLine collects that output in Pending and hands
 * it on line by line, while Wait and Stop reap the child and close the descriptor. Output still in
 * the pipe is lost once the child is reaped, so read before calling either. Reaping sets Pid and
 * Output back to -1, after which Wait and Stop return -1 at once.
 */
#include "tests/tools/ToolProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

int StatusOf(int status)
{
    // An exit with 3 gives 3; an end by SIGTERM (15) gives 128 + 15 = 143.
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// In the child, between fork and exec: system calls only.
[[noreturn]] void ExecChild(int input, int output, int error, int asUser, char* const* arguments,
                            char* const* environment)
{
    // The copies made by dup2 do not inherit O_CLOEXEC, so they survive the exec while the pipe
    // ends themselves close.
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(error, STDERR_FILENO);
    // The user changes last: once root is given up, setgroups and setgid would be refused.
    if (asUser >= 0 && geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid_t(asUser)) != 0 ||
                                          setuid(uid_t(asUser)) != 0))
        _exit(126);
    execve(arguments[0], arguments, environment);
    _exit(127);
}

} // namespace

ToolProcess::~ToolProcess() { Stop(); }

bool ToolProcess::Start(const Options& options)
{
    int input[2], output[2];
    // Without O_CLOEXEC the child would keep a write end of its own input and never see its end.
    if (pipe2(input, O_CLOEXEC) != 0)
        return false;
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        return false;
    }
    const int error = open(options.ErrorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Built before the fork: the child of a threaded process may not allocate.
    std::vector<std::string> arguments = options.Arguments;
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> extra = options.Environment;
    for (char** entry = environ; *entry; ++entry)
        envp.push_back(*entry);
    for (std::string& entry : extra)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    Pid = fork();
    if (Pid == 0)
        ExecChild(input[0], output[1], error, options.AsUser, argv.data(), envp.data());
    // While the parent held the child's output end too, ReadLine could not see the end of the
    // output.
    close(input[0]);
    close(output[1]);
    if (error >= 0)
        close(error);
    if (Pid < 0) {
        close(input[1]);
        close(output[0]);
        return false;
    }
    // A server that never reads its input must not block the test: the
    // input is small, and a closed reader only fails the write.
    signal(SIGPIPE, SIG_IGN);
    const char* data = options.Input.data();
    size_t left = options.Input.size();
    while (left > 0) {
        ssize_t written = write(input[1], data, left);
        if (written <= 0)
            break;
        data += written;
        left -= size_t(written);
    }
    close(input[1]);
    Output = output[0];
    return true;
}

bool ToolProcess::ReadLine(std::string& line, std::chrono::milliseconds deadline)
{
    const Clock::time_point end = Clock::now() + deadline;
    while (true) {
        // Bytes after the newline wait for the next call: "a\nb" gives "a" and leaves "b" in
        // Pending.
        const size_t newline = Pending.find('\n');
        if (newline != std::string::npos) {
            line = Pending.substr(0, newline);
            Pending.erase(0, newline + 1);
            return true;
        }
        // The time left is worked out anew each round, so output that trickles in cannot stretch
        // the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd ready{Output, POLLIN, 0};
        if (Output < 0 || left <= 0 || poll(&ready, 1, int(left)) <= 0)
            return false;
        char buffer[256];
        const ssize_t got = read(Output, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        Pending.append(buffer, size_t(got));
    }
}

int ToolProcess::Wait(std::chrono::milliseconds deadline)
{
    if (Pid <= 0)
        return -1;
    const Clock::time_point end = Clock::now() + deadline;
    while (true) {
        int status = 0;
        // WNOHANG with short sleeps keeps the deadline, which a blocking waitpid could not.
        const pid_t done = waitpid(Pid, &status, WNOHANG);
        if (done == Pid) {
            Pid = -1;
            if (Output >= 0)
                close(Output);
            Output = -1;
            return StatusOf(status);
        }
        if (done < 0 || Clock::now() >= end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // SIGKILL cannot be caught, so the blocking waitpid ends and leaves no zombie.
    kill(Pid, SIGKILL);
    waitpid(Pid, nullptr, 0);
    Pid = -1;
    if (Output >= 0)
        close(Output);
    Output = -1;
    return -1;
}

int ToolProcess::Stop(int signal, std::chrono::milliseconds deadline)
{
    // A Pid of -1 must not reach kill, where it means every process the caller may signal.
    if (Pid <= 0)
        return -1;
    kill(Pid, signal);
    return Wait(deadline);
}

int RunTool(const ToolProcess::Options& options, std::chrono::milliseconds deadline)
{
    ToolProcess process;
    if (!process.Start(options))
        return -1;
    return process.Wait(deadline);
}
