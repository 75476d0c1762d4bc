/*
 * Builds one message from a failure code, the caller's text and its source location, looks up the
 * code's wording in a local table and shows the result in a modal box.
 */
#include "content/KErrorBox.h"

#include "base/KText.h"
#include "platform/KPlatformDialogs.h"

namespace {

struct KSystemError {
    int Code;
    const char* Text;
};

const KSystemError kSystemErrors[] = {
    {0, "The operation completed successfully."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {5, "Access is denied."},
    {8, "Not enough memory resources are available to process this command."},
    {13, "The data is invalid."},
    {30, "The system cannot read from the specified device."},
    {206, "The filename or extension is too long."},
};

} // namespace

const char* KSystemErrorText(int code)
{
    // A code with no row, such as 4, runs through the loop to the generic text, so the result is
    // never null.
    for (const KSystemError& error : kSystemErrors)
        if (error.Code == code)
            return error.Text;
    return "Unknown error.";
}

bool ShowErrorBox(int code, const char* message, const char* function, const char* file, int line)
{
    // Only message may be null and then prints as empty; function and file go straight to %s and
    // must be real strings.
    std::string text = KFormatString("%s\r\n\r\nError code %d: %s\r\nFunction: %s\r\nFile: %s\r\nLine: %d",
                                     message ? message : "", code, KSystemErrorText(code), function, file, line);
    KPlatform::ShowMessageBox("Error", text, KPlatform::KBoxButtons::Ok, KPlatform::KBoxIcon::Error,
                              KPlatform::KBoxAnswer::Ok);
    return false;
}
