#pragma once
// Uploads: crash dumps, bug reports and the session log (user info) go to the
// web service as one POST each, whose body is a small packet naming the build,
// the local time, the kind of data and its extension, then the data,
// optionally scrambled. Results are not checked: a missing answer shows only
// through OnTimeout. Nothing is retried or kept for a later session.
#include "online/KWebService.h"
#include "platform/KPlatformSystem.h"

#include <cstddef>
#include <functional>
#include <string>

struct KUploadJob {
    std::string Data;
    // "kiln_crash_dumps", "kiln_bug_reports" or "kiln_user_info".
    std::string Category;
    // ".dmp" or ".txt".
    std::string Extension;
    bool Scrambled = false;
    std::function<void(const KHttpResponse& response)> OnComplete;
    std::function<void()> OnTimeout;
};

// The packet: five length and flag bytes, description, "YYYY-MM-DD hh-mm-ss",
// category, extension, then (scrambled) seed and 16 key bytes drawn from the
// platform's 15-bit generator, then the payload. False when a string is 256
// bytes or longer, since its length is one byte.
// "YYYY-MM-DD hh-mm-ss": an upload's time, also in the names of the reports kept on disk.
std::string KFormatUploadTime(const KPlatform::KLocalTime& when);
bool BuildUploadPacket(const std::string& description, const KPlatform::KLocalTime& when, const KUploadJob& job,
                       std::string& packet);

// Builds the packet and starts the upload request; false when nothing started.
bool UploadData(const KWebService& service, const std::string& description, const KUploadJob& job);

// The service's side of the packet, payload restored: the stand-in and tests read packets with it.
struct KUploadPacket {
    std::string Description;
    std::string Timestamp;
    std::string Category;
    std::string Extension;
    bool Scrambled = false;
    std::string Payload;
};
// False when the bytes are not a whole packet.
bool ReadUploadPacket(const char* data, size_t size, KUploadPacket& packet);
