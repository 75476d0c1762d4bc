#pragma once
// KUpdateMenu: the answer of a patch check. With an update: the new release's
// name in the message, "Restart Now" (closes the menu and quits, so the
// updater starts at once) and "Restart Later" (it starts at the next exit).
// Without one: "You have the latest version" and Back. Cancel moves to the
// last button rather than closing, so the answer is always read.
//
// Where the check's result comes from belongs to the online services; this
// menu only shows what it is given.
#include "menu/KMenu.h"

class KUpdateMenu : public KMenu {
public:
    static KUpdateMenu* Create(bool updateAvailable, const std::string& releaseName, bool choked);

    bool UpdateAvailable = false;

private:
    static int OnEvent(KMenu* menu, int32_t code, void* data);
};

// KUpdateWaitingMenu: "Checking for updates" with dots counting on the frame
// clock, until the check's answer replaces it.
class KUpdateWaitingMenu : public KMenu {
public:
    static KUpdateWaitingMenu* Create();
    // 0..3 dots: floor(time x 4) mod 4.
    static int DotCount(float realTime);

private:
    static int OnEvent(KMenu* menu, int32_t code, void* data);
    std::string Texts[4]; // with 0 to 3 dots, made once
    int ShownDots = -1;
};
