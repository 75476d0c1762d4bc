#pragma once
// The bug report window as the system shows it: a window of its own titled
// "Bug Report" with a one-line field (short description), three multi-line
// fields (observed results, steps to reproduce, expected results), their
// labels, and Submit and Cancel. What the fields mean and what Submit does
// with them is the crash subsystem's business (crash/KCrashReport.h).
//
// Texts are UTF-8 in and out; the multi-line fields give LF line ends.
// Cancel, Escape and the close box ask the confirmCancel question; the window
// closes only when it answers true. Run never blocks under
// KILN_NONINTERACTIVE=1 or without a display: the null window answers Cancel.
#include <functional>
#include <memory>
#include <string>

struct KBugReportWindowFields {
    std::string Description;
    std::string Observed;
    std::string Steps;
    std::string Expected;
};

enum class KBugReportAnswer { Submit, Cancel };

class KBugReportWindow {
public:
    virtual ~KBugReportWindow() = default;
    // Modal; the fields hold what the player left in them.
    virtual KBugReportAnswer Run(KBugReportWindowFields& fields, const std::function<bool()>& confirmCancel) = 0;

    static std::unique_ptr<KBugReportWindow> Create();
};

class KNullBugReportWindow final : public KBugReportWindow {
public:
    KBugReportAnswer Run(KBugReportWindowFields& fields, const std::function<bool()>& confirmCancel) override;
};

// The layout of the design's window for a client area of width x height (at
// least 200 x 100): rectangles as x, y, width, height.
struct KBugReportRect {
    int X, Y, Width, Height;
};
struct KBugReportLayout {
    KBugReportRect Submit, Cancel, Label1, Description, Label2, Observed, Label3, Steps, Label4, Expected;
};
KBugReportLayout ComputeBugReportLayout(int clientWidth, int clientHeight);
