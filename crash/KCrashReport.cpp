/*
 * Runs the reporting process: parses its command line, uploads a crash dump, asks the player for
 * details and sends the bug report. Run sets the order, and each upload goes through
 * UploadAndWait, which blocks until the request answers, is gone or reaches the time limit. Boxes,
 * the report window, the clock and the uploads are reached through Services, while files are read
 * and written here directly. The attachment's path travels along from step to step, replaced by
 * the copy beside the dump when there is one.
 */
#include "crash/KCrashReport.h"

#include "platform/KPlatformFile.h"
#include "platform/KPlatformFiles.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

constexpr uint64_t kMaxUploadBytes = 64u << 20;
constexpr const char* kCrashDumpCategory = "kiln_crash_dumps";
constexpr const char* kBugReportCategory = "kiln_bug_reports";

const char* const kAskForReport = "\n\nWould you like to provide additional bug report data to help solve this issue?";

bool ReadFile(const std::string& path, std::string& bytes)
{
    std::vector<char> data;
    if (KPlatform::ReadWholeFile(path, data, kMaxUploadBytes) != KPlatform::KReadResult::Read)
        return false;
    bytes.assign(data.begin(), data.end());
    return true;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    // The chain stops at the first failure, and the file counts as written only when closing
    // succeeded too.
    std::unique_ptr<KPlatformFile> file = KPlatformFile::Create(path);
    return file && file->Write(bytes.data(), bytes.size()) && file->Close();
}

std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The attachment's own extension when the service accepts it (a dot and
// lower-case letters), else ".dat".
std::string ExtensionOf(const std::string& path)
{
    const std::string name = FileNameOf(path);
    const size_t dot = name.find_last_of('.');
    // A name without a dot, or with nothing after it, has no usable extension. With the loop
    // below, "run.log" gives ".log", while "run.LOG" and "run.mp4" give ".dat".
    if (dot == std::string::npos || dot + 1 == name.size())
        return ".dat";
    for (size_t i = dot + 1; i < name.size(); ++i)
        if (name[i] < 'a' || name[i] > 'z')
            return ".dat";
    return name.substr(dot);
}

// Shared between the waiting thread and the request's callbacks; Lock guards Answered and Outcome.
struct KUploadWait {
    std::mutex Lock;
    std::condition_variable Done;
    bool Answered = false;
    KUploadOutcome Outcome = KUploadOutcome::NotSent;
};

} // namespace

bool KParseCrashReportRequest(const std::vector<std::string>& arguments, KCrashReportRequest& request)
{
    // Reset first, so a refused command line leaves defaults instead of values from an earlier
    // request.
    request = KCrashReportRequest();
    // A bug report may name one attachment: the session's journal.
    if ((arguments.size() == 1 || arguments.size() == 2) && arguments[0] == KBugReportSwitch) {
        if (arguments.size() == 2)
            request.AttachmentPath = arguments[1];
        return true;
    }
    // A crash request is the switch, the signal number, the dump's path and the attachment's path.
    // All four must be present, but either path may be empty; an empty dump path tells Run that no
    // dump was written.
    if (arguments.size() != 4 || arguments[0] != KCrashReportSwitch)
        return false;
    const std::string& signal = arguments[1];
    // One to three digits and nothing else, so std::stoi below can neither fail to parse nor
    // overflow.
    if (signal.empty() || signal.size() > 3 || signal.find_first_not_of("0123456789") != std::string::npos)
        return false;
    request.AfterCrash = true;
    request.Signal = std::stoi(signal);
    request.DumpPath = arguments[2];
    request.AttachmentPath = arguments[3];
    return true;
}

std::string KCopyAttachmentBesideDump(const std::string& dumpPath, const std::string& attachmentPath)
{
    if (dumpPath.empty() || attachmentPath.empty())
        return std::string();
    std::string bytes;
    if (!ReadFile(attachmentPath, bytes))
        return std::string();
    // Cuts four characters, the length of ".dmp", without comparing them. "d/crash 1.dmp" with the
    // attachment "j/run.log" gives "d/crash 1 run.log".
    const std::string stem = dumpPath.size() > 4 ? dumpPath.substr(0, dumpPath.size() - 4) : dumpPath;
    const std::string copy = stem + " " + FileNameOf(attachmentPath);
    return WriteFile(copy, bytes) ? copy : std::string();
}

