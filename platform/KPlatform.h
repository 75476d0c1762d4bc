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
//   KPlatformFiles.h   paths with backslashes, folders, whole-file I/O
//   KPlatformFile.h    an open file limited to a byte range (package entries)
//   KPlatformWindow.h  windows; KPlatformDisplay.h display modes and the desktop
//   KGpuDevice.h       the GPU device (its GL 3.3 core backend in gl/)
//   KPlatformDialogs.h message boxes (non-interactive under KILN_NONINTERACTIVE)
//   KSetupDialog.h     the initial setup dialog (ImGui backend in dialogs/, a null one)
//   KSplashWindow.h    the borderless splash window with its texts (backend in dialogs/)
//   KPlatformEvents.h  the event queue the application's pump drains
//   KNamedMutex.h      process-wide mutexes looked up by name
//
// Threads and plain mutexes are std::thread and std::mutex, which need no layer.
//
// A device's backend lives in its own subfolder once it is more than a file:
// gl/ holds the GL device; the input devices (SDL keyboard, mouse, joysticks and
// game controllers) go into input/ and the audio mixer on SDL audio into
// audio/, each beside a null backend where tests need one. The interface
// header stays here, at the root, so the engine above includes no backend.
// dialogs/ holds the ImGui dialog windows and the splash window.

namespace KPlatform {

// Starts SDL's event and timer subsystems and installs the SIGINT/SIGTERM
// handlers that turn into a quit request. Safe to call more than once.
bool Init();
void Shutdown();

} // namespace KPlatform
