#pragma once
// Which GPU device backend the renderer makes. KILN_GPU=null gives the null
// device (platform/null/KNullGpuDevice.h), which draws nothing and needs no
// driver; unset or "gl" gives the GL one. Any other value is reported on
// stderr and gives GL, so a mistyped switch never leaves the game without a
// picture.
#include "platform/KGpuDevice.h"

#include <memory>

std::unique_ptr<KGpuDevice> KCreateNullGpuDevice();
std::unique_ptr<KGpuDevice> KCreateGpuDevice();

// A benchmark or tool that watches the device's calls (a recorder of a frame)
// puts its own device round the one made here; null, the default, leaves
// the device bare. Not for the game: every call then costs one more hop.
using KGpuDeviceWrapper = std::unique_ptr<KGpuDevice> (*)(std::unique_ptr<KGpuDevice> device);
void KSetGpuDeviceWrapper(KGpuDeviceWrapper wrapper);
