#pragma once
// The session log: the text lines the engine records about one run (version
// banner, machine summary, session summary).
//
// Lines queue in memory under the log's mutex; a worker thread drains the queue
// when an upload is requested, joining every line with CRLF and handing the text
// to the upload callback. The worker waits on the log's work with a short
// deadline instead of spinning. Close lets a pending upload go first, then
// discards what is left, stops the worker and writes every line of the run to
// Logs/Session.log (CRLF) so a person can read what the run recorded.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using KUploadCallback = std::function<void(const std::string& text)>;

class KSessionLog {
public:
    static KSessionLog& Instance();
    static bool Exists();
    // Closes the log if it is open, then deletes it.
    static void Destroy();
    ~KSessionLog();

    void Log(const char* text);
    void Logf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Asks the worker to upload every queued line through the callback.
    void RequestUpload(KUploadCallback callback);
    void Close();
    bool IsClosed() const;
    // Every line logged this run, in order (uploads do not remove them from here).
    std::vector<std::string> GetLines() const;

    // Where Close writes the lines; empty for nowhere.
    void SetFilePath(const std::string& path) { FilePath = path; }

private:
    KSessionLog();
    void WorkerLoop();
    void WriteFile() const;

    mutable std::mutex Lock;
    std::condition_variable Wake;
    std::vector<std::string> Queue;
    std::vector<std::string> AllLines;
    KUploadCallback UploadCallback;
    bool UploadRequested = false;
    bool Closing = false;
    bool Finished = false;
    std::string FilePath;
    std::thread Worker;
};

// "%s" of a 32-bit hash over a name taken as signed bytes, at most 15 of them.
uint32_t KComputerNameHash(const std::string& name);
// "Tuesday, December 15, 2026" and "04:05:06 PM": US English whatever the locale.
std::string KFormatUsDate(int year, int month, int day, int weekDay);
std::string KFormatUsTime(int hour, int minute, int second);
