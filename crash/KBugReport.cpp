/*
 * Builds a bug report's text and its file name as plain strings, without touching files or the
 * clock. KToCrlf is applied only to the four player-written fields, because the lines added around
 * them already end in CRLF.
 */
#include "crash/KBugReport.h"

#include "core/KSessionLog.h"


std::string KDescribeBuild(const KBuildIdentity& identity)
{
    return identity.GameName + " (" + identity.GameVersion + ") " + identity.EngineName + " (" +
           identity.EngineVersion + ")";
}

std::string KSafeFileName(const std::string& name)
{
    // An empty name passes the all-dots test below as well, so it comes back as "_", and ".."
    // comes back as "_..".
    std::string safe = name;
    // The unsigned cast matters where char is signed: the bytes of non-ASCII UTF-8 letters would
    // be negative there and be replaced as control characters.
    for (char& c : safe)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
    // "." and ".." name folders, not files.
    if (safe.find_first_not_of('.') == std::string::npos)
        safe.insert(0, "_");
    return safe;
}

std::string KReportFileStem(const std::string& description, const KPlatform::KLocalTime& when)
{
    return KSafeFileName(description + " " + KFormatUploadTime(when));
}

std::string KToCrlf(const std::string& text)
{
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            // Swallows the LF of a CRLF pair, which would otherwise count as a second line end.
            // Text already in CRLF thus comes out unchanged.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            crlf += "\r\n";
        } else if (text[i] == '\n') {
            crlf += "\r\n";
        } else {
            crlf += text[i];
        }
    }
    return crlf;
}

std::string KBuildBugReportText(const KBuildIdentity& identity, const KBugReportFields& fields,
                                const KPlatform::KLocalTime& when)
{
    std::string text;
    text += identity.GameName + " " + identity.GameVersion + "\r\n";
    text += identity.EngineName + " " + identity.EngineVersion + "\r\n";
    text += identity.LegalLine + " " + identity.Author + "\r\n\r\n";
    text += "Date: " + KFormatUsDate(when.Year, when.Month, when.Day, when.WeekDay) + "\r\n";
    text += "Time: " + KFormatUsTime(when.Hour, when.Minute, when.Second) + "\r\n\r\n";
    text += std::string(64, '-');
    text += "\r\n\r\nDescription of bug: " + KToCrlf(fields.Description);
    text += "\r\n\r\nObserved results:\r\n\r\n" + KToCrlf(fields.Observed);
    text += "\r\n\r\nSteps to reproduce:\r\n\r\n" + KToCrlf(fields.Steps);
    text += "\r\n\r\nExpected results:\r\n\r\n" + KToCrlf(fields.Expected);
    text += "\r\n";
    return text;
}
