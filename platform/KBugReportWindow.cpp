/*
 * Picks the bug report window for the session and computes where its controls sit. A
 * non-interactive run gets a window that answers Cancel at once, so nothing waits for a person.
 */
#include "platform/KBugReportWindow.h"

#include "platform/KPlatformSystem.h"
#include "platform/dialogs/KImGuiBugReportWindow.h"

#include <algorithm>

std::unique_ptr<KBugReportWindow> KBugReportWindow::Create()
{
    if (KPlatform::IsNonInteractive())
        return std::make_unique<KNullBugReportWindow>();
    return std::make_unique<KImGuiBugReportWindow>();
}

KBugReportAnswer KNullBugReportWindow::Run(KBugReportWindowFields&, const std::function<bool()>&)
{
    return KBugReportAnswer::Cancel;
}

KBugReportLayout ComputeBugReportLayout(int clientWidth, int clientHeight)
{
    const int W = std::max(clientWidth, 200), H = std::max(clientHeight, 100);
    // The three text boxes share the height left after 146 fixed pixels. At H = 446 each gets 100:
    // the last ends at 407, 8 above the buttons at 415.
    const int w = W - 16, h = (H - 146) / 3;
    KBugReportLayout layout;
    layout.Submit = {W - 144, H - 31, 64, 23};
    layout.Cancel = {W - 72, H - 31, 64, 23};
    layout.Label1 = {8, 8, w, 16};
    layout.Description = {8, 24, w, 23};
    layout.Label2 = {8, 51, w, 16};
    layout.Observed = {8, 67, w, h};
    layout.Label3 = {8, h + 71, w, 16};
    layout.Steps = {8, h + 87, w, h};
    layout.Label4 = {8, 2 * h + 91, w, 16};
    layout.Expected = {8, 2 * h + 107, w, h};
    return layout;
}
