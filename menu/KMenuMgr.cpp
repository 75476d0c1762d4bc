#include "menu/KMenuMgr.h"

#include "audio/KAudio.h"
#include "core/KApplication.h"
#include "render/KRenderer.h"
#include "render/text/KBackdrop.h"
#include "render/text/KFont.h"
#include "render/text/KFontMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

KMenuMgr* g_MenuMgr = nullptr;

// A held key does nothing in a menu that opened under it until it is let go:
// a day is longer than any key is held.
constexpr float kHeldTimer = 86400.0f;
constexpr float kFirstRepeat = 0.4f;
constexpr float kNextRepeat = 0.1f;
constexpr float kSlideDistance = 512.0f;
// Anchors closer than this along the axis are in the same row or column.
constexpr float kSameLine = 1.0f;

} // namespace

KMenuMgr& KMenuMgr::Instance()
{
    if (!g_MenuMgr)
        g_MenuMgr = new KMenuMgr();
    return *g_MenuMgr;
}

bool KMenuMgr::Exists() { return g_MenuMgr != nullptr; }

void KMenuMgr::Destroy()
{
    delete g_MenuMgr;
    g_MenuMgr = nullptr;
}

KMenuMgr::KMenuMgr() : Sound(KEmptyName()) {}

KMenuMgr::~KMenuMgr()
{
    Active = true;
    CloseAllMenus(0);
    RunCommands();
    ReleaseBackdrop();
}

void KMenuMgr::Queue(int32_t code, KMenu* menu)
{
    if (!Active) {
        delete menu; // ignored commands must not leak the menu handed over
        return;
    }
    Commands.Add({code, menu});
}

void KMenuMgr::Push(KMenu* menu)
{
    if (Active)
        SlideMode = 0;
    Queue(CommandPush, menu);
}

void KMenuMgr::Pop()
{
    if (Active)
        SlideMode = 1;
    Queue(CommandPop, nullptr);
}

void KMenuMgr::CloseAllMenus(int32_t slideMode)
{
    if (Active)
        SlideMode = slideMode;
    Queue(CommandCloseAll, nullptr);
}

bool KMenuMgr::HasQueuedPush() const
{
    for (const QueuedCommand& command : Commands)
        if (command.Code == CommandPush && command.Menu)
            return true;
    return false;
}

void KMenuMgr::PlaySound()
{
    ++SoundCount;
    if (Sound != KEmptyName() && KAudio::Exists())
        KAudio::Instance().PlaySound(Sound);
}

uint32_t KMenuMgr::MultiplyColor(uint32_t a, uint32_t b)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t channel = (((a >> shift) & 0xFF) * ((b >> shift) & 0xFF)) >> 8;
        result |= channel << shift;
    }
    return result;
}

void KMenuMgr::ToMenuSpace(float& x, float& y)
{
    KApplication* application = KApplication::Peek();
    if (!application)
        return;
    const KInterfaceMapping& map = application->Interface;
    x = (x + map.OriginX) * map.PixelsToUiX;
    y = (y + map.OriginY) * map.PixelsToUiY;
}

// ---------------------------------------------------------------------------
// Events

void KMenuMgr::SendEvent(int32_t code, void* data)
{
    KMenu* menu = GetTop();
    if (!menu)
        return;
    code = HandleEvent(*menu, code, data);
    if (menu->Callback)
        menu->Callback(menu, code, data);
}

int32_t KMenuMgr::HandleEvent(KMenu& menu, int32_t code, void* data)
{
    switch (code) {
    case KMenuEventUp: Navigate(menu, DirectionUp); break;
    case KMenuEventDown: Navigate(menu, DirectionDown); break;
    case KMenuEventLeft: Navigate(menu, DirectionLeft); break;
    case KMenuEventRight: Navigate(menu, DirectionRight); break;
    case KMenuEventCancel:
        if (!menu.HandlesCancel)
            Pop();
        break;
    case KMenuEventDraw: DrawMenu(menu); break;
    case KMenuEventPointer:
        if (data)
            return HandlePointer(menu, *static_cast<KMenuPointer*>(data));
        break;
    case KMenuEventShown: menu.Selected = FirstSelectable(menu); break;
    default: break;
    }
    return code;
}

