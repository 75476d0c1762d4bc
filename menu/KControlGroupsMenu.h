#pragma once
// KControlGroupsMenu: the control groups in the left column, the current
// group's controls with their bound inputs in the right one. Choosing a
// control opens the bindings prompt for it; Reset (after confirmation) puts
// every binding back to its default. The list is rebuilt whenever it may
// have changed, keeping the selection's index.
//
// The right column lists the group the player is on: moving onto a group
// makes it the current one, and the current group carries a mark pointing at
// its controls. A control's inputs run on over as many lines as they need
// inside the menu space, and the rows are drawn as large as the list allows.
#include "menu/KMenu.h"

#include <vector>

class KControlGroupsMenu : public KMenu {
public:
    static KControlGroupsMenu* Create();
    void Rebuild();

    static constexpr int GroupsLabel = 0, ControlsLabel = 1, BackItem = 2, ResetItem = 3, FirstGroupItem = 4;
    // The rows' scale: the largest that fits every row above Back and Reset,
    // never below the smallest.
    static constexpr float LargestRowScale = 1.0f, SmallestRowScale = 0.5f;

    KNameId CurrentGroup;
    int GroupCount = 0;
    int FirstControlItem = 0;
    int ControlCount = 0;
    bool ControlsSelectable = false;
    float RowScale = LargestRowScale;

private:
    static int OnEvent(KMenu* menu, int32_t code, void* data);
    static void OnResetConfirmed(KMenu* owner);
    std::vector<std::string> ControlRows(float scale) const;
    bool RowsFit(float scale) const;
    float FitRowScale() const;
    void AddGroups();
    void AddControls();
    void LinkNeighbours();
    void Activate(int item);
    void FollowSelection();
};

// The names of a control's bound inputs, as the player's language says them.
std::vector<std::string> KBoundInputNameList(KNameId group, KNameId control);
// The same, separated by ", ".
std::string KBoundInputNames(KNameId group, KNameId control);
// "Name: input, input, ..." broken into lines before any input that would
// reach past width at that scale; a single input is never split.
std::string KWrapControlRow(const KFont& font, const std::string& name, const std::vector<std::string>& inputs,
                            float scale, float width);
