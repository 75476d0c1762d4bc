#pragma once
// KMessageMenu: a message and one Back button, for news the player must see
// but need not decide about (the update service could not be reached, the web
// site could not be opened). Accept and Cancel both close it.
#include "menu/KMenu.h"

#include <string>

class KMessageMenu : public KMenu {
public:
    // message is shown as given; the button is backKey of section.
    static KMessageMenu* Create(const std::string& message, const char* section, const char* backKey);

private:
    static int OnEvent(KMenu* menu, int32_t code, void* data);
};
