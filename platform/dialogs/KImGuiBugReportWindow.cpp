/*
 * Shows the bug report form in its own window and runs it until the player submits or cancels. Run
 * opens the window, sets the style and then loops: each round begins a frame, lets DrawWindow lay
 * out and draw the fields, ends the frame and acts on the answer. Editing happens on a copy of the
 * caller's fields, which is written back on both ways out of the loop. ImGui keeps no widgets
 * between frames, so the text lives in that copy.
 */
#include "platform/dialogs/KImGuiBugReportWindow.h"

#include "platform/dialogs/KImGuiWindow.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

namespace {

constexpr int kClientWidth = 650;
constexpr int kClientHeight = 500;
constexpr int kFrameWaitMs = 50;

// The look of a plain window: button-face grey, dark text, white fields.
void ApplyWindowStyle()
{
    // Must come first, since it sets the whole colour table and would wipe out the colours chosen
    // below.
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(0.0f, 0.0f);
    style.WindowRounding = style.FrameRounding = 0.0f;
    style.WindowBorderSize = 0.0f;
    style.FrameBorderSize = 1.0f;
    style.FramePadding = ImVec2(4.0f, 5.0f);
    style.Colors[ImGuiCol_WindowBg] = ImVec4(0.94f, 0.94f, 0.94f, 1.0f);
    style.Colors[ImGuiCol_FrameBg] = ImVec4(1.0f, 1.0f, 1.0f, 1.0f);
    style.Colors[ImGuiCol_Border] = ImVec4(0.48f, 0.48f, 0.48f, 1.0f);
    style.Colors[ImGuiCol_Button] = ImVec4(0.88f, 0.88f, 0.88f, 1.0f);
}

void Place(const KBugReportRect& rect) { ImGui::SetCursorPos(ImVec2(float(rect.X), float(rect.Y))); }

// A rectangle the layout made smaller than nothing (a tiny window) still draws.
ImVec2 SizeOf(const KBugReportRect& rect) { return ImVec2(float(std::max(rect.Width, 1)), float(std::max(rect.Height, 1))); }

void Label(const char* text, const KBugReportRect& rect)
{
    Place(rect);
    ImGui::TextUnformatted(text);
}

void MultiLine(const char* id, std::string& text, const KBugReportRect& rect)
{
    Place(rect);
    // ImGui takes a zero size as a default and a negative one as a distance from the edge; the
    // minimum of 1 in SizeOf avoids both.
    ImGui::InputTextMultiline(id, &text, SizeOf(rect));
}

// One frame; true when the player pressed Submit or asked to cancel.
bool DrawWindow(KBugReportWindowFields& fields, bool& submit)
{
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Computed anew in each frame, so the fields follow the window when its size changes.
    const KBugReportLayout layout = ComputeBugReportLayout(int(display.x), int(display.y));
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(display);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("Bug Report", nullptr, flags);
    Label("Description of bug", layout.Label1);
    Place(layout.Description);
    ImGui::SetNextItemWidth(float(layout.Description.Width));
    // The ## prefix hides the label but still gives the field its own id; the visible caption is
    // drawn separately by Label. A single-line field takes only a width, its height coming from
    // the font and padding.
    ImGui::InputText("##Description", &fields.Description);
    Label("Observed results", layout.Label2);
    MultiLine("##Observed", fields.Observed, layout.Observed);
    Label("Steps to reproduce", layout.Label3);
    MultiLine("##Steps", fields.Steps, layout.Steps);
    Label("Expected results", layout.Label4);
    MultiLine("##Expected", fields.Expected, layout.Expected);
    bool answered = false;
    Place(layout.Submit);
    if (ImGui::Button("Submit", SizeOf(layout.Submit))) {
        submit = true;
        answered = true;
    }
    Place(layout.Cancel);
    if (ImGui::Button("Cancel", SizeOf(layout.Cancel))) {
        submit = false;
        answered = true;
    }
    // Escape cancels, as a dialog's does; Enter belongs to the fields.
    if (!answered && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
        submit = false;
        answered = true;
    }
    ImGui::End();
    return answered;
}

} // namespace

KBugReportAnswer KImGuiBugReportWindow::Run(KBugReportWindowFields& fields, const std::function<bool()>& confirmCancel)
{
    KImGuiWindow window;
    // When the window cannot open, the answer is Cancel and the caller's fields stay untouched.
    if (!window.Open("Bug Report", kClientWidth, kClientHeight))
        return KBugReportAnswer::Cancel;
    ApplyWindowStyle();
    KBugReportWindowFields edited = fields;
    for (;;) {
        bool closeRequested = false, submit = false;
        window.BeginFrame(kFrameWaitMs, closeRequested);
        const bool answered = DrawWindow(edited, submit);
        window.EndFrame();
        // Checked before the close request, so Submit wins when both arrive in the same frame, and
        // it asks for no confirmation.
        if (answered && submit)
            break;
        // The question is put after EndFrame, with no frame half drawn. An empty function counts
        // as consent; a refusal continues the loop with the typed text intact.
        if ((answered || closeRequested) && (!confirmCancel || confirmCancel())) {
            window.Close();
            // Cancelling hands the text back too, so the caller can keep what was typed.
            fields = edited;
            return KBugReportAnswer::Cancel;
        }
    }
    window.Close();
    fields = edited;
    return KBugReportAnswer::Submit;
}
