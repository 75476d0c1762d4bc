/*
 * Answers a player's control queries from the control manager, through a gate that each query
 * passes first. While the application is paused, or when there is no manager, values read 0 and
 * button questions are false.
 */
#include "entity/KPlayerControllerComponent.h"

#include "core/KApplication.h"
#include "input/KControlMgr.h"

namespace {

constexpr float ButtonThreshold = 0.5f;

// The controls answer only while the game, not the interface, has the input.
KControlMgr* ListeningControls()
{
    // Looked up again for each query, so a pause takes effect at once. Having no application does
    // not count as paused.
    KApplication* application = KApplication::Peek();
    if (application && application->IsPaused())
        return nullptr;
    return KControlMgr::Exists() ? &KControlMgr::Instance() : nullptr;
}

} // namespace

float KPlayerControllerComponent::GetValue(KNameId group, KNameId control)
{
    KControlMgr* controls = ListeningControls();
    return controls ? controls->GetValue(group, control) : 0.0f;
}

bool KPlayerControllerComponent::IsPressed(KNameId group, KNameId control)
{
    KControlMgr* controls = ListeningControls();
    return controls && controls->IsPressed(group, control, ButtonThreshold);
}

bool KPlayerControllerComponent::IsReleased(KNameId group, KNameId control)
{
    KControlMgr* controls = ListeningControls();
    return controls && controls->IsReleased(group, control, ButtonThreshold);
}

bool KPlayerControllerComponent::IsDown(KNameId group, KNameId control)
{
    KControlMgr* controls = ListeningControls();
    return controls && controls->IsDown(group, control, ButtonThreshold);
}

// False while paused, just as IsDown is, so neither can be taken as the opposite of the other.
bool KPlayerControllerComponent::WasUp(KNameId group, KNameId control)
{
    KControlMgr* controls = ListeningControls();
    return controls && controls->WasUp(group, control, ButtonThreshold);
}
