#pragma once
// The bug report window drawn with ImGui in a window of its own, its controls
// placed by the design's layout for a 650 x 500 client area.
#include "platform/KBugReportWindow.h"

class KImGuiBugReportWindow final : public KBugReportWindow {
public:
    KBugReportAnswer Run(KBugReportWindowFields& fields, const std::function<bool()>& confirmCancel) override;
};
