/*
 * Picks a backend from the environment on each call and passes the new device through the wrapper,
 * if one is set by then.
 */
#include "platform/KGpuDeviceFactory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

KGpuDeviceWrapper g_Wrapper = nullptr;

std::unique_ptr<KGpuDevice> CreateBareDevice()
{
    const char* kind = getenv("KILN_GPU");
    if (kind && strcmp(kind, "null") == 0)
        return KCreateNullGpuDevice();
    // An empty value counts as unset and gives GL without a message.
    if (kind && *kind && strcmp(kind, "gl") != 0)
        fprintf(stderr, "KILN_GPU=%s names no device (gl, null): using gl\n", kind);
    return KCreateGlDevice();
}

} // namespace

void KSetGpuDeviceWrapper(KGpuDeviceWrapper wrapper) { g_Wrapper = wrapper; }

std::unique_ptr<KGpuDevice> KCreateGpuDevice()
{
    std::unique_ptr<KGpuDevice> device = CreateBareDevice();
    return g_Wrapper ? g_Wrapper(std::move(device)) : std::move(device);
}
