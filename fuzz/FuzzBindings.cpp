// ControlBindings.bnd over arbitrary bytes, applied to the game's and the
// engine's groups; whatever was applied must write and read back unchanged.
#include "fuzz/KFuzzTarget.h"

#include "input/KControlMgr.h"

namespace {

void RegisterGroups(KControlMgr& controls)
{
    const char* groups[] = {"Gameplay", "General", "Utility", "Menus"};
    const char* names[] = {"MoveUp", "MoveDown", "Fire", "Pause", "Screenshot", "Accept"};
    for (const char* group : groups) {
        controls.AddGroup(KName(group), true, group[0] == 'G');
        for (const char* name : names)
            controls.AddControl(KName(group), KName(name));
    }
}

} // namespace

KILN_FUZZ_TARGET(Bindings)
{
    KControlMgr::Destroy();
    KControlMgr& controls = KControlMgr::Instance();
    RegisterGroups(controls);
    controls.AddBinding(KName("Gameplay"), KName("Fire"), KBinding::Button(KDeviceKeyboard, 57));
    controls.ApplyBindingsFile(data, size);
    std::vector<uint8_t> written = controls.WriteBindingsFile();
    controls.ClearAllBindings();
    if (!controls.ApplyBindingsFile(written.data(), written.size()) || controls.WriteBindingsFile() != written)
        __builtin_trap();
    controls.Update(0.016f, 1.0f, 1);
    controls.Update(0.016f, 1.0f, 2);
    KControlMgr::Destroy();
    return 0;
}
