// The minidump the crash handler writes: every stream it writes reads back
// with the project's reader, and a dump from a real SIGSEGV in a child process
// opens in an outside reader (LLDB) at the faulting thread, stopped by the
// signal, with a backtrace into this program's functions.
#include "crash/KMinidumpReader.h"
#include "platform/KPlatformFiles.h"
#include "platform/crash/KCrashSignals.h"
#include "platform/crash/KMinidumpFormat.h"
#include "platform/crash/KMinidumpWriter.h"
#include "platform/crash/KSignalSafe.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <ucontext.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads at most 64 << 20 bytes, which is 64 MiB. A failed read marks the test as failed but does
// not stop it, so the caller then gets whatever was read.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::vector<char> bytes;
    EXPECT_EQ(KPlatform::KReadResult::Read, KPlatform::ReadWholeFile(path, bytes, 64u << 20)) << path;
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A dump that does not parse is reported together with the reader's error, and the test goes on
// with what was filled in. Callers therefore check counts with ASSERT before they index into the
// lists.
KMinidumpContents ReadDump(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    KMinidumpContents dump;
    std::string error;
    EXPECT_TRUE(ReadMinidump(bytes.data(), bytes.size(), dump, error)) << error;
    return dump;
}

// Compares the full path, not just the file name. The pointer goes into dump.Modules and is valid
// only while that dump lives and its list is unchanged. Null means no module has this path.
const KMinidumpModule* FindModule(const KMinidumpContents& dump, const std::string& path)
{
    for (const KMinidumpModule& module : dump.Modules)
        if (module.Name == path)
            return &module;
    return nullptr;
}

// A folder shared by a death test's parent and its re-run child: the child
// inherits the variable the parent set.
std::string SharedFolder(const char* variable)
{
    // The threadsafe style runs the test program again for the child, so this function is reached
    // in both processes. The parent finds no variable, makes the folder and sets it. The child
    // finds it and returns the same path. Without it the child could write its dump to a folder
    // the parent does not look in.
    if (const char* existing = getenv(variable))
        return existing;
    const std::string folder = KPlatform::TemporaryFilePath("kiln_crash_test");
    fs::create_directories(folder);
    setenv(variable, folder.c_str(), 1);
    return folder;
}

std::vector<std::string> DumpsIn(const std::string& folder)
{
    std::vector<std::string> dumps;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".dmp")
            dumps.push_back(entry.path().string());
    return dumps;
}