// What Accept would act on is lit from the start: a menu that opens with a
// title or question above its choices lights its first choice, not the label.
int32_t KMenuMgr::FirstSelectable(const KMenu& menu)
{
    for (int i = 0; i < menu.Items.Count(); ++i)
        if (menu.Items[i] && menu.Items[i]->IsSelectable())
            return i;
    return 0;
}

void KMenuMgr::DrawMenu(const KMenu& menu) const
{
    for (int i = 0; i < menu.Items.Count(); ++i) {
        const KMenuElement* item = menu.Items[i];
        if (!item || !item->Font)
            continue;
        uint32_t color = !item->IsSelectable() ? menu.LabelColor
                         : i == menu.Selected  ? menu.SelectedColor
                                               : menu.NormalColor;
        color = MultiplyColor(color, FadeColor);
        item->Font->QueueShadowedText(item->Text.c_str(), int32_t(item->Text.size()), SlideOffset + item->Left,
                                      item->Top, item->DrawScale, item->DrawScale, color, 0xFFFFFFFF, 0.0f, 0.0f, 2.0f,
                                      2.0f);
    }
}

int32_t KMenuMgr::HandlePointer(KMenu& menu, KMenuPointer& pointer)
{
    ToMenuSpace(pointer.X, pointer.Y);
    for (int i = 0; i < menu.Items.Count(); ++i) {
        const KMenuElement* item = menu.Items[i];
        if (!item || !item->IsSelectable() || !item->Contains(pointer.X, pointer.Y))
            continue;
        menu.Selected = i;
        if (!pointer.Clicked)
            return KMenuEventPointer;
        switch (item->Kind) {
        case KMenuButton: PlaySound(); return KMenuEventAccept;
        case KMenuHorizontalSpinner:
            return pointer.X < item->Left + item->Width / 2 ? KMenuEventLeft : KMenuEventRight;
        case KMenuVerticalSpinner:
            return pointer.Y < item->Top + item->Height / 2 ? KMenuEventUp : KMenuEventDown;
        default: return KMenuEventPointer;
        }
    }
    return KMenuEventPointer;
}

void KMenuMgr::Navigate(KMenu& menu, Direction direction)
{
    const KMenuElement* from = menu.GetItem(menu.Selected);
    if (!from)
        return;
    const int32_t explicitIndex = direction == DirectionUp     ? from->UpIndex
                                  : direction == DirectionDown ? from->DownIndex
                                  : direction == DirectionLeft ? from->LeftIndex
                                                               : from->RightIndex;
    if (explicitIndex != -1) {
        PlaySound();
        if (menu.GetItem(explicitIndex))
            menu.Selected = explicitIndex;
        return;
    }
    // Nearest item ahead; failing that, wrap to the farthest one behind.
    int nearest = -1, farthest = -1;
    float nearestD = 0.0f, farthestBack = 0.0f;
    for (int i = 0; i < menu.Items.Count(); ++i) {
        const KMenuElement* item = menu.Items[i];
        if (i == menu.Selected || !item || !item->IsSelectable())
            continue;
        const float d = direction == DirectionUp     ? from->AnchorY - item->AnchorY
                        : direction == DirectionDown ? item->AnchorY - from->AnchorY
                        : direction == DirectionLeft ? from->AnchorX - item->AnchorX
                                                     : item->AnchorX - from->AnchorX;
        if (d > kSameLine && (nearest < 0 || d < nearestD)) {
            nearest = i;
            nearestD = d;
        } else if (d < -kSameLine && (farthest < 0 || -d > farthestBack)) {
            farthest = i;
            farthestBack = -d;
        }
    }
    const int target = nearest >= 0 ? nearest : farthest;
    if (target < 0)
        return;
    PlaySound();
    menu.Selected = target;
}

// ---------------------------------------------------------------------------
// Input

// Input is for the menu on top, and a queued command means the top is about to
// change: an event sent now would reach the menu that is leaving (Yes and
// Escape in one frame would close the title the Yes just opened). So input
// waits until the queue has run and the new top has faded in; one event that
// queues a command ends the frame's navigation.
bool KMenuMgr::TakesInput() const { return TransitionState == TransitionNone && Commands.IsEmpty(); }

