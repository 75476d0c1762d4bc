#pragma once
// The crash-report process: what the program does when the crash handler (or
// the `bug` command) starts it again in its report mode.
//
// After a fault: the dump is uploaded ("kiln_crash_dumps", ".dmp") and the
// process waits for the upload's answer up to the upload's idle limit; only
// then does it ask the player whether to add a bug report, in words that say
// what really happened (the dump written or not, uploaded or not). Yes opens
// the bug report window. Submit saves the report (CRLF text) in the Bug
// Reports folder and uploads it ("kiln_bug_reports", ".txt") even when it
// could not be saved, in which case the player is told so. A journal file
// handed over by the crashed process is copied beside the dump and uploaded
// after the report, in the same category.
//
// Every outside effect goes through KCrashReportServices, so tests run the
// whole path with a loopback server or stand-ins and no display.
#include "crash/KBugReport.h"
#include "online/KUploader.h"
#include "platform/KBugReportWindow.h"
#include "platform/KPlatformDialogs.h"

#include <functional>
#include <string>
#include <vector>

// The program's switches for its two report modes.
constexpr const char* KCrashReportSwitch = "--crash-report";
constexpr const char* KBugReportSwitch = "--bug-report";
// The upload's idle limit: the longest the process waits for one answer.
constexpr float KCrashUploadWaitSeconds = 10.0f;

struct KCrashReportRequest {
    bool AfterCrash = false;
    int Signal = 0;
    std::string DumpPath; // "" when no dump was written
    std::string AttachmentPath;
};
// Reads {switch, signal, dump, attachment} or {switch}; false for anything else.
bool KParseCrashReportRequest(const std::vector<std::string>& arguments, KCrashReportRequest& request);

enum class KUploadOutcome { Sent, TimedOut, NotSent };

struct KCrashReportServices {
    // Starts an upload; false when nothing started.
    std::function<bool(const KUploadJob& job)> Upload;
    // True while any upload request is still running.
    std::function<bool()> UploadsRunning;
    std::function<KPlatform::KBoxAnswer(const std::string& title, const std::string& text, KPlatform::KBoxButtons buttons,
                                        KPlatform::KBoxIcon icon, KPlatform::KBoxAnswer defaultAnswer)>
        Box;
    std::function<KBugReportAnswer(KBugReportWindowFields& fields, const std::function<bool()>& confirmCancel)> Window;
    std::function<KPlatform::KLocalTime()> Now;
    float WaitSeconds = KCrashUploadWaitSeconds;
};

struct KCrashReportSetup {
    KBuildIdentity Identity;
    // Native path of the Bug Reports folder.
    std::string BugReportsFolder;
};

class KCrashReport {
public:
    KCrashReport(KCrashReportSetup setup, KCrashReportServices services);
    // The whole report path; the process's exit status.
    int Run(const KCrashReportRequest& request);

    // Parts of the path, in the order Run takes them.
    KUploadOutcome UploadDump(const std::string& dumpPath);
    static std::string QuestionText(bool dumpWritten, KUploadOutcome outcome);
    // Shows the window and submits; true when a report was submitted.
    bool RunBugReport(const std::string& attachmentPath);
    // Saves and uploads one report; the path it was saved at, or "".
    std::string Submit(const KBugReportFields& fields, const std::string& attachmentPath);

private:
    KUploadOutcome UploadAndWait(KUploadJob job);
    void UploadAttachment(const std::string& path);

    KCrashReportSetup Setup;
    KCrashReportServices Services;
};

// Copies the attachment beside the dump ("<dump name without .dmp> <its file name>"); the copy's path or "".
std::string KCopyAttachmentBesideDump(const std::string& dumpPath, const std::string& attachmentPath);
