#pragma once
// How drawables that remember their object group move between groups: leave
// the one named (first occurrence, order of the rest kept); a null new name
// stops there and keeps the old name, so a later move leaves nothing and
// joins the new group.
#include "content/KNameTable.h"

class KDrawItem;

void KMoveToGroup(KDrawItem& item, KNameId& groupName, KNameId newGroup);
// Leaves the group named, if the renderer still exists (teardown order).
void KLeaveGroup(KDrawItem& item, KNameId groupName);
