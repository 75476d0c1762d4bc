#pragma once
// The input journal: a session's outside world, frame by frame.
//
// Everything the game reads from outside itself is written down as it was
// read, so that a later session can read the same things instead and play
// the same game, step for step: the versions and settings it started with,
// the seed of the 15-bit generator (the only one the engine and game draw
// from), then per frame the clock as the loop took it and the window's
// focus, visibility, size and pointer, and per poll of the input manager what
// the poll left there (keys, key presses, mouse, joystick, pads, Caps Lock,
// whether the pads are the controller), and the generator's state after each
// render sort, whose pivots draw a number of values that follows the order of
// addresses (different in every run): a replay puts that state back; with it
// the order the sort gave the items, which follows the addresses too.
//
// Rules:
// - Records are the state as the readers see it, never system events: a
//   replay feeds the same state through the same code, whatever the system.
// - Polls are journaled one by one, not one per frame: menus that list
//   devices poll again in the middle of a frame, and those polls count too.
// - Nothing secret is written: the settings are those that change play,
//   never the network section, whose password lives there.
//
// The byte format (little-endian) is KJournalEncoder's; KJournalDecoder reads
// it back. KJournalRecorder writes a session's journal off the frame,
// KJournalPlayer hands one back.
#include "input/KInputState.h"

#include <cstdint>
#include <string>
#include <vector>

// What a poll of the input manager left for its readers.
struct KPolledInput {
    uint8_t Keys[256] = {};
    KMouseRecord Mouse;
    KJoystickRecord Joystick;
    KPadRecord Pads[KInputDevices::PadCount];
    KKeyPress Presses[KInputDevices::MaxKeyPresses];
    uint32_t PressCount = 0;
    bool CapsLock = false;
    bool XInputMode = false;
};

// One frame's clock and window, as the loop took them.
struct KJournalFrame {
    float RealTime = 0.0f;
    float FrameDt = 0.0f;
    // The 15-bit generator's state as the frame began: not an input, a witness.
    // A replay whose state differs has drawn other numbers: it went its own way.
    uint32_t RandState = 0;
    bool Focused = true;
    bool Shown = true;
    int32_t PointerX = 0; // in the window's client area
    int32_t PointerY = 0;
    int32_t Width = 0; // the drawn size, ActualWidth x ActualHeight
    int32_t Height = 0;
};

struct KJournalHeader {
    std::string EngineName;
    std::string EngineVersion;
    std::string GameName;
    std::string GameVersion;
    // What the session seeded the generator with, and its state when the
    // journal began (after the content drew its numbers).
    uint32_t SessionSeed = 0;
    uint32_t StartRandState = 0;
    // Config.ini text of every setting that changes play or the picture.
    std::string Settings;
    // ControlBindings.bnd bytes as the session held them.
    std::vector<uint8_t> Bindings;
    // The console's remembered lines, slot by slot.
    std::vector<std::string> ConsoleHistory;
    // The controllers attached, by instance name, for a warning when they differ.
    std::vector<std::string> Controllers;
};

enum class KJournalEnd : uint8_t {
    Stopped = 0, // the session ended or the recording was stopped
    Crashed = 1, // written by the crash path: the frames before the fault are whole
};

// Checkpoint: the 15-bit generator's state after draws whose number is not
// the input's doing (KPlatform::RandCheckpoint).
// Order: the order a draw sort gave a group (render/KDrawOrderHook.h), as
// positions before it; nearly always unchanged, so one flag says so.
enum class KJournalRecord : uint8_t { Frame = 'F', Poll = 'P', Checkpoint = 'R', Order = 'O', End = 'E' };
