#include "platform/KPlatformProcess.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

// Checked on an open handle, so the folder checked is the folder used.
bool IsPrivateFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
    if (ok && (info.st_mode & 077) != 0)
        ok = fchmod(fd, 0700) == 0;
    close(fd);
    return ok;
}

// Runs in the detached grandchild, between fork and exec: only calls that are
// safe there (no allocation, no locks).
[[noreturn]] void ExecChild(int input, int errorPipe, const char* program, char* const* argv)
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (dup2(input, STDIN_FILENO) < 0)
        _exit(127);
    // Nothing of the game's (files, sockets, the window's connection) reaches the helper.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    execv(program, argv);
    const int error = errno;
    (void)!write(errorPipe, &error, sizeof(error));
    _exit(127);
}

} // namespace

bool KPlatform::PrivateWorkFolder(std::string& folder)
{
    const char* base = getenv("TMPDIR");
    folder = (base && *base) ? base : "/tmp";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    folder += "/KILN Game Engine";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    if (!IsPrivateFolder(folder))
        return false;
    folder += '/';
    return true;
}

bool KPlatform::WriteOwnerExecutable(const std::string& path, const void* data, size_t size)
{
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    unlink(temporary.c_str());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0)
        return false;
    bool ok = fchmod(fd, 0700) == 0 && WriteAll(fd, static_cast<const char*>(data), size) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    // rename replaces a link at path itself, never what it points at.
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool KPlatform::StartDetachedProcess(const std::string& program, const std::vector<std::string>& arguments,
                                     const std::string& stdinText)
{
    // The text goes into the pipe before the helper exists: the write can
    // neither block on a helper that does not read nor fail on one that quit.
    if (stdinText.size() > 4096)
        return false;
    int input[2], status[2];
    if (pipe2(input, O_CLOEXEC) != 0)
        return false;
    if (pipe2(status, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        return false;
    }
    const bool written = WriteAll(input[1], stdinText.data(), stdinText.size());
    close(input[1]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = written ? fork() : -1;
    if (child == 0) {
        // A session of its own, then a grandchild that init adopts: the helper
        // outlives the game and is never left as the game's zombie.
        setsid();
        const pid_t grandchild = fork();
        if (grandchild == 0)
            ExecChild(input[0], status[1], program.c_str(), argv.data());
        _exit(grandchild < 0 ? 1 : 0);
    }
    close(input[0]);
    close(status[1]);
    bool started = false;
    if (child > 0) {
        int childStatus = 0;
        while (waitpid(child, &childStatus, 0) < 0 && errno == EINTR) {
        }
        // The status pipe closes at the helper's exec; an errno in it means the exec failed.
        int error = 0;
        ssize_t got;
        while ((got = read(status[0], &error, sizeof(error))) < 0 && errno == EINTR) {
        }
        started = WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0 && got == 0;
    }
    close(status[0]);
    return started;
}

std::string KPlatform::ExecutableName()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return std::string();
    const std::string_view full(path, size_t(length));
    const size_t slash = full.rfind('/');
    return std::string(slash == std::string_view::npos ? full : full.substr(slash + 1));
}
