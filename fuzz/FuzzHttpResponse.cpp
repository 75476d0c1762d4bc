// The HTTP response parser over arbitrary received bytes: the body it extracts
// always lies inside what arrived, after the header block.
#include "fuzz/KFuzzTarget.h"

#include "online/KHttpResponse.h"

#include <cstring>
#include <string_view>

KILN_FUZZ_TARGET(HttpResponse)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    KHttpResponse response;
    const bool parsed = ParseHttpResponse(bytes, size, response);
    if (size_t(response.ReceivedLength) != size)
        __builtin_trap();
    if (!parsed) {
        if (!response.Body.empty() || !response.Headers.empty())
            __builtin_trap();
        return 0;
    }
    const size_t header = size_t(response.HeaderLength);
    if (header < 4 || header > size || memcmp(bytes + header - 4, "\r\n\r\n", 4) != 0)
        __builtin_trap();
    if (response.Body.size() > size - header)
        __builtin_trap();
    // The body is a run of the received bytes, never invented ones.
    if (std::string_view(bytes + header, size - header).find(response.Body) == std::string_view::npos)
        __builtin_trap();
    response.FindHeader("Content-Type");
    return 0;
}
