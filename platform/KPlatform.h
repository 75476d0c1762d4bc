#pragma once
// The platform layer: the ground floor of the engine.
//
// Everything the engine needs from the operating system (SDL, OpenGL, POSIX)
// is reached through the small interfaces of this folder, and only the .cpp
// files here include system headers. Nothing in platform/ includes the engine.
//
// Devices with state are interfaces with a real backend and, where tests need
// one, a null backend (events: KSdlEventQueue / KNullEventQueue). Stateless
// services are free functions in the KPlatform namespace, grouped by header:
//   KPlatformTime.h    high-resolution counter, yielding the time slice
//   KPlatformRandom.h  the 15-bit C-library generator the game's formulas assume
//   KPlatformSystem.h  environment, run switches, user folders, machine facts
//   KPlatformFiles.h   paths with backslashes, folders, whole-file reads
//   KPlatformAtomicFile.h  replacing a file whole (settings, bindings, history)
//   KPlatformFile.h    an open file limited to a byte range (package entries)
//   KPlatformWindow.h  windows; KPlatformDisplay.h display modes and the desktop
//   KGpuDevice.h       the GPU device (its GL 3.3 core backend in gl/)
//   KAudioDevice.h     the sound output: secondary buffers mixed by the
//                      software mixer in audio/ onto one SDL audio device,
//                      or into memory without a device
//   KPlatformThread.h  a thread's processor time
//   KPlatformDialogs.h message boxes (non-interactive under KILN_NONINTERACTIVE)
//   KSetupDialog.h     the initial setup dialog (ImGui backend in dialogs/, a null one)
//   KSplashWindow.h    the borderless splash window with its texts (backend in dialogs/)
//   KPlatformEvents.h  the event queue the application's pump drains
//   KInputDevices.h    keyboard, mouse, joysticks and pads (SDL backend and the
//                      null backend of the tests in input/)
//   KNamedMutex.h      process-wide mutexes looked up by name
//   KPlatformSocket.h  a TCP client connection with bounded waits (the HTTP client)
//
// Threads and plain mutexes are std::thread and std::mutex, which need no layer.
//
// A device's backend lives in its own subfolder once it is more than a file:
// gl/ holds the GL device and audio/ the mixer on SDL audio; the input
// devices (SDL keyboard, mouse, joysticks and game controllers) go into
// input/, beside a null backend where tests need one. The interface
// header stays here, at the root, so the engine above includes no backend.
// dialogs/ holds the ImGui dialog windows and the splash window.

namespace KPlatform {

// Starts SDL's event and timer subsystems and installs the SIGINT/SIGTERM
// handlers that turn into a quit request. Safe to call more than once.
bool Init();
void Shutdown();
// True while a quit signal waits to be taken by the event queue; work that
// runs long between two pumps checks it so the signal is never starved.
bool IsQuitSignalled();

// A quit signal ends the program through its ordinary quit path (settings
// saved) once the event queue takes it. One that is not taken within
// QuitGraceSeconds (the program is still loading, or stuck), or a second
// signal of the same run (half a second or more after the first: closer, it
// is the first delivered twice), ends the process at once with status 128 +
// the signal's number: nothing is saved then, since no saving code can run
// safely from a signal or beside a main thread in the middle of its work.
constexpr int QuitGraceSeconds = 5;
// A new run of the application: the signals of an earlier one no longer
// count toward a second.
void ResetQuitSignals();

} // namespace KPlatform
