// The upload packet reader over arbitrary bytes (what the stand-in service
// takes from the network), and the builder with the bytes as a payload, which
// must read back to the same payload scrambled or not.
#include "fuzz/KFuzzTarget.h"

#include "online/KUploader.h"

#include <string>

namespace {

void CheckReadPacket(const char* bytes, size_t size)
{
    KUploadPacket packet;
    if (!ReadUploadPacket(bytes, size, packet))
        return;
    const size_t fields = packet.Description.size() + packet.Timestamp.size() + packet.Category.size() +
                          packet.Extension.size();
    if (5 + fields + (packet.Scrambled ? 17 : 0) + packet.Payload.size() != size)
        __builtin_trap();
}

void CheckRoundTrip(const char* bytes, size_t size, bool scrambled)
{
    KUploadJob job;
    job.Data.assign(bytes, size);
    job.Category = "kiln_user_info";
    job.Extension = ".txt";
    job.Scrambled = scrambled;
    std::string built;
    KUploadPacket packet;
    if (!BuildUploadPacket("Fuzz (1) KILN (1)", KPlatform::KLocalTime{}, job, built) ||
        !ReadUploadPacket(built.data(), built.size(), packet) || packet.Payload != job.Data ||
        packet.Scrambled != scrambled || packet.Timestamp != "1970-01-01 00-00-00")
        __builtin_trap();
}

} // namespace

KILN_FUZZ_TARGET(UploadPacket)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    CheckReadPacket(bytes, size);
    CheckRoundTrip(bytes, size, false);
    CheckRoundTrip(bytes, size, true);
    return 0;
}
