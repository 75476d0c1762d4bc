#pragma once
// Where the stand-in keeps what the engine uploads: the payload of each packet
// (unscrambled) as UPLOADS/<category>/<n>-<timestamp><extension>, n counting
// up from 1 and never reusing a name that exists. The category, extension and
// timestamp come from the network, so they are checked to be plain words
// ([a-z_]+, .[a-z]+, the packet's "YYYY-MM-DD hh-mm-ss") before they name anything:
// nothing is ever written outside UPLOADS.
#include "online/KUploader.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

enum class UploadResult { Stored, Refused, Failed };

class UploadStore {
public:
    explicit UploadStore(std::filesystem::path folder) : Folder(std::move(folder)) {}

    // Refused (with the reason in error) for a packet whose names are not
    // plain; Failed when the file could not be written. Safe from any thread.
    UploadResult Store(const KUploadPacket& packet, std::filesystem::path& stored, std::string& error);

private:
    std::filesystem::path Folder;
    std::mutex Lock;
    uint64_t Counter = 0;
};
