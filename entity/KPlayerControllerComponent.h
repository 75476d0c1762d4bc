#pragma once
// The player's controls as an entity reads them: the control queries of the
// controls manager, silenced while the user interface has the input (a menu
// or the console open, or edit mode - whatever the application's IsPaused
// says), so a ship never fires because Enter confirmed a menu item.
// Every query takes the control's group and name; buttons test against 0.5.
#include "content/KNameTable.h"
#include "entity/KControllerComponent.h"

class KPlayerControllerComponent : public KControllerComponent {
    KILN_TYPE_RECORD(KPlayerControllerComponent, KControllerComponent, KComponent, KRTTIBase)

public:
    virtual float GetValue(KNameId group, KNameId control);
    virtual bool IsPressed(KNameId group, KNameId control);
    virtual bool IsReleased(KNameId group, KNameId control);
    virtual bool IsDown(KNameId group, KNameId control);
    virtual bool WasUp(KNameId group, KNameId control);
};