KCrashReport::KCrashReport(KCrashReportSetup setup, KCrashReportServices services)
    : Setup(std::move(setup)), Services(std::move(services))
{
}

int KCrashReport::Run(const KCrashReportRequest& request)
{
    std::string attachment = request.AttachmentPath;
    if (!request.AfterCrash) {
        RunBugReport(attachment);
        return 0;
    }
    const bool dumpWritten = !request.DumpPath.empty();
    if (dumpWritten) {
        // Done before any upload or question, so the pair is on disk however long those take. If
        // the copy fails, the original path stays in use.
        const std::string copy = KCopyAttachmentBesideDump(request.DumpPath, attachment);
        if (!copy.empty())
            attachment = copy;
    }
    // The upload has to finish before the question is asked, because QuestionText words it by the
    // outcome. A timeout gets a box of its own first and is then worded as a failed upload.
    const KUploadOutcome outcome = dumpWritten ? UploadDump(request.DumpPath) : KUploadOutcome::NotSent;
    if (outcome == KUploadOutcome::TimedOut)
        Services.Box("Exception Handling Failure",
                     "An exception has occurred and a crash dump file has automatically been generated, but it was "
                     "unable to be uploaded.\n\n(HTTP thread timed out)",
                     KPlatform::KBoxButtons::Ok, KPlatform::KBoxIcon::Error, KPlatform::KBoxAnswer::Ok);
    const KPlatform::KBoxAnswer answer =
        Services.Box("Bug Report", QuestionText(dumpWritten, outcome), KPlatform::KBoxButtons::YesNo,
                     KPlatform::KBoxIcon::Error, KPlatform::KBoxAnswer::No);
    if (answer == KPlatform::KBoxAnswer::Yes)
        RunBugReport(attachment);
    return 0;
}

std::string KCrashReport::QuestionText(bool dumpWritten, KUploadOutcome outcome)
{
    std::string text;
    if (!dumpWritten)
        text = "An exception has occurred, but no crash dump file could be written.";
    else if (outcome == KUploadOutcome::Sent)
        text = "An exception has occurred and a crash dump file has automatically been generated and uploaded.";
    else
        text = "An exception has occurred and a crash dump file has automatically been generated, but it was "
               "unable to be uploaded.";
    return text + kAskForReport;
}

KUploadOutcome KCrashReport::UploadDump(const std::string& dumpPath)
{
    KUploadJob job;
    if (!ReadFile(dumpPath, job.Data))
        return KUploadOutcome::NotSent;
    job.Category = kCrashDumpCategory;
    job.Extension = ".dmp";
    return UploadAndWait(std::move(job));
}

// The request's thread answers through the job's callbacks; a connection that
// could not be made answers nothing, so the wait also ends when no request
// runs any more, and in any case at the idle limit.
KUploadOutcome KCrashReport::UploadAndWait(KUploadJob job)
{
    // Held jointly by this call and the callbacks: a request that answers after the wait was given
    // up still writes to live memory.
    auto wait = std::make_shared<KUploadWait>();
    auto answer = [wait](KUploadOutcome outcome) {
        std::lock_guard<std::mutex> guard(wait->Lock);
        // The first answer stands; a later callback cannot change the outcome.
        if (!wait->Answered) {
            wait->Answered = true;
            wait->Outcome = outcome;
        }
        wait->Done.notify_all();
    };
    // Sent means that a response arrived; the response itself is not examined.
    job.OnComplete = [answer](const KHttpResponse&) { answer(KUploadOutcome::Sent); };
    job.OnTimeout = [answer]() { answer(KUploadOutcome::TimedOut); };
    if (!Services.Upload(job))
        return KUploadOutcome::NotSent;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<float>(Services.WaitSeconds);
    // A request thread may count itself only once it runs: "none running" is
    // believed after it was seen running, or after a second.
    const auto believeIdle = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    bool seenRunning = false;
    std::unique_lock<std::mutex> lock(wait->Lock);
    while (!wait->Answered) {
        if (std::chrono::steady_clock::now() >= deadline)
            return KUploadOutcome::TimedOut;
        // Releases the lock while sleeping, so a callback can store its answer. The 20 ms limit
        // brings the loop back to the deadline and the running check even when nobody notifies.
        wait->Done.wait_for(lock, std::chrono::milliseconds(20));
        // An answer ends the loop at its own test. Without an UploadsRunning service, only an
        // answer or the deadline ends the wait.
        if (wait->Answered || !Services.UploadsRunning)
            continue;
        // Called with the lock held, so this service must not wait for a callback to finish: the
        // callback needs the same lock.
        const bool running = Services.UploadsRunning();
        seenRunning = seenRunning || running;
        // A request seen running at 40 ms and gone at 60 ms without an answer ends the wait there;
        // one never seen running ends it after about a second.
        if (!running && (seenRunning || std::chrono::steady_clock::now() >= believeIdle))
            return KUploadOutcome::NotSent;
    }
    return wait->Outcome;
}

