#pragma once
// KControlMgr: named controls, their bindings and their values.
//
// Game and engine code ask for a control by group and name ("Gameplay"."Fire")
// and never for a key. Each control sums the contributions of its bindings
// against the input manager's current snapshot, shapes the sum, and keeps the
// value of this update and of the one before; the queries compare the two with
// a threshold. Four controls of a group can be joined into a stick, whose
// direction and length are shaped together.
//
// Rules:
// - Groups are updated in one of two phases: phase 1 once per engine frame
//   (engineFrame groups), phase 2 once per fixed game step (the others). Sticks
//   are shaped in phase 2.
// - A missing group or control makes queries answer 0 or false and additions
//   do nothing; nothing is reported.
// - One input lives on at most one control of a group: AddBinding removes it
//   from the group's other controls first.
// - Bindings read from the bindings file are data: a code outside its range
//   contributes nothing and never indexes a snapshot.
// - The manager reads KInputMgr::Instance() at every update and keeps no
//   pointer to it, so a menu may destroy and recreate the input manager.
// - Main thread only.
#include "content/KNameTable.h"
#include "input/KBinding.h"
#include "platform/KPlatformReplaceGuard.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

class KInputMgr;

struct KShaping {
    float exponent = 1.0f;
    float rampStart = 1.0f;
    float rampThreshold = 1.0f;
    float rampDelay = 0.0f;
    float rampRate = 1.0f;
    float ramp = 1.0f;
    float activationTime = std::numeric_limits<float>::infinity();
};

struct KControl : KShaping {
    KNameId name;
    std::vector<KBinding> bindings;
    float directScale = 1.0f;
    float scale = 1.0f;
    float value = 0.0f;
    float previousValue = 0.0f;
    float raw = 0.0f;
    bool active = false;
    bool mouseDriven = false;
    float repeatTimer = 0.0f;
};

// A control record of the bindings file that this build has no control for
// (a mod's, or one a later version added): carried through a save as it was
// read, so running an older build never drops it.
struct KForeignControl {
    std::string nameBytes; // the name's bytes as stored, terminator included
    std::vector<KBinding> bindings;
};

// A group record of the bindings file for a group this build lacks.
struct KForeignGroup {
    std::string nameBytes;
    std::vector<KForeignControl> controls;
};

struct KControlGroup {
    KNameId name;
    std::vector<KControl> controls;
    bool rebindable = false;
    bool engineFrame = false;
    // Written after the group's own controls.
    std::vector<KForeignControl> foreignControls;
};

struct KControlStick : KShaping {
    KNameId group;
    KNameId up, down, right, left;
    float lastDirX = 0.0f;
    float lastDirY = 0.0f;
    float minDot = -0.1f;
};

class KControlMgr {
public:
    static constexpr float DefaultThreshold = 0.5f;

    static KControlMgr& Instance();
    static bool Exists();
    static void Destroy();

    // Null when a group of that name exists.
    KControlGroup* AddGroup(KNameId name, bool rebindable, bool engineFrame);
    // Null when the group is missing or already has a control of that name.
    KControl* AddControl(KNameId group, KNameId name);
    // Null when the group is missing. The returned pointers stay valid until
    // the next addition of the same kind.
    KControlStick* AddStick(KNameId group, KNameId up, KNameId down, KNameId right, KNameId left);

    KControlGroup* FindGroup(KNameId name);
    KControl* FindControl(KNameId group, KNameId control);
    int GetControlCount(KNameId group);
    KNameId GetControlName(KNameId group, int index);
    const std::vector<KControlGroup>& GetGroups() const { return Groups; }

    void AddBinding(KNameId group, KNameId control, const KBinding& binding);
    void ClearBindings(KNameId group, KNameId control);
    void ClearAllBindings();

    void Update(float dt, float now, int phase);

    float GetValue(KNameId group, KNameId control);
    bool IsPressed(KNameId group, KNameId control, float threshold = DefaultThreshold);
    bool IsReleased(KNameId group, KNameId control, float threshold = DefaultThreshold);
    bool IsDown(KNameId group, KNameId control, float threshold = DefaultThreshold);
    bool WasUp(KNameId group, KNameId control, float threshold = DefaultThreshold);
    bool IsPressedRepeat(KNameId group, KNameId control);

    // The bindings file. Load clears every binding, runs setDefaults, then
    // applies what the file holds; a missing file is written with the defaults.
    // A damaged file applies up to the first record that cannot be read whole;
    // the rest keeps its defaults and the console says where it stopped.
    //
    // The file is the player's. Save replaces it only when Load read it whole
    // as a bindings file and the path still leads to the file that was read
    // (a symbolic link is written through to its target then). A file that
    // could not be read (too large, unreadable, not a regular file, damaged,
    // not a bindings file, a link to nothing) is kept as it is, and the
    // bindings of the session are not saved: the console says so at load and
    // at save.
    void LoadBindings(const std::string& path, const std::function<void()>& setDefaults);
    bool SaveBindings(const std::string& path) const;
    // Applies a file's bytes over the current bindings; false when it is not
    // wholly a bindings file (the reason in error, if given): it stopped early,
    // its magic is not ".bnd", or bytes follow its last group. Records for
    // groups and controls this build lacks are kept to be written back.
    bool ApplyBindingsFile(const uint8_t* data, size_t size, std::string* error = nullptr);
    std::vector<uint8_t> WriteBindingsFile() const;
    void ResetToDefaults(const std::function<void()>& setDefaults);

private:
    KControlMgr() = default;
    void EvaluateBindings(const KInputMgr& input, KControl& control) const;
    void ShapeControl(KControl& control, float dt, float now) const;
    void ShapeStick(KControlStick& stick, float dt, float now);

    void KeepBindingsFile(const std::string& path, const std::string& why);

    std::vector<KControlGroup> Groups;
    std::vector<KControlStick> Sticks;
    std::vector<KForeignGroup> ForeignGroups;
    // Whether SaveBindings may replace the file LoadBindings read.
    KPlatform::KReplaceGuard BindingsGuard;
};
