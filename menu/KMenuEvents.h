#pragma once
// The codes a menu's callback receives, and the data of the pointer event.
#include <cstdint>

enum KMenuEvent : int32_t {
    KMenuEventUp = 1,
    KMenuEventDown = 2,
    KMenuEventLeft = 3,
    KMenuEventRight = 4,
    KMenuEventAccept = 5,   // accept pressed, or a button clicked
    KMenuEventCancel = 6,
    KMenuEventDraw = 7,     // once per frame, to the top menu
    KMenuEventPointer = 8,  // data: KMenuPointer
    KMenuEventShown = 9,    // became the top by a push
    KMenuEventClosing = 10, // about to be deleted
    KMenuEventUncovered = 11,
    KMenuEventFadedOut = 12,
    KMenuEventFadedIn = 13,
    KMenuEventCovering = 14, // another menu is about to be pushed over it
};

// The pointer in menu space (1024 x 768 interface units) once the framework
// has converted it; virtual backbuffer pixels before.
struct KMenuPointer {
    float X = 0.0f;
    float Y = 0.0f;
    bool Clicked = false;
};
