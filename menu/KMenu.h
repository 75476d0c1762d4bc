#pragma once
// KMenu: the record every menu begins with. A menu is data (its items, the
// selection, colours and fade times) plus one callback that receives every
// event; concrete menus derive only to append the fields their callback
// needs (the copies of the settings an option menu edits, the owner of a
// confirmation), never to override behaviour.
//
// A menu owns its items. The manager owns the menu once it is pushed and
// deletes it when it is popped or closed.
#include "base/KArray.h"
#include "menu/KMenuElement.h"
#include "menu/KMenuEvents.h"

#include <string>

class KMenu;
class KFont;

// The return value is not used; it is there for the callbacks' symmetry with
// other event handlers.
using KMenuCallback = int (*)(KMenu* menu, int32_t code, void* data);

class KMenu {
public:
    KMenu() = default;
    virtual ~KMenu();
    KMenu(const KMenu&) = delete;
    KMenu& operator=(const KMenu&) = delete;

    // Takes ownership; returns the item's index.
    int AddItem(KMenuElement* item);
    // Items in the application's menu font, their text from the table "Menus".
    KMenuElement* AddButton(const char* section, const char* key, float x, float y, int32_t kind = KMenuButton);
    KMenuElement* AddLabel(const char* section, const char* key, float x, float y);
    KMenuElement* AddButtonText(const std::string& text, float x, float y, int32_t kind = KMenuButton);
    KMenuElement* AddLabelText(const std::string& text, float x, float y);
    void DeleteItems();

    KMenuElement* GetItem(int index) const
    {
        return index >= 0 && index < Items.Count() ? Items[index] : nullptr;
    }
    KMenuElement* GetSelectedItem() const { return GetItem(Selected); }
    // The index of the item with that id, or -1.
    int FindItem(KNameId id) const;

    // Lookup("Menus", section, key).
    static std::string Text(const char* section, const char* key);
    static KFont* MenuFont();
    // The application's menu font's line height; 0 without a font.
    static float LineHeight();
    // Destroys the input manager and initialises input again, so controllers
    // connected since show up; run by the menus that list devices or bindings.
    static void RefreshInput();

    KArray<KMenuElement*> Items;
    int32_t Selected = 0;
    uint32_t SelectedColor = 0xFFFFFFFF;
    uint32_t NormalColor = 0xFF808080; // selectable items that are not selected
    uint32_t LabelColor = 0xFFC0C0C0;  // items that cannot be selected
    float FadeInTime = 0.25f;  // seconds of RealTime
    float FadeOutTime = 0.25f;
    // The framework leaves Cancel to the callback instead of closing the menu.
    bool HandlesCancel = false;
    KMenuCallback Callback = nullptr;
};
