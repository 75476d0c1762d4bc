// The application's side of input: initialising the devices, the engine's
// controls and their default bindings, the bindings file, and the engine
// controls the frame evaluates.
#include "core/KApplication.h"
#include "core/KSessionJournal.h"

#include "console/KConsole.h"
#include "input/KControlMgr.h"
#include "input/KInputMgr.h"
#include "menu/KMenuMgr.h"
#include "platform/KPlatformEvents.h"
#include "platform/KPlatformFiles.h"
#include "platform/input/KControllerMappings.h"

namespace {

const KFixedName kGeneral("General"), kUtility("Utility"), kMenus("Menus");
const KFixedName kPause("Pause"), kOpenConsole("OpenConsole"), kScreenshot("Screenshot");
const KFixedName kNavUp("NavUp"), kNavDown("NavDown"), kNavLeft("NavLeft"), kNavRight("NavRight");
const KFixedName kAccept("Accept"), kCancel("Cancel");

// Extra game controller mappings a player may drop into the Config folder.
constexpr const char* kControllerMappingsFile = "gamecontrollerdb.txt";

// DirectInput scan codes the engine frame reads directly.
constexpr int kKeyE = 18, kKeyEnter = 28, kKeyLeftAlt = 56, kKeyPadEnter = 156, kKeyRightAlt = 184;
constexpr int kKeyLeftWindows = 219, kKeyRightWindows = 220;

void Keys(KNameId group, KNameId control, std::initializer_list<int32_t> codes)
{
    for (int32_t code : codes)
        KControlMgr::Instance().AddBinding(group, control, KBinding::Button(KDeviceKeyboard, code));
}

void Bind(KNameId group, KNameId control, std::initializer_list<KBinding> bindings)
{
    for (const KBinding& binding : bindings)
        KControlMgr::Instance().AddBinding(group, control, binding);
}

KBinding Pad(int32_t mask) { return KBinding::Button(KDevicePad, mask); }
KBinding JoyButton(int32_t index) { return KBinding::Button(KDeviceJoystick, index); }

bool NewlyPressed(const KInputMgr& input, int code) { return input.IsKeyDown(code) && !input.WasKeyDown(code); }

// Said once per file and size: every menu that lists devices reads the
// mappings again.
void ReportOversizedMappings(const std::string& path)
{
    static std::string reported;
    const int64_t size = KPlatform::FileSize(path);
    if (size <= int64_t(KControllerMappings::MaxFileBytes))
        return;
    const std::string key = path + '\n' + std::to_string(size);
    if (key == reported)
        return;
    reported = key;
    KConsole::Print("%s: %lld bytes; only its first %llu MB are read", path.c_str(), static_cast<long long>(size),
                    static_cast<unsigned long long>(KControllerMappings::MaxFileBytes >> 20));
}

} // namespace

void KApplication::InitializeInput()
{
    std::string folder = MakeUserFolder(GetConfigFolder());
    std::string mappings = folder.empty() ? std::string() : folder + kControllerMappingsFile;
    if (!mappings.empty())
        ReportOversizedMappings(mappings);
    KInputMgr& input = KInputMgr::Instance();
    input.Initialize(UsePreferredController, mappings);
    input.RefreshPads();
    input.EnableControllers(true);
    input.SelectJoystickByName(Controller);
    input.SetMouseScalar(MouseScalar);
}

void KApplication::RefreshInputDevices()
{
    if (KInputMgr::Exists())
        KInputMgr::Instance().RefreshDevices(UsePreferredController, Controller);
}

void KApplication::HandleInputEvent(const KEvent& event)
{
    if (event.Type == KEventType::DeviceAdded || event.Type == KEventType::DeviceRemoved) {
        RefreshInputDevices();
        return;
    }
    // Keys and the mouse belong to the main window (the null queue of the tests sends id 0).
    if (event.WindowId != 0 && (!MainWindow || event.WindowId != MainWindow->GetId()))
        return;
    if (KInputMgr::Exists())
        KInputMgr::Instance().HandleEvent(event);
}

void KApplication::StoreSelectedController()
{
    if (!KInputMgr::Exists())
        return;
    // A run without any controller attached keeps the player's choice for the next.
    KInputMgr& input = KInputMgr::Instance();
    if (!input.GetJoysticks().empty())
        Controller = input.GetSelectedJoystickName();
}

void KApplication::RegisterEngineControls()
{
    KControlMgr& controls = KControlMgr::Instance();
    controls.AddGroup(kGeneral, false, true);
    controls.AddControl(kGeneral, kPause);
    controls.AddGroup(kUtility, true, true);
    controls.AddControl(kUtility, kOpenConsole);
    controls.AddControl(kUtility, kScreenshot);
    controls.AddGroup(kMenus, false, true);
    for (KNameId control : {KNameId(kNavUp), KNameId(kNavDown), KNameId(kNavLeft), KNameId(kNavRight),
                            KNameId(kAccept), KNameId(kCancel)})
        controls.AddControl(kMenus, control);
}

