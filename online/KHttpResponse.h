#pragma once
// A received HTTP response, and the parser that makes one from the bytes a
// connection delivered. The parser is pure and bounded, so it is fuzzed.
//
// Header lines go through the INI line reader (name before the first ':' or
// '=', value after it, both trimmed; the status line and other lines are
// ignored). The status code is never examined: any response with a header
// block counts. The body is Content-Length bytes, or the first chunk of a
// chunked body, clamped to the bytes that arrived; without either, the body
// is everything after the header block.
#include "content/KNameTable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct KHttpResponse {
    // The extracted body; its size is the body's length (use it, not ReceivedLength).
    std::string Body;
    // The Content-Type begins with "text/" or is "application/xml".
    bool IsText = false;
    // Bytes of the header block, the blank line included.
    int32_t HeaderLength = 0;
    // All bytes received, headers included.
    int32_t ReceivedLength = 0;
    // Field names and values as names: they match without regard to case.
    std::vector<std::pair<KNameId, KNameId>> Headers;

    // The value of a header field, or null.
    const char* FindHeader(const char* name) const;
};

// Parses the received bytes; false when they hold no complete header block.
bool ParseHttpResponse(const char* data, size_t size, KHttpResponse& response);
