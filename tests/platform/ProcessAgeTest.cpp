#include "platform/KPlatformTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

TEST(ProcessAge, GrowsWithTheWallClockFromAPositiveStart)
{
    double first = KPlatform::ProcessAgeSeconds();
    ASSERT_GE(first, 0.0);
    EXPECT_LT(first, 24.0 * 3600.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // 50 ms always shows.
    EXPECT_GT(KPlatform::ProcessAgeSeconds(), first);
}

namespace {

const char* const kAgePipeVariable = "KILN_TEST_PROCESS_AGE_FD";

} // namespace

// The other half of the test below: run in a process of its own, it reports
// its age through the pipe it is given, and does nothing anywhere else.
TEST(ProcessAge, ReportsItsAgeToTheProcessThatExecedIt)
{
    const char* fd = getenv(kAgePipeVariable);
    if (!fd)
        GTEST_SKIP() << "only run by ProcessAge.CountsFromTheProgramsStartNotFromAnEarlierExec";
    const std::string age = std::to_string(KPlatform::ProcessAgeSeconds());
    ASSERT_EQ(ssize_t(age.size()), write(atoi(fd), age.data(), age.size()));
}

// As ./run.sh does: one process spends a while (there, building the game),
// then execs the program. The program's age must not include that while.
TEST(ProcessAge, CountsFromTheProgramsStartNotFromAnEarlierExec)
{
    int pipeEnds[2];
    ASSERT_EQ(0, pipe(pipeEnds));
    // Built before the fork: the child of a threaded process may not allocate.
    std::string variable = std::string(kAgePipeVariable) + "=" + std::to_string(pipeEnds[1]);
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.push_back(*entry);
    environment.push_back(variable.data());
    environment.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char filter[] = "--gtest_filter=ProcessAge.ReportsItsAgeToTheProcessThatExecedIt";
    char* const arguments[] = {self, filter, nullptr};
    const timespec delay{2, 0};
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        close(pipeEnds[0]);
        nanosleep(&delay, nullptr);
        execve(self, arguments, environment.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string report;
    pollfd wait{pipeEnds[0], POLLIN, 0};
    char buffer[64];
    while (poll(&wait, 1, 60000) > 0) {
        ssize_t got = read(pipeEnds[0], buffer, sizeof(buffer));
        if (got <= 0)
            break;
        report.append(buffer, size_t(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_FALSE(report.empty()) << "the child reported nothing";
    const double age = atof(report.c_str());
    EXPECT_GE(age, 0.0);
    EXPECT_LT(age, 2.0) << "the two seconds before the exec were counted";
}
