#pragma once
// KServerDetailsMenu: one listed game: Join and Back, its name, its address
// "(a.b.c.d)" and a line "label: value" per property the host published,
// the label being the key's text in the string table "Porter". The menu
// holds its own copy of the entry, so a refresh behind it changes nothing.
// Join joins that game and returns to the browser.
#include "menu/KMenu.h"
#include "net/KServerEntry.h"

class KServerDetailsMenu : public KMenu {
public:
    static KServerDetailsMenu* Create(const KServerEntry& entry);
    static std::string FormatAddress(const KNetAddress& address);

    KServerEntry Entry;

private:
    static int OnEvent(KMenu* menu, int32_t code, void* data);
};
