/*
 * Feeds the application one event at a time, from a hand-filled deque or from SDL. The SDL queue
 * asks for a pending quit signal before it looks at SDL's own events, then translates what it
 * finds into a KEvent whose fields change meaning with its type. Polling is also what acknowledges
 * a signal: it cancels the grace alarm, so the pump has to run before that expires.
 */
#include "platform/KPlatformEvents.h"

#include "platform/KPlatform.h"

#include <SDL.h>

namespace KPlatform {
// Set by the signal handler in KPlatform.cpp; the pump turns it into a Quit event.
bool TakeSignalQuit();
} // namespace KPlatform

bool KNullEventQueue::Poll(KEvent& event)
{
    if (Waiting.empty())
        return false;
    event = Waiting.front();
    Waiting.pop_front();
    return true;
}

namespace {

KEvent Translate(const SDL_Event& sdl)
{
    KEvent event;
    switch (sdl.type) {
    case SDL_QUIT:
        event.Type = KEventType::Quit;
        break;
    case SDL_WINDOWEVENT:
        event.WindowId = sdl.window.windowID;
        event.X = sdl.window.data1;
        event.Y = sdl.window.data2;
        switch (sdl.window.event) {
        case SDL_WINDOWEVENT_CLOSE: event.Type = KEventType::WindowClose; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: event.Type = KEventType::FocusGained; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: event.Type = KEventType::FocusLost; break;
        case SDL_WINDOWEVENT_MINIMIZED: event.Type = KEventType::Minimized; break;
        case SDL_WINDOWEVENT_RESTORED: event.Type = KEventType::Restored; break;
        case SDL_WINDOWEVENT_MOVED: event.Type = KEventType::WindowMoved; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: event.Type = KEventType::WindowResized; break;
        // Window events without a counterpart keep the type Other but still carry the window id
        // and data.
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        event.Type = sdl.type == SDL_KEYDOWN ? KEventType::KeyDown : KEventType::KeyUp;
        event.WindowId = sdl.key.windowID;
        event.Code = sdl.key.keysym.scancode;
        // Nonzero for a key-down the system repeats while the key is held.
        event.X = sdl.key.repeat;
        break;
    case SDL_MOUSEMOTION:
        event.Type = KEventType::MouseMotion;
        event.WindowId = sdl.motion.windowID;
        event.X = sdl.motion.xrel;
        event.Y = sdl.motion.yrel;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        event.Type = sdl.type == SDL_MOUSEBUTTONDOWN ? KEventType::MouseButtonDown : KEventType::MouseButtonUp;
        event.WindowId = sdl.button.windowID;
        event.Code = sdl.button.button;
        break;
    case SDL_MOUSEWHEEL:
        event.Type = KEventType::MouseWheel;
        event.WindowId = sdl.wheel.windowID;
        event.Y = sdl.wheel.y;
        break;
    // A game controller is also a joystick to SDL, so plugging in one pad can give two DeviceAdded
    // events.
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_JOYDEVICEADDED:
        event.Type = KEventType::DeviceAdded;
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_JOYDEVICEREMOVED:
        event.Type = KEventType::DeviceRemoved;
        break;
    default:
        break;
    }
    return event;
}

class KSdlEventQueue : public KEventQueue {
public:
    bool Poll(KEvent& event) override
    {
        // Asked first so a signal does not wait behind queued input; taking it clears the flag, so
        // the next poll goes on to SDL.
        if (KPlatform::TakeSignalQuit()) {
            event = KEvent{KEventType::Quit};
            return true;
        }
        SDL_Event sdl;
        if (!SDL_PollEvent(&sdl))
            return false;
        // An event with no translation still returns true, as Other, so a drain loop does not stop
        // before the queue is empty.
        event = Translate(sdl);
        return true;
    }

    void PostQuit() override
    {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
};

} // namespace

std::unique_ptr<KEventQueue> KCreateSdlEventQueue()
{
    // Starts SDL's event subsystem if needed; once it has started, the call returns early.
    KPlatform::Init();
    return std::make_unique<KSdlEventQueue>();
}
