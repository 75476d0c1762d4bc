#pragma once
// KGameOptionsMenu: the game's own options. The engine has none of its own,
// only Back; a game adds on/off switches, each bound by section and key to a
// boolean setting it registered, so the engine needs to know nothing of what
// they mean.
//
// It keeps the option menus' pattern: the switches edit copies, and leaving
// with a change asks "ConfirmChanges" first. Yes writes each copy through the
// settings registry - the setting's change callback runs and Config.ini keeps
// it - and No drops them.
#include "content/KNameTable.h"
#include "menu/KMenu.h"

#include <string>
#include <vector>

class KGameOptionsMenu : public KMenu {
public:
    static constexpr int BackItem = 0;

    struct Switch {
        KNameId Section;
        KNameId Key;
        std::string Label;
        bool On = false;
    };

    static KGameOptionsMenu* Create();
    // Adds "< label: On >" (or Off) below the switches already there, for the
    // boolean setting key of section; label is Lookup(table,
    // "GameOptionsMenu", key). False, adding nothing, when no such setting
    // is registered.
    bool AddSwitch(const char* table, const char* section, const char* key);
    static void Apply(KMenu* menu);

    bool Changed = false;
    std::vector<Switch> Switches; // switch i is item i + 1

private:
    static int OnEvent(KMenu* menu, int32_t code, void* data);
    void Toggle(int item);
    void UpdateText(size_t index);
};