TEST(MinidumpWriterTest, EveryStreamReadsBack)
{
    KPlatform::PrepareMinidumpWriter();
    const std::string path = KPlatform::TemporaryFilePath("kiln_dump") + ".dmp";
    // getcontext stands in for the registers a signal handler would receive. The instruction
    // pointer it saves lies in this function, which is why the module check at the end can expect
    // it inside the test executable.
    ucontext_t context {};
    getcontext(&context);
    KPlatform::KFaultRecord fault;
    fault.Context = &context;
    fault.ThreadId = KSignalSafe::ThreadId();
    const int fd = KSignalSafe::CreateFile(path.c_str());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(KPlatform::WriteMinidump(fd, fault));
    KSignalSafe::Close(fd);
    const KMinidumpContents dump = ReadDump(path);
    fs::remove(path);

    // The upper half of the version field is free for the writer's own use, so only the lower 16
    // bits are compared.
    EXPECT_EQ(KMinidump::Version, dump.Version & 0xFFFF);
    EXPECT_EQ(0u, dump.Flags) << "a normal dump, no full memory";
    // The vector is compared as a whole, so this fixes the order of the streams as well as their
    // presence.
    EXPECT_EQ((std::vector<uint32_t>{7, 6, 3, 5, 4, 15}), dump.StreamTypes);
    EXPECT_TRUE(dump.HasProcessId);
    EXPECT_EQ(uint32_t(KSignalSafe::ProcessId()), dump.ProcessId);

    EXPECT_EQ(KMinidump::ArchitectureAmd64, dump.Architecture);
    EXPECT_EQ(KMinidump::PlatformLinux, dump.PlatformId);
    EXPECT_GE(dump.ProcessorCount, 1);
    EXPECT_EQ(0u, dump.OsDescription.rfind("Linux ", 0)) << dump.OsDescription;

    ASSERT_TRUE(dump.HasException);
    EXPECT_EQ(0u, dump.ExceptionCode) << "no signal: a report without a fault";
    EXPECT_EQ(uint32_t(fault.ThreadId), dump.ExceptionThreadId);

    ASSERT_EQ(1u, dump.Threads.size());
    const KMinidumpThread& thread = dump.Threads[0];
    EXPECT_EQ(uint32_t(fault.ThreadId), thread.ThreadId);
    EXPECT_EQ(KMinidump::ContextFull, thread.ContextFlags);
    // The instruction pointer follows the sixteen general registers, numbered 0 to 15, so it is at
    // index 16.
    const uint64_t rsp = thread.Registers[KMinidump::Rsp], rip = thread.Registers[16];
    EXPECT_EQ(uint64_t(context.uc_mcontext.gregs[REG_RSP]), rsp);
    EXPECT_EQ(uint64_t(context.uc_mcontext.gregs[REG_RIP]), rip);
    EXPECT_EQ(uint64_t(context.uc_mcontext.gregs[REG_RBX]), thread.Registers[KMinidump::Rbx]);
    EXPECT_EQ(dump.ExceptionAddress, rip);

    // The stack from just below the stack pointer, within its mapping, never more than the cap.
    ASSERT_EQ(1u, dump.Memory.size());
    // The one memory range is the thread's stack, and both entries point to the same offset in the
    // file. The bytes are stored once and listed twice.
    EXPECT_EQ(dump.Memory[0].Start, thread.Stack.Start);
    EXPECT_EQ(dump.Memory[0].Rva, thread.Stack.Rva);
    // On x86-64 Linux a function may keep live data in the 128 bytes below the stack pointer
    // without moving it. The saved range has to start low enough to include them.
    EXPECT_LE(thread.Stack.Start, rsp - 128);
    EXPECT_GT(thread.Stack.Start + thread.Stack.Size, rsp);
    EXPECT_LE(thread.Stack.Size, KPlatform::MaxStackBytes);

    const KMinidumpModule* self = FindModule(dump, KPlatform::OwnExecutablePath());
    ASSERT_NE(nullptr, self) << "the test executable is among the modules";
    EXPECT_GE(self->BuildId.size(), 16u);
    EXPECT_LE(self->Base, rip);
    EXPECT_GT(self->Base + self->Size, rip);
    // rfind with position 0 tests for a prefix, so a mapped device may not appear in the list as
    // if it were a loaded module.
    for (const KMinidumpModule& module : dump.Modules)
        EXPECT_NE(0u, module.Name.rfind("/dev/", 0)) << module.Name;
}

TEST(MinidumpReaderTest, RefusesBytesThatAreNotAWholeDump)
{
    KPlatform::PrepareMinidumpWriter();
    const std::string path = KPlatform::TemporaryFilePath("kiln_dump") + ".dmp";
    ucontext_t context {};
    getcontext(&context);
    KPlatform::KFaultRecord fault;
    fault.Context = &context;
    const int fd = KSignalSafe::CreateFile(path.c_str());
    ASSERT_TRUE(KPlatform::WriteMinidump(fd, fault));
    KSignalSafe::Close(fd);
    const std::vector<uint8_t> whole = ReadBytes(path);
    fs::remove(path);

    // Each case keeps the first Keep bytes of a good dump and then sets the byte at Poke to Value.
    // A case that only cuts the dump writes 'M' at 0, which is already there, so its signature
    // stays intact and the length alone must cause the refusal.
    struct Case {
        const char* What;
        size_t Keep;
        size_t Poke;
        uint8_t Value;
    };
    const Case cases[] = {
        {"empty", 0, 0, 0},
        {"header only", 32, 0, 'M'},
        {"no signature", whole.size(), 0, 'X'},
        {"directory beyond the end", whole.size(), 12, 0xFF},
        {"cut inside the streams", whole.size() / 2, 0, 'M'},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + long(c.Keep));
        // The empty case has no byte to set, and this test keeps it from writing past the end.
        if (c.Keep > c.Poke)
            bytes[c.Poke] = c.Value;
        KMinidumpContents dump;
        std::string error;
        EXPECT_FALSE(ReadMinidump(bytes.data(), bytes.size(), dump, error)) << c.What;
        EXPECT_FALSE(error.empty()) << c.What;
    }
}

