#include "platform/dialogs/KImGuiSetupDialog.h"

#include "platform/KTextEncoding.h"
#include "platform/dialogs/KImGuiWindow.h"

#include <imgui.h>

#include <algorithm>

namespace {

// Dialog units to pixels for the 8-point dialog font.
constexpr float kUnitX = 6.0f / 4.0f;
constexpr float kUnitY = 13.0f / 8.0f;
constexpr float kDialogWidth = 438.0f;
constexpr float kDialogHeight = 106.0f;
// Idle wait between frames while the player does nothing.
constexpr int kFrameWaitMs = 50;

ImVec2 Units(float x, float y) { return ImVec2(x * kUnitX, y * kUnitY); }

struct KUtf8Texts {
    std::string VideoOpts, MiscOpts, ScreenRes, Fullscreen, VSync, UploadStats, OnceOnly, AutoPatch;
    std::vector<std::string> Resolutions;
};

KUtf8Texts ToUtf8(const KSetupDialogTexts& texts, const KSetupDialogChoices& choices)
{
    using KPlatform::Cp1252ToUtf8;
    KUtf8Texts utf8{Cp1252ToUtf8(texts.VideoOpts),  Cp1252ToUtf8(texts.MiscOpts),   Cp1252ToUtf8(texts.ScreenRes),
                    Cp1252ToUtf8(texts.Fullscreen), Cp1252ToUtf8(texts.VSync),      Cp1252ToUtf8(texts.UploadStats),
                    Cp1252ToUtf8(texts.OnceOnly),   Cp1252ToUtf8(texts.AutoPatch), {}};
    for (const std::string& item : choices.Resolutions)
        utf8.Resolutions.push_back(Cp1252ToUtf8(item));
    return utf8;
}

// The look of a plain dialog: light grey face, dark text, white fields.
void ApplyDialogStyle()
{
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(0.0f, 0.0f);
    style.WindowRounding = style.FrameRounding = style.PopupRounding = 0.0f;
    style.WindowBorderSize = 0.0f;
    style.FrameBorderSize = 1.0f;
    style.FramePadding = ImVec2(4.0f, 3.0f);
    style.ItemSpacing = ImVec2(8.0f, 4.0f);
    style.Colors[ImGuiCol_WindowBg] = ImVec4(0.94f, 0.94f, 0.94f, 1.0f);
    style.Colors[ImGuiCol_FrameBg] = ImVec4(1.0f, 1.0f, 1.0f, 1.0f);
    style.Colors[ImGuiCol_Border] = ImVec4(0.48f, 0.48f, 0.48f, 1.0f);
    style.Colors[ImGuiCol_Button] = ImVec4(0.88f, 0.88f, 0.88f, 1.0f);
    style.Colors[ImGuiCol_CheckMark] = ImVec4(0.0f, 0.0f, 0.0f, 1.0f);
}

// A frame with its caption cut into the top edge, as a group box is drawn.
void GroupBox(const std::string& label, float x, float y, float width, float height)
{
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetWindowPos();
    const ImVec2 min = ImVec2(origin.x + x * kUnitX, origin.y + y * kUnitY);
    const ImVec2 max = ImVec2(min.x + width * kUnitX, min.y + height * kUnitY);
    const float lineY = min.y + ImGui::GetFontSize() * 0.5f;
    const ImU32 line = IM_COL32(160, 160, 160, 255);
    draw->AddRect(ImVec2(min.x, lineY), max, line);
    const ImVec2 textPos = ImVec2(min.x + 6.0f, min.y);
    const ImVec2 textSize = ImGui::CalcTextSize(label.c_str());
    const float textRight = std::min(textPos.x + textSize.x + 2.0f, max.x - 6.0f);
    draw->AddRectFilled(ImVec2(textPos.x - 2.0f, min.y), ImVec2(textRight, lineY + 1.0f),
                        ImGui::GetColorU32(ImGuiCol_WindowBg));
    draw->PushClipRect(ImVec2(textPos.x, min.y), ImVec2(textRight, max.y), true);
    draw->AddText(textPos, ImGui::GetColorU32(ImGuiCol_Text), label.c_str());
    draw->PopClipRect();
}

// A check box whose text wraps at the right edge of its control rectangle:
// a sentence longer than the design's placeholder reads whole on a second
// line instead of being cut off. A click on the text ticks the box too.
void CheckBox(const char* id, const std::string& label, bool& value, float x, float y, float width)
{
    ImGui::SetCursorPos(Units(x, y));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2.0f, 0.0f));
    ImGui::PushID(id);
    ImGui::Checkbox("##box", &value);
    ImGui::PopID();
    ImGui::PopStyleVar();
    ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
    ImGui::PushTextWrapPos((x + width) * kUnitX);
    ImGui::TextUnformatted(label.c_str());
    ImGui::PopTextWrapPos();
    if (ImGui::IsItemClicked())
        value = !value;
}

