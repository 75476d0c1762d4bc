#pragma once
// Crash and bug reporting: what a bug report says and where it goes.
//
// The crash handler (platform/crash) catches a fault, writes a minidump and
// starts this program again in its crash-report mode; that process uploads the
// dump, asks the player whether to add a bug report, and shows the bug report
// window (platform/dialogs). The console's `crash` and `softcrash` run the same
// path without a fault, `hardcrash` raises a real one, and `bug` opens the
// window in a process of its own while the game goes on.
//
// This header holds the report's text: the four fields, the build's identity,
// and the text file saved in the user's Bug Reports folder (CRLF line ends,
// as every file the engine writes; the window's fields give LF).
#include "online/KUploader.h"
#include "platform/KPlatformSystem.h"

#include <string>

struct KBugReportFields {
    std::string Description = "Enter a short description of the bug here.";
    std::string Observed = "Enter a complete description of the observed results here.";
    std::string Steps = "Enter reproduction steps here.  If you have only seen this bug intermittently and cannot "
                        "provide exact steps, then please recount as thoroughly as possible what you were doing when "
                        "the bug occurred.\r\n\r\n1. \r\n2. \r\n3. ";
    std::string Expected = "Enter a complete description of the expected results here.";
};

struct KBuildIdentity {
    std::string GameName, GameVersion, EngineName, EngineVersion, LegalLine, Author;
};

// "%s (%s) %s (%s)": game name and version, engine name and version.
std::string KDescribeBuild(const KBuildIdentity& identity);
// The description and the time joined by a space, with every character a file
// name cannot hold ('/', control characters) replaced by '_'.
std::string KReportFileStem(const std::string& description, const KPlatform::KLocalTime& when);
std::string KSafeFileName(const std::string& name);
// Every line end (LF, CR or CRLF) as CRLF.
std::string KToCrlf(const std::string& text);
// The report as it is saved and uploaded.
std::string KBuildBugReportText(const KBuildIdentity& identity, const KBugReportFields& fields,
                                const KPlatform::KLocalTime& when);
