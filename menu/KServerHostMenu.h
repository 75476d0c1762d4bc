#pragma once
// KServerHostMenu: names the game to host. Items: Host, Back, the help text
// and the name field (at most 24 characters, typed with the console's key
// table: letters follow Shift and Caps Lock, held keys repeat, Backspace
// deletes the last character). Host stores a non-empty name as the
// ServerName setting, starts hosting and closes the menu.
//
// The menu's own keys overlap the typing keys (W A S D move, Space accepts,
// Backspace cancels): while a typing key is held the selection stays where
// it was (or while one was pressed this frame) and Accept and Cancel do nothing, so a name is never cut short by
// its own letters. Escape still closes the menu.
#include "menu/KMenu.h"

class KInputMgr;

class KServerHostMenu : public KMenu {
public:
    static constexpr size_t MaxNameLength = 24;
    static constexpr int HostItem = 0;
    static constexpr int BackItem = 1;
    static constexpr int FieldItem = 3;

    static KServerHostMenu* Create();
    // One character or Backspace (scan code 14); false when nothing changed.
    bool Type(int code, bool shift, bool capsLock);
    const std::string& GetName() const { return Name; }

private:
    static int OnEvent(KMenu* menu, int32_t code, void* data);
    void ReadKeys(KInputMgr& input);
    void ShowName();
    void Accept();

    std::string Name;
    bool TypingKeyHeld = false;
    int32_t SelectedBeforeTyping = 0;
};
