#include "platform/KGpuDeviceFactory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

std::unique_ptr<KGpuDevice> KCreateGpuDevice()
{
    const char* kind = getenv("KILN_GPU");
    if (kind && strcmp(kind, "null") == 0)
        return KCreateNullGpuDevice();
    if (kind && *kind && strcmp(kind, "gl") != 0)
        fprintf(stderr, "KILN_GPU=%s names no device (gl, null): using gl\n", kind);
    return KCreateGlDevice();
}
