#pragma once
// The event queue the application's message pump drains once per frame.
//
// The SDL backend translates SDL events (and SIGINT/SIGTERM) into KEvents; the
// null backend is a plain queue that tests fill by hand. Posting the quit
// request puts a Quit event at the back of the queue, behind what is waiting.
#include <cstdint>
#include <deque>
#include <memory>

enum class KEventType : uint8_t {
    Quit,          // the quit request: signal, RequestQuit
    WindowClose,   // the user asked to close the window WindowId
    FocusGained,
    FocusLost,
    Minimized,
    Restored,
    WindowMoved,
    WindowResized,
    KeyDown,       // Code: scan code of the input layer
    KeyUp,
    MouseMotion,   // X, Y: relative motion
    MouseButtonDown,
    MouseButtonUp,
    MouseWheel,    // Y: steps
    DeviceAdded,
    DeviceRemoved,
    Other,
};

struct KEvent {
    KEventType Type = KEventType::Other;
    uint32_t WindowId = 0;
    int32_t Code = 0;
    int32_t X = 0;
    int32_t Y = 0;
};

class KEventQueue {
public:
    virtual ~KEventQueue() = default;
    // Removes the next waiting event; false when none is waiting.
    virtual bool Poll(KEvent& event) = 0;
    virtual void PostQuit() = 0;
};

class KNullEventQueue : public KEventQueue {
public:
    void Push(const KEvent& event) { Waiting.push_back(event); }
    bool Poll(KEvent& event) override;
    void PostQuit() override { Push(KEvent{KEventType::Quit}); }
    size_t Count() const { return Waiting.size(); }

private:
    std::deque<KEvent> Waiting;
};

std::unique_ptr<KEventQueue> KCreateSdlEventQueue();