void KMenuMgr::NavigationInput(float dt, float x, float y, bool accept, bool cancel)
{
    if (!TakesInput())
        return;
    auto axis = [this, dt](float value, float& timer, bool& repeating, int32_t positive, int32_t negative) {
        if (!TakesInput())
            return;
        if (std::fabs(value) < 0.5f) {
            repeating = false;
            timer = 0.0f;
            return;
        }
        timer -= dt;
        if (timer > 0.0f)
            return;
        SendEvent(value > 0.0f ? positive : negative);
        if (repeating) {
            timer = kNextRepeat;
        } else {
            repeating = true;
            timer = kFirstRepeat;
        }
    };
    axis(x, HorizontalTimer, HorizontalRepeating, KMenuEventRight, KMenuEventLeft);
    axis(y, VerticalTimer, VerticalRepeating, KMenuEventDown, KMenuEventUp);
    if (!TakesInput())
        return;
    if (!accept) {
        AcceptLatch = true;
    } else if (AcceptLatch) {
        AcceptLatch = false;
        PlaySound();
        SendEvent(KMenuEventAccept);
    }
    if (!TakesInput())
        return;
    if (!cancel) {
        CancelLatch = true;
    } else if (CancelLatch) {
        CancelLatch = false;
        SendEvent(KMenuEventCancel);
    }
}

void KMenuMgr::PointerInput(float x, float y, bool clicked)
{
    if (!TakesInput())
        return;
    const float dx = x - LastPointerX, dy = y - LastPointerY;
    LastPointerX = x;
    LastPointerY = y;
    if (!clicked && dx * dx + dy * dy <= 0.000001f)
        return;
    KMenuPointer pointer{x, y, clicked};
    SendEvent(KMenuEventPointer, &pointer);
}

void KMenuMgr::ResetNavigation()
{
    AcceptLatch = false;
    CancelLatch = false;
    HorizontalRepeating = true;
    VerticalRepeating = true;
    HorizontalTimer = kHeldTimer;
    VerticalTimer = kHeldTimer;
}

// ---------------------------------------------------------------------------
// The frame and the transitions

void KMenuMgr::Update(float now)
{
    Now = now;
    Active = false;
    if (TransitionState != TransitionFadingOut && !Commands.IsEmpty()) {
        KMenu* top = GetTop();
        if (!top || top->FadeOutTime <= 0.0f)
            RunCommands(); // nothing to fade: an empty stack, or a menu that does not fade
        else
            StartTransition(TransitionFadingOut, now);
    }
    if (TransitionState != TransitionNone && GetTop())
        UpdateTransition(now);
    Active = true;
    UpdateBackdrop();
    SendEvent(KMenuEventDraw);
}

void KMenuMgr::UpdateTransition(float now)
{
    const KMenu& top = *GetTop();
    const bool fadingIn = TransitionState == TransitionFadingIn;
    const float duration = fadingIn ? top.FadeInTime : top.FadeOutTime;
    const float elapsed = now - TransitionStart;
    const float fraction = duration > 0.0f ? elapsed / duration : 1.0f;
    Progress = std::clamp(fadingIn ? fraction : 1.0f - fraction, 0.0f, 1.0f);
    FadeColor = 0x00FFFFFFu | (uint32_t(Progress * 255.0f) << 24);
    const float distance = std::pow(1.0f - Progress, 4.0f) * kSlideDistance;
    const bool right = (SlideMode == 0 && fadingIn) || (SlideMode == 1 && !fadingIn);
    const bool left = (SlideMode == 0 && !fadingIn) || (SlideMode == 1 && fadingIn);
    SlideOffset = right ? distance : left ? -distance : 0.0f;
    if (!(elapsed > duration))
        return;
    if (fadingIn) {
        SendEvent(KMenuEventFadedIn);
        EndTransition();
    } else {
        SendEvent(KMenuEventFadedOut);
        RunCommands();
    }
}

void KMenuMgr::StartTransition(int32_t transition, float now)
{
    TransitionState = transition;
    TransitionStart = now;
}

void KMenuMgr::EndTransition()
{
    TransitionState = TransitionNone;
    Progress = 1.0f;
    FadeColor = 0xFFFFFFFF;
    SlideOffset = 0.0f;
}

// ---------------------------------------------------------------------------
// Commands