bool KCrashReport::RunBugReport(const std::string& attachmentPath)
{
    KBugReportFields fields;
    // Filled by position, so the window's struct must keep the order description, observed, steps,
    // expected. The default texts serve as the prompts the player overwrites.
    KBugReportWindowFields shown{fields.Description, fields.Observed, fields.Steps, fields.Expected};
    // Handed to the window, which can ask before closing; true lets the cancel go ahead.
    auto confirmCancel = [this]() {
        return Services.Box("Cancel", "Cancel without submitting bug report?", KPlatform::KBoxButtons::YesNo,
                            KPlatform::KBoxIcon::Question, KPlatform::KBoxAnswer::Yes) == KPlatform::KBoxAnswer::Yes;
    };
    if (Services.Window(shown, confirmCancel) != KBugReportAnswer::Submit)
        return false;
    fields.Description = shown.Description;
    fields.Observed = shown.Observed;
    fields.Steps = shown.Steps;
    fields.Expected = shown.Expected;
    Submit(fields, attachmentPath);
    // True means the player submitted, not that the report was saved or uploaded.
    return true;
}

std::string KCrashReport::Submit(const KBugReportFields& fields, const std::string& attachmentPath)
{
    // Read once, so the date in the text and the time in the file name agree.
    const KPlatform::KLocalTime now = Services.Now();
    const std::string text = KBuildBugReportText(Setup.Identity, fields, now);
    const std::string path =
        Setup.BugReportsFolder + "/" + KReportFileStem(KDescribeBuild(Setup.Identity), now) + ".txt";
    // Saved before the upload, so the report is on disk even if the network fails. An empty folder
    // skips the write, as the path would then start at the root.
    const bool saved = !Setup.BugReportsFolder.empty() && WriteFile(path, text);
    KUploadJob job;
    job.Data = text;
    job.Category = kBugReportCategory;
    job.Extension = ".txt";
    const KUploadOutcome outcome = UploadAndWait(std::move(job));
    // Sent whatever became of the text, and with a wait of its own, so a submit can last about two
    // full time limits.
    if (!attachmentPath.empty())
        UploadAttachment(attachmentPath);
    if (!saved)
        Services.Box("Bug Report",
                     "The bug report could not be saved in the Bug Reports folder (" + Setup.BugReportsFolder + "); " +
                         (outcome == KUploadOutcome::Sent ? "it was uploaded." : "it could not be uploaded either."),
                     KPlatform::KBoxButtons::Ok, KPlatform::KBoxIcon::Warning, KPlatform::KBoxAnswer::Ok);
    return saved ? path : std::string();
}

void KCrashReport::UploadAttachment(const std::string& path)
{
    KUploadJob job;
    // An unreadable attachment is dropped without a box; the report's own text has been dealt with
    // by then.
    if (!ReadFile(path, job.Data))
        return;
    job.Category = kBugReportCategory;
    job.Extension = ExtensionOf(path);
    // The outcome is not used, but the wait is needed: returning at once would let the process end
    // while the request still runs.
    UploadAndWait(std::move(job));
}