void KApplication::SetDefaultEngineBindings()
{
    Bind(kGeneral, kPause, {KBinding::Button(KDeviceKeyboard, 1), Pad(KPadStart), JoyButton(9)});
    Keys(kUtility, kOpenConsole, {41, 148});
    Keys(kUtility, kScreenshot, {183, 74, 88});
    Keys(kMenus, kNavUp, {17, 200, 72});
    Bind(kMenus, kNavUp, {Pad(KPadDPadUp), KBinding::Axis(KAxisPadLSY, 1.0f), KBinding::Axis(KAxisJoyHatY, 1.0f),
                          KBinding::Axis(KAxisJoyPosY, -1.0f)});
    Keys(kMenus, kNavDown, {31, 208, 80});
    Bind(kMenus, kNavDown, {Pad(KPadDPadDown), KBinding::Axis(KAxisPadLSY, -1.0f),
                            KBinding::Axis(KAxisJoyHatY, -1.0f), KBinding::Axis(KAxisJoyPosY, 1.0f)});
    Keys(kMenus, kNavLeft, {30, 203, 75});
    Bind(kMenus, kNavLeft, {Pad(KPadDPadLeft), KBinding::Axis(KAxisPadLSX, -1.0f),
                            KBinding::Axis(KAxisJoyHatX, -1.0f), KBinding::Axis(KAxisJoyPosX, -1.0f)});
    Keys(kMenus, kNavRight, {32, 205, 77});
    Bind(kMenus, kNavRight, {Pad(KPadDPadRight), KBinding::Axis(KAxisPadLSX, 1.0f),
                             KBinding::Axis(KAxisJoyHatX, 1.0f), KBinding::Axis(KAxisJoyPosX, 1.0f)});
    Keys(kMenus, kAccept, {28, 57, 156});
    Bind(kMenus, kAccept, {Pad(KPadA), Pad(KPadStart), JoyButton(1), JoyButton(9)});
    Keys(kMenus, kCancel, {1, 14});
    Bind(kMenus, kCancel, {Pad(KPadB), JoyButton(2)});
}

std::string KApplication::GetControlBindingsPath()
{
    std::string folder = MakeUserFolder(GetConfigFolder());
    return folder.empty() ? std::string() : folder + GetControlBindingsFileName();
}

void KApplication::LoadControlBindings()
{
    std::string path = GetControlBindingsPath();
    if (path.empty()) {
        KControlMgr::Instance().ResetToDefaults([this] { SetDefaultEngineBindings(); });
        return;
    }
    KControlMgr::Instance().LoadBindings(path, [this] { SetDefaultEngineBindings(); });
}

void KApplication::SaveControlBindings()
{
    std::string path = GetControlBindingsPath();
    if (!path.empty() && KControlMgr::Exists())
        KControlMgr::Instance().SaveBindings(path);
}

void KApplication::UpdateEngineControls()
{
    bool focused = false;
    if (!KSessionJournal::Instance().ReplayedFocus(focused))
        focused = MainWindow && MainWindow->HasKeyboardFocus();
    if (focused)
        RunEngineControls();
}

void KApplication::RunEngineControls()
{
    KControlMgr& controls = KControlMgr::Instance();
    const bool alt = KInputMgr::Instance().IsKeyDown(kKeyLeftAlt) || KInputMgr::Instance().IsKeyDown(kKeyRightAlt);
    // The console's keys come first: Pause closes an open console rather
    // than opening the pause menu over it, and the menus wait while it is open.
    if (ToggleConsoleFromControls()) {
    } else if (!IsPaused() && controls.IsPressed(kGeneral, kPause)) {
        KMenuMgr::Instance().Push(CreatePauseMenu());
    } else if (IsPaused() && !IsConsoleOpen()) {
        DriveMenus(alt);
    }
    // Taken only now: a menu opened above may have made a new input manager.
    KInputMgr& input = KInputMgr::Instance();
    if (alt && NewlyPressed(input, kKeyE))
        ToggleEditMode();
    if (alt && (NewlyPressed(input, kKeyEnter) || NewlyPressed(input, kKeyPadEnter)))
        ToggleFullscreen();
    if (!Fullscreen && (NewlyPressed(input, kKeyLeftWindows) || NewlyPressed(input, kKeyRightWindows)))
        input.Unacquire();
    if (controls.IsPressed(kUtility, kScreenshot))
        RequestScreenshot();
}

void KApplication::DriveMenus(bool altDown)
{
    KControlMgr& controls = KControlMgr::Instance();
    KMenuMgr& menus = KMenuMgr::Instance();
    auto axis = [&controls](KNameId positive, KNameId negative) {
        return (controls.IsPressedRepeat(kMenus, positive) ? 1.0f : 0.0f) -
               (controls.IsPressedRepeat(kMenus, negative) ? 1.0f : 0.0f);
    };
    // Alt+Enter toggles fullscreen; it must not also accept the selected item.
    const bool accept = controls.IsPressed(kMenus, kAccept) && !altDown;
    menus.NavigationInput(FrameDt, axis(kNavRight, kNavLeft), axis(kNavDown, kNavUp), accept,
                          controls.IsPressed(kMenus, kCancel));
    // The menu that handled the keys may have made a new input manager
    // (menus that list devices do): it is taken only now.
    const KInputMgr& input = KInputMgr::Instance();
    float x = 0.0f, y = 0.0f;
    GetMouseInVirtualPixels(x, y);
    const KMouseRecord& now = input.GetCurrent().mouse;
    const KMouseRecord& before = input.GetPrevious().mouse;
    const bool clicked = (now.Buttons[0] && !before.Buttons[0]) || (now.Buttons[1] && !before.Buttons[1]);
    menus.PointerInput(x, y, clicked);
}
