#pragma once
// KControlGroupsMenu: the control groups in the left column, the current
// group's controls with their bound inputs in the right one. Choosing a
// control opens the bindings prompt for it; Reset (after confirmation) puts
// every binding back to its default. The list is rebuilt whenever it may
// have changed, keeping the selection's index.
#include "menu/KMenu.h"

class KControlGroupsMenu : public KMenu {
public:
    static KControlGroupsMenu* Create();
    void Rebuild();

    static constexpr int GroupsLabel = 0, ControlsLabel = 1, BackItem = 2, ResetItem = 3, FirstGroupItem = 4;

    KNameId CurrentGroup;
    int GroupCount = 0;
    int FirstControlItem = 0;
    int ControlCount = 0;
    bool ControlsSelectable = false;

private:
    static int OnEvent(KMenu* menu, int32_t code, void* data);
    static void OnResetConfirmed(KMenu* owner);
    void AddGroups();
    void AddControls();
    void LinkNeighbours();
    void Activate(int item);
};

// The names of a control's bound inputs, as the player's language says them,
// separated by ", ".
std::string KBoundInputNames(KNameId group, KNameId control);
