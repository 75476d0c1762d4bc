/*
 * Keeps the text lines of a run and passes them to an upload callback and, at close, to a file.
 * Log puts each line in two lists under one mutex: Queue, which the worker thread empties, and
 * AllLines, which stays whole for GetLines and WriteFile. RequestUpload and Close set flags under
 * that mutex and wake the worker, which alone runs the callback. The single instance is guarded by
 * a mutex of its own.
 */
#include "core/KSessionLog.h"

#include "core/KApplication.h"
#include "base/KText.h"
#include "platform/KPlatformAtomicFile.h"
#include "platform/KPlatformFiles.h"

#include <chrono>
#include <cstdarg>

namespace {

KSessionLog* g_Instance = nullptr;
std::mutex g_InstanceLock;

// The longest the worker sleeps before looking at its flags again.
constexpr auto kWorkerDeadline = std::chrono::milliseconds(5);

} // namespace

KSessionLog& KSessionLog::Instance()
{
    std::lock_guard<std::mutex> guard(g_InstanceLock);
    if (!g_Instance)
        g_Instance = new KSessionLog();
    return *g_Instance;
}

bool KSessionLog::Exists()
{
    std::lock_guard<std::mutex> guard(g_InstanceLock);
    return g_Instance != nullptr;
}

void KSessionLog::Destroy()
{
    std::lock_guard<std::mutex> guard(g_InstanceLock);
    delete g_Instance;
    g_Instance = nullptr;
}

KSessionLog::KSessionLog()
{
    if (KApplication* app = KApplication::Peek()) {
        std::string folder = app->MakeUserFolder(app->GetLogsFolder());
        if (!folder.empty())
            FilePath = folder + "Session.log";
    }
    // Started in the constructor's body, when the members WorkerLoop uses already exist. Close has
    // to join it before they go, since destroying a joinable std::thread terminates the program.
    Worker = std::thread(&KSessionLog::WorkerLoop, this);
}

KSessionLog::~KSessionLog() { Close(); }

void KSessionLog::Log(const char* text)
{
    std::lock_guard<std::mutex> guard(Lock);
    if (Finished)
        return;
    // A null text is kept as an empty line. Lines logged after Closing is set but before the
    // worker sets Finished still reach AllLines, and so the file.
    Queue.emplace_back(text ? text : "");
    AllLines.push_back(Queue.back());
}

void KSessionLog::Logf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = KFormatStringV(format, args);
    va_end(args);
    Log(text.c_str());
}

void KSessionLog::RequestUpload(KUploadCallback callback)
{
    {
        std::lock_guard<std::mutex> guard(Lock);
        UploadRequested = true;
        // A second request made before the worker takes the first replaces its callback: the two
        // become one upload.
        UploadCallback = std::move(callback);
    }
    Wake.notify_one();
}

void KSessionLog::WorkerLoop()
{
    std::unique_lock<std::mutex> guard(Lock);
    for (;;) {
        if (UploadRequested) {
            // Cleared before the lock is released, so a request made while the callback runs sets
            // it again and is not lost to this round.
            UploadRequested = false;
            std::string text;
            // Lines "a" and "b" become "a\r\nb\r\n". The queue is emptied even when the callback
            // is empty.
            for (const std::string& line : Queue)
                text += line + "\r\n";
            Queue.clear();
            KUploadCallback callback = UploadCallback;
            if (callback) {
                // The upload may take long; logging must not wait for it.
                guard.unlock();
                callback(text);
                guard.lock();
            }
        }
        if (Closing) {
            Queue.clear();
            Finished = true;
            return;
        }
        // No predicate is needed: the loop reads the flags again after any wake, and a notify sent
        // while the callback ran costs at most one deadline.
        Wake.wait_for(guard, kWorkerDeadline);
    }
}

void KSessionLog::Close()
{
    {
        std::lock_guard<std::mutex> guard(Lock);
        // Makes a repeated Close, such as the destructor's after an explicit one, return without
        // writing the file again.
        if (Finished && !Worker.joinable())
            return;
        Closing = true;
    }
    Wake.notify_one();
    if (Worker.joinable())
        Worker.join();
    // Runs after the join, when Finished bars new lines, and outside the lock, which GetLines
    // takes itself.
    WriteFile();
}

bool KSessionLog::IsClosed() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return Finished;
}

std::vector<std::string> KSessionLog::GetLines() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return AllLines;
}

void KSessionLog::WriteFile() const
{
    if (FilePath.empty())
        return;
    std::string text;
    for (const std::string& line : GetLines())
        text += line + "\r\n";
    KPlatform::WriteFileAtomic(FilePath, text.data(), text.size(), false);
}

uint32_t KComputerNameHash(const std::string& name)
{
    // The name was read into a 16-character buffer: at most 15 characters count.
    uint32_t hash = 5381;
    // Unsigned arithmetic wraps modulo 2^32. "A" gives 5381 * 33 + 65 = 177638; a byte of 0xE9
    // counts as -23, giving 177550. An empty name gives 5381.
    for (size_t i = 0; i < name.size() && i < 15; ++i)
        hash = hash * 33u + uint32_t(int32_t(int8_t(name[i])));
    return hash;
}

std::string KFormatUsDate(int year, int month, int day, int weekDay)
{
    static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    // Week days count from 0 and months from 1; a number out of range leaves its name empty
    // instead of reading past the table.
    const char* dayName = (weekDay >= 0 && weekDay < 7) ? days[weekDay] : "";
    const char* monthName = (month >= 1 && month <= 12) ? months[month - 1] : "";
    return KFormatString("%s, %s %02d, %04d", dayName, monthName, day, year);
}

std::string KFormatUsTime(int hour, int minute, int second)
{
    // Hours 0 and 12 both show as 12, with AM and PM telling them apart; 17 shows as 05 PM.
    int twelve = hour % 12 == 0 ? 12 : hour % 12;
    return KFormatString("%02d:%02d:%02d %s", twelve, minute, second, hour < 12 ? "AM" : "PM");
}
