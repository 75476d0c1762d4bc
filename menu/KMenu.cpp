/*
 * Supplies what the concrete menus share: creating items in the application's font, looking up
 * their text, and restarting input. The add functions all end in AddItem, which appends, so an
 * item's index is the order in which it was added, and menus use those indices as constants.
 */
#include "menu/KMenu.h"

#include "content/KStrings.h"
#include "core/KApplication.h"
#include "input/KInputMgr.h"
#include "render/text/KFont.h"

KMenu::~KMenu() { DeleteItems(); }

int KMenu::AddItem(KMenuElement* item)
{
    Items.Add(item);
    return Items.Count() - 1;
}

KMenuElement* KMenu::AddButton(const char* section, const char* key, float x, float y, int32_t kind)
{
    return AddButtonText(Text(section, key), x, y, kind);
}

KMenuElement* KMenu::AddLabel(const char* section, const char* key, float x, float y)
{
    return AddLabelText(Text(section, key), x, y);
}

KMenuElement* KMenu::AddButtonText(const std::string& text, float x, float y, int32_t kind)
{
    KMenuElement* item = new KMenuElement(kind, text, x, y, MenuFont());
    AddItem(item);
    return item;
}

KMenuElement* KMenu::AddLabelText(const std::string& text, float x, float y)
{
    KMenuElement* item = new KMenuLabel(KMenuButton, text, x, y, MenuFont());
    AddItem(item);
    return item;
}

void KMenu::DeleteItems()
{
    for (KMenuElement* item : Items)
        delete item;
    // Emptied after the deletes, so the menu can be filled again and the destructor does not free
    // the items twice.
    Items.Clear();
}

int KMenu::FindItem(KNameId id) const
{
    // With duplicate ids the first item wins.
    for (int i = 0; i < Items.Count(); ++i)
        if (Items[i] && Items[i]->Id == id)
            return i;
    return -1;
}

std::string KMenu::Text(const char* section, const char* key)
{
    return KStrings::Instance().Lookup("Menus", section, key);
}

KFont* KMenu::MenuFont()
{
    KApplication* application = KApplication::Peek();
    // Null without an application, so callers have to test the result.
    return application ? application->GetMenuFont() : nullptr;
}

float KMenu::LineHeight()
{
    KFont* font = MenuFont();
    return font ? float(font->GetLineHeight()) : 0.0f;
}

void KMenu::RefreshInput()
{
    KApplication* application = KApplication::Peek();
    if (!application)
        return;
    // The old manager is gone after this, so a reference to it must not be kept across the call;
    // menus fetch Instance() afterwards.
    KInputMgr::Destroy();
    application->InitializeInput();
    // A new manager's snapshots start empty: without two polls a key still
    // held from the press that opened the menu would read as newly pressed,
    // and the bindings prompt would take it as the new binding.
    KInputMgr::Instance().Poll(0.0f);
    KInputMgr::Instance().Poll(0.0f);
}