// Kept out of line so that it has a frame and a name of its own, which the backtrace check looks
// for.
[[gnu::noinline]] void CrashTestFaultingFunction()
{
    KPlatform::RaiseSegmentationFault();
}

[[gnu::noinline]] void CrashTestCaller()
{
    CrashTestFaultingFunction();
    // The empty statement after the call keeps the compiler from turning it into a jump. With a
    // jump this function's frame would be gone and the backtrace could not name it.
    asm volatile("");
}

// Returns what the command wrote to its standard output. A command that cannot be started and one
// that prints nothing both give an empty string, and the exit status is not looked at.
std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    pclose(pipe);
    return output;
}

class CrashSignalDeathTest : public ::testing::Test {
protected:
    // The child starts the program afresh instead of going on from a fork, so the signal handlers
    // are installed in a process without the parent's threads and state.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(CrashSignalDeathTest, ARealSegvLeavesADumpThatAnOutsideReaderOpens)
{
    const std::string folder = SharedFolder("KILN_TEST_SEGV_FOLDER");
    // The block runs in the child only. KilledBySignal demands that the child really dies of
    // SIGSEGV, so the handler must let the signal take its course after writing the dump rather
    // than exit by itself.
    EXPECT_EXIT(
        {
            KPlatform::KCrashSetup setup;
            setup.DumpFolder = folder.c_str();
            setup.DumpNamePrefix = "Crash Test (1.00) KILN Game Engine (1.05.0001)";
            KPlatform::InstallCrashSignals(setup);
            CrashTestCaller();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::vector<std::string> dumps = DumpsIn(folder);
    ASSERT_EQ(1u, dumps.size());
    // The name is the prefix, a space and the time, and the 2 is the first digit of the year.
    EXPECT_NE(std::string::npos, dumps[0].find("/Crash Test (1.00) KILN Game Engine (1.05.0001) 2"));
    const KMinidumpContents dump = ReadDump(dumps[0]);
    EXPECT_EQ(uint32_t(SIGSEGV), dump.ExceptionCode);
    ASSERT_EQ(2u, dump.ExceptionParameters.size());
    EXPECT_EQ(0u, dump.ExceptionParameters[1]) << "the data address: null";
    EXPECT_EQ(1u, dump.ExceptionParameters[0]) << "a write";
    ASSERT_EQ(1u, dump.Threads.size());
    EXPECT_EQ(dump.ExceptionThreadId, dump.Threads[0].ThreadId);
    const KMinidumpModule* self = FindModule(dump, KPlatform::OwnExecutablePath());
    ASSERT_NE(nullptr, self);
    EXPECT_LE(self->Base, dump.ExceptionAddress);
    EXPECT_GT(self->Base + self->Size, dump.ExceptionAddress);

    // The shell prints a path only when it finds the program, so empty output means that LLDB is
    // missing. By now the project's own reader has checked the dump, so only the second opinion is
    // skipped.
    if (RunCommand("command -v lldb").empty())
        GTEST_SKIP() << "lldb is not installed: the outside reader's check is skipped";
    // The dump's name holds spaces and parentheses, so the paths are quoted for the shell. The
    // time limit keeps a hanging debugger from blocking the tests, and 2>&1 puts its error
    // messages into the output shown on failure.
    const std::string output =
        RunCommand("timeout 120 lldb --batch --no-lldbinit --core '" + dumps[0] + "' '" +
                   KPlatform::OwnExecutablePath() + "' -o 'thread list' -o 'bt' 2>&1");
    EXPECT_NE(std::string::npos, output.find("SIGSEGV")) << output;
    EXPECT_NE(std::string::npos, output.find("CrashTestFaultingFunction")) << output;
    EXPECT_NE(std::string::npos, output.find("CrashTestCaller")) << output;
    fs::remove_all(folder);
}

} // namespace