void KMenuMgr::RunCommands()
{
    // A finished fade-out ends here whatever the commands do; a push or a pop
    // that uncovers a menu starts the next fade-in. Without this a batch that
    // empties the stack, or shows a menu that does not fade in, would leave the
    // manager fading out for good, with every later command waiting on it.
    EndTransition();
    // Callbacks run below (Shown, Closing, ...) and may not queue commands of
    // their own into the batch being run.
    const bool wasActive = Active;
    Active = false;
    int32_t previous = 0;
    for (int i = 0; i < Commands.Count(); ++i) {
        const QueuedCommand command = Commands[i];
        switch (command.Code) {
        case CommandPush: RunPush(command.Menu, previous); break;
        case CommandPop: RunPop(); break;
        case CommandCloseAll: RunCloseAll(); break;
        default: break;
        }
        previous = command.Code;
    }
    Commands.Clear();
    Active = wasActive;
}

void KMenuMgr::RunPush(KMenu* menu, int32_t previousCommand)
{
    if (!menu)
        return;
    if (GetTop()) {
        // Events a batch skipped: the top was pushed or uncovered by the
        // command before this one and never got to fade.
        if (previousCommand == CommandPush)
            SendEvent(KMenuEventFadedIn);
        if (previousCommand == CommandPush || previousCommand == CommandPop)
            SendEvent(KMenuEventFadedOut);
    }
    ResetNavigation();
    SendEvent(KMenuEventCovering);
    Stack.Add(menu);
    SendEvent(KMenuEventShown);
    if (menu->FadeInTime > 0.0f)
        StartTransition(TransitionFadingIn, Now);
    if (Stack.Count() == 1) {
        SetBackdropVisible(true);
        if (KApplication* application = KApplication::Peek())
            application->SetPaused(true);
    }
}

void KMenuMgr::RunPop()
{
    // A pop of an empty stack must not resume a pause the menus never took
    // (edit mode's, the console's).
    if (!GetTop())
        return;
    DeleteTop();
    if (KMenu* top = GetTop()) {
        SendEvent(KMenuEventUncovered);
        FadeColor = 0xFFFFFFFF;
        if (top->FadeInTime > 0.0f)
            StartTransition(TransitionFadingIn, Now);
        return;
    }
    EndTransition();
    SetBackdropVisible(false);
    if (KApplication* application = KApplication::Peek())
        application->SetPaused(false);
}

void KMenuMgr::RunCloseAll()
{
    const bool hadMenus = !Stack.IsEmpty();
    while (GetTop())
        DeleteTop();
    EndTransition();
    SetBackdropVisible(false);
    if (!hadMenus)
        return; // as with a pop: no menu, no pause of the menus' to end
    if (KApplication* application = KApplication::Peek())
        application->SetPaused(false);
}

void KMenuMgr::DeleteTop()
{
    SendEvent(KMenuEventClosing);
    KMenu* top = GetTop();
    Stack.RemoveAt(Stack.Count() - 1);
    delete top;
}

// ---------------------------------------------------------------------------
// The backdrop darkens the scene behind open menus. It needs a draw device,
// so it is made the first time it is shown with one.

void KMenuMgr::SetBackdropVisible(bool visible)
{
    BackdropVisible = visible;
    if (visible && !Backdrop && KRenderer::Exists() && KRenderer::Instance().IsDeviceReady()) {
        if (KApplication* application = KApplication::Peek()) {
            BackdropMaterial = std::make_unique<KBackdropMaterial>();
            Backdrop = std::make_unique<KBackdrop>(KBackdrop::Variant::Menu);
            Backdrop->Material = BackdropMaterial.get();
            BackdropGroup = KName(application->GetMenuBackdropGroupName());
            KRenderer::Instance().AddItem(Backdrop.get(), BackdropGroup);
        }
    }
    if (!Backdrop)
        return;
    if (visible)
        Backdrop->Show();
    else
        Backdrop->Hide();
}

void KMenuMgr::UpdateBackdrop()
{
    KApplication* application = KApplication::Peek();
    if (BackdropVisible && Backdrop && application)
        Backdrop->SetHeight(float(application->VirtualHeight));
}

void KMenuMgr::ReleaseBackdrop()
{
    if (Backdrop && KRenderer::Exists())
        KRenderer::Instance().RemoveItem(Backdrop.get(), BackdropGroup);
    Backdrop.reset();
    BackdropMaterial.reset();
}
