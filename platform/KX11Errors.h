#pragma once
// X errors the game survives. Under X11 a request naming a window that another
// client has just destroyed fails with BadWindow: a window manager remakes its
// frame windows when a window goes fullscreen and back, and SDL asks the X
// server where a frame lies while handling the events of its change. Xlib's
// default answer to any error is to print it and call exit() from inside the
// event pump, which runs the static destructors while the audio and log
// threads still work: the game died of a segmentation fault on the next quit
// or at once. A vanished window is the normal order of events under a window
// manager, so that one error is ignored; every other error still goes to the
// handler that was in place before.
namespace KPlatform {

// Installs the handler once SDL's X11 video driver has started; does nothing
// under any other driver.
void TolerateVanishedX11Windows();

} // namespace KPlatform
