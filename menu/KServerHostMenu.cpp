/*
 * Lets the player type a name and host a session. Each draw event runs ReadKeys, which sends
 * presses and repeats through Type and then records whether a typing key is held. Navigation,
 * accept and cancel events consult that record, so a key that types does not also drive the menu.
 * On accept, the name goes to the application before hosting starts, because HostSession is given
 * no name.
 */
#include "menu/KServerHostMenu.h"

#include "console/prompt/KConsoleKeys.h"
#include "core/KApplication.h"
#include "input/KInputMgr.h"
#include "menu/KMenuMgr.h"

namespace {

const char* const kSection = "ServerHost";
constexpr int kEscape = 1;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

} // namespace

KServerHostMenu* KServerHostMenu::Create()
{
    auto* menu = new KServerHostMenu();
    menu->Callback = OnEvent;
    menu->HandlesCancel = true;
    menu->AddButton(kSection, "Host", 512.0f, 448.0f);
    menu->AddButton(kSection, "Back", 512.0f, 512.0f);
    menu->AddLabel(kSection, "Help", 512.0f, 256.0f);
    // This is the fourth item, the one FieldItem refers to, and its text is what ShowName makes of
    // an empty name.
    menu->AddLabelText("_", 512.0f, 352.0f);
    return menu;
}

bool KServerHostMenu::Type(int code, bool shift, bool capsLock)
{
    // Backspace is handled before the length test, so it still works on a name that is already
    // full.
    if (code == KConsoleScan::Backspace) {
        if (Name.empty())
            return false;
        Name.pop_back();
        return true;
    }
    const KConsoleKey* key = KFindConsoleKey(code);
    if (!key || Name.size() >= MaxNameLength)
        return false;
    // For letters, Shift and Caps Lock cancel out: either one alone gives upper case, both
    // together give lower case. Other keys follow Shift alone.
    const bool upper = IsLetter(key->Lower) ? shift != capsLock : shift;
    Name += upper ? key->Upper : key->Lower;
    return true;
}

void KServerHostMenu::ShowName()
{
    if (KMenuElement* field = GetItem(FieldItem))
        field->SetText(Name + "_");
}

// Presses in the order they happened, each with its own modifiers, then the
// keys held since an earlier frame at the engine's repeat rate.
void KServerHostMenu::ReadKeys(KInputMgr& input)
{
    using namespace KConsoleScan;
    bool changed = false;
    // A tap shorter than a frame is pressed and released before anyone looks:
    // it counts as held for this frame.
    bool held = input.IsKeyDown(Backspace);
    const KKeyPress* presses = input.GetKeyPresses();
    for (size_t i = 0; i < input.GetKeyPressCount(); ++i) {
        const int code = presses[i].Code;
        // The press is typed right here, so its repeat timing starts afresh before the loop below
        // asks about held keys.
        input.RestartKeyRepeat(code);
        held |= code == Backspace || KFindConsoleKey(code) != nullptr;
        // The |= operator does not short-circuit, so Type runs for each press even when changed is
        // already true; || would lose the later characters.
        changed |= Type(code, presses[i].Modifiers & KModShift, presses[i].Modifiers & KModCapsLock);
    }
    // Held keys carry no recorded modifiers, so repeats use the present state of Shift and Caps
    // Lock.
    const bool shift = input.IsKeyDown(LeftShift) || input.IsKeyDown(RightShift);
    for (size_t i = 0; i < KConsoleCharacterKeyCount; ++i) {
        const int code = KConsoleCharacterKeys[i].Code;
        held |= input.IsKeyDown(code);
        if (input.KeyHeldRepeat(code))
            changed |= Type(code, shift, input.IsCapsLockOn());
    }
    // Type ignores both modifiers for Backspace, so the false for Caps Lock has no effect.
    if (input.KeyHeldRepeat(Backspace))
        changed |= Type(Backspace, shift, false);
    if (changed)
        ShowName();
    // Selected is saved only on frames without a typing key, so the saved value dates from before
    // the key could move it. The arrow cases in OnEvent put it back.
    TypingKeyHeld = held;
    if (!held)
        SelectedBeforeTyping = Selected;
}

void KServerHostMenu::Accept()
{
    KApplication& app = *KApplication::Get();
    if (Selected == HostItem) {
        // An empty name leaves the earlier ServerName in place, and hosting still goes ahead.
        if (!Name.empty())
            app.ServerName = KName(Name);
        app.HostSession();
    }
    if (Selected == HostItem || Selected == BackItem)
        KMenuMgr::Instance().Pop();
}

int KServerHostMenu::OnEvent(KMenu* menu, int32_t code, void*)
{
    auto& self = *static_cast<KServerHostMenu*>(menu);
    switch (code) {
    case KMenuEventDraw: self.ReadKeys(KInputMgr::Instance()); break;
    case KMenuEventUp:
    case KMenuEventDown:
    case KMenuEventLeft:
    case KMenuEventRight:
        if (self.TypingKeyHeld)
            self.Selected = self.SelectedBeforeTyping;
        break;
    case KMenuEventAccept:
        if (!self.TypingKeyHeld)
            self.Accept();
        break;
    case KMenuEventCancel:
        if (!self.TypingKeyHeld || KInputMgr::Instance().IsKeyDown(kEscape))
            KMenuMgr::Instance().Pop();
        break;
    default: break;
    }
    return 0;
}
