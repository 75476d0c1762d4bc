#pragma once
// Binding capture: while the bindings menu waits for the player to press or
// move something, CaptureBinding turns the first input that changed this
// frame into a binding. Only the two snapshots of the input manager are read,
// so a capture notices only new presses and fresh crossings: a key held before
// the prompt opened, or a stick already past half way, is not taken.
//
// The prompt keeps names, not pointers: the menu it serves may destroy the
// input manager (to list devices again) while a prompt is open.
#include "content/KNameTable.h"
#include "input/KBinding.h"

class KInputMgr;

// True when an input changed this frame; binding is filled in then. Mouse
// motion counts from 11 counts in the frame; the prompt asks for more.
bool CaptureBinding(const KInputMgr& input, KBinding& binding);
bool CaptureBinding(KBinding& binding);

enum class KCaptureResult { Waiting, Cancelled, Cleared, Bound };

// The per-frame step of the prompt that rebinds one control: Escape cancels,
// Backspace clears the control's bindings, any other captured input is bound
// to it (and taken from the group's other controls). Escape and Backspace can
// therefore not be bound from the prompt.
//
// Mouse motion binds only when it is deliberate: the prompt sums each axis's
// motion since it opened and binds that axis once the sum passes
// DeliberateMouseCounts in one direction. A hand resting on the mouse moves it
// a few dozen counts while the player decides, and a binding to Mouse X made
// that way fires on every later sideways move; one frame's 11 counts, enough
// for CaptureBinding, are far too few. Motion back and forth cancels out. The
// wheel still binds on one notch, which no resting hand turns.
class KCapturePrompt {
public:
    static constexpr int32_t DeliberateMouseCounts = 200;

    KCapturePrompt(KNameId group, KNameId control) : Group(group), Control(control) {}
    KCaptureResult Step();
    const KBinding& GetCaptured() const { return Captured; }

private:
    KNameId Group;
    KNameId Control;
    KBinding Captured;
    int64_t MotionX = 0;
    int64_t MotionY = 0;
};
