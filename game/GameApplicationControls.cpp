// The game's controls: the "Gameplay" group, updated once per game step, with
// a stick over the four movement controls, and their default bindings.
#include "game/GameApplication.h"

#include "input/KControlMgr.h"
#include "input/KInputState.h"

namespace {

const KFixedName kGameplay("Gameplay");
const KFixedName kMoveUp("MoveUp"), kMoveDown("MoveDown"), kMoveLeft("MoveLeft"), kMoveRight("MoveRight");
const KFixedName kFire("Fire");

void Bind(KNameId control, std::initializer_list<KBinding> bindings)
{
    for (const KBinding& binding : bindings)
        KControlMgr::Instance().AddBinding(kGameplay, control, binding);
}

KBinding Key(int32_t code) { return KBinding::Button(KDeviceKeyboard, code); }
KBinding Mouse(int32_t button) { return KBinding::Button(KDeviceMouse, button); }
KBinding Pad(int32_t mask) { return KBinding::Button(KDevicePad, mask); }
KBinding Joy(int32_t button) { return KBinding::Button(KDeviceJoystick, button); }
KBinding Axis(int32_t axis, float scale) { return KBinding::Axis(axis, scale); }

} // namespace

void GameApplication::RegisterEngineControls()
{
    // The game's group comes first, so the groups stand "Gameplay", "General",
    // "Utility", "Menus" in the manager and in the bindings file.
    KControlMgr& controls = KControlMgr::Instance();
    controls.AddGroup(kGameplay, true, false);
    for (KNameId control : {KNameId(kMoveUp), KNameId(kMoveDown), KNameId(kMoveLeft), KNameId(kMoveRight),
                            KNameId(kFire)})
        controls.AddControl(kGameplay, control);
    if (KControlStick* stick = controls.AddStick(kGameplay, kMoveUp, kMoveDown, kMoveRight, kMoveLeft)) {
        // The fourth power of the deflection: fine aim near the centre, and
        // two keys held together give a unit diagonal.
        stick->exponent = 4.0f;
        stick->rampStart = 1.0f;
        stick->rampThreshold = 1.0f;
        stick->rampDelay = 0.0f;
        stick->rampRate = 1.0f;
    }
    KApplication::RegisterEngineControls();
}

void GameApplication::SetDefaultEngineBindings()
{
    KApplication::SetDefaultEngineBindings();
    Bind(kMoveUp, {Key(200), Key(72), Key(17)});
    Bind(kMoveDown, {Key(208), Key(80), Key(31)});
    Bind(kMoveLeft, {Key(203), Key(75), Key(30)});
    Bind(kMoveRight, {Key(205), Key(77), Key(32)});
    Bind(kFire, {Key(18), Key(57), Mouse(0), Key(16), Key(42), Mouse(1)});
    Bind(kMoveUp, {Axis(KAxisPadLSY, 1.0f), Pad(KPadDPadUp)});
    Bind(kMoveDown, {Axis(KAxisPadLSY, -1.0f), Pad(KPadDPadDown)});
    Bind(kMoveLeft, {Axis(KAxisPadLSX, -1.0f), Pad(KPadDPadLeft)});
    Bind(kMoveRight, {Axis(KAxisPadLSX, 1.0f), Pad(KPadDPadRight)});
    Bind(kFire, {Axis(KAxisPadRT, 1.0f), Pad(KPadRightShoulder), Axis(KAxisPadLT, 1.0f), Pad(KPadLeftShoulder),
                 Pad(KPadA)});
    Bind(kMoveUp, {Axis(KAxisJoyHatY, 1.0f), Axis(KAxisJoyPosY, -1.0f)});
    Bind(kMoveDown, {Axis(KAxisJoyHatY, -1.0f), Axis(KAxisJoyPosY, 1.0f)});
    Bind(kMoveLeft, {Axis(KAxisJoyHatX, -1.0f), Axis(KAxisJoyPosX, -1.0f)});
    Bind(kMoveRight, {Axis(KAxisJoyHatX, 1.0f), Axis(KAxisJoyPosX, 1.0f)});
    Bind(kFire, {Joy(5), Joy(7), Joy(4), Joy(6), Joy(1)});
}