// A label cut where the next control begins.
void StaticText(const std::string& text, float x, float y, float width, float height)
{
    const ImVec2 origin = ImGui::GetWindowPos();
    const ImVec2 min = ImVec2(origin.x + x * kUnitX, origin.y + y * kUnitY);
    ImGui::PushClipRect(min, ImVec2(min.x + width * kUnitX, min.y + height * kUnitY + 4.0f), true);
    ImGui::SetCursorPos(Units(x, y));
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopClipRect();
}

void ResolutionList(const std::vector<std::string>& items, int& selected)
{
    ImGui::SetCursorPos(Units(94.0f, 21.0f));
    ImGui::SetNextItemWidth(113.0f * kUnitX);
    const char* preview = selected >= 0 && selected < int(items.size()) ? items[size_t(selected)].c_str() : "";
    if (!ImGui::BeginCombo("##ScreenRes", preview))
        return;
    for (int i = 0; i < int(items.size()); ++i) {
        if (ImGui::Selectable(items[size_t(i)].c_str(), i == selected))
            selected = i;
        if (i == selected)
            ImGui::SetItemDefaultFocus();
    }
    ImGui::EndCombo();
}

bool Button(const char* label, float x, float y)
{
    ImGui::SetCursorPos(Units(x, y));
    return ImGui::Button(label, Units(50.0f, 14.0f));
}

bool KeyPressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

// One frame of the dialog; true when the player answered.
bool DrawDialog(const KUtf8Texts& texts, KSetupDialogChoices& choices, KSetupDialogAnswer& answer)
{
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("Initial Setup", nullptr, flags);
    GroupBox(texts.VideoOpts, 7.0f, 7.0f, 210.0f, 71.0f);
    GroupBox(texts.MiscOpts, 225.0f, 7.0f, 206.0f, 71.0f);
    StaticText(texts.ScreenRes, 29.0f, 23.0f, 63.0f, 8.0f);
    ResolutionList(texts.Resolutions, choices.Selected);
    // The table's texts are longer than the design's placeholders: a check
    // box's text may run on to the inner edge of its group, and wraps there.
    CheckBox("1002", texts.VSync, choices.VSync, 94.0f, 43.0f, 119.0f);
    CheckBox("1001", texts.Fullscreen, choices.Fullscreen, 94.0f, 60.0f, 119.0f);
    CheckBox("1007", texts.UploadStats, choices.UploadStats, 244.0f, 23.0f, 183.0f);
    CheckBox("1009", texts.OnceOnly, choices.UploadStatsOnceOnly, 258.0f, 39.0f, 169.0f);
    CheckBox("1008", texts.AutoPatch, choices.AutoPatch, 244.0f, 56.0f, 183.0f);
    bool answered = false;
    if (Button("OK", 325.0f, 85.0f)) {
        answer = KSetupDialogAnswer::Ok;
        answered = true;
    }
    if (Button("Cancel", 381.0f, 85.0f)) {
        answer = KSetupDialogAnswer::Cancel;
        answered = true;
    }
    // Enter is the default button's; Escape cancels unless it closes the list.
    const bool listOpen = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
    if (!answered && !listOpen && (KeyPressed(ImGuiKey_Enter) || KeyPressed(ImGuiKey_KeyPadEnter))) {
        answer = KSetupDialogAnswer::Ok;
        answered = true;
    }
    if (!answered && !listOpen && KeyPressed(ImGuiKey_Escape)) {
        answer = KSetupDialogAnswer::Cancel;
        answered = true;
    }
    ImGui::End();
    return answered;
}

} // namespace

KSetupDialogAnswer KImGuiSetupDialog::Run(const KSetupDialogTexts& texts, KSetupDialogChoices& choices)
{
    KImGuiWindow window;
    const ImVec2 size = Units(kDialogWidth, kDialogHeight);
    // No display to show it on: answer as a non-interactive run does.
    if (!window.Open(KPlatform::Cp1252ToUtf8(texts.Caption), int32_t(size.x), int32_t(size.y)))
        return KSetupDialogAnswer::Ok;
    ApplyDialogStyle();
    const KUtf8Texts utf8 = ToUtf8(texts, choices);
    KSetupDialogChoices edited = choices;
    KSetupDialogAnswer answer = KSetupDialogAnswer::Cancel;
    for (;;) {
        bool closeRequested = false;
        window.BeginFrame(kFrameWaitMs, closeRequested);
        const bool answered = DrawDialog(utf8, edited, answer);
        window.EndFrame();
        if (closeRequested) {
            answer = KSetupDialogAnswer::Cancel;
            break;
        }
        if (answered)
            break;
    }
    window.Close();
    if (answer == KSetupDialogAnswer::Ok)
        choices = edited;
    return answer;
}
