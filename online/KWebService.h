#pragma once
// The maker's web service: where it is, who the engine is to it, and the three
// calls the engine makes (patch information, matchmaking information, upload).
// The application fills KWebService from its settings, whose defaults come
// from the build configuration.
#include "online/KHttpClient.h"

#include <cstdint>
#include <string>

struct KWebService {
    std::string Host;
    uint16_t Port = 80;
    std::string User;
    std::string Password;
    // The project id: "basegame" for the engine's application, "flume" for the game.
    std::string ProjectId;
};

// GET "/kiln/patches/" + project id + "/RemotePatchInfo.xml", with credentials.
KHttpRequest MakePatchInfoRequest(const KWebService& service);
// GET "/kiln/kiln_porter_info.ini", with credentials.
KHttpRequest MakeMatchmakingInfoRequest(const KWebService& service);
// POST of an upload packet, without credentials, idle limit 10 s.
KHttpRequest MakeUploadRequest(const KWebService& service, std::string packet);
