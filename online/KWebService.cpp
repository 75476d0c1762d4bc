#include "online/KWebService.h"

#include <utility>

namespace {

constexpr float UploadIdleSeconds = 10.0f;
// The service answers with short documents (a patch list, a matchmaking file,
// an upload's reply): a broken or hostile service must not make the game
// hold the client's whole cap, which is sized for the updater's packages.
constexpr size_t ServiceAnswerBytes = size_t(4) << 20;

KHttpRequest ServiceRequest(const KWebService& service, const char* mutexName, KHttpMethod method, std::string path,
                            const char* referer)
{
    KHttpRequest request;
    request.MutexName = mutexName;
    request.Method = method;
    request.Host = service.Host;
    request.Port = service.Port;
    request.Path = std::move(path);
    request.Referer = referer;
    request.MaxResponseBytes = ServiceAnswerBytes;
    return request;
}

void AddCredentials(const KWebService& service, KHttpRequest& request)
{
    request.AuthUser = service.User;
    request.AuthPassword = service.Password;
}

} // namespace

KHttpRequest MakePatchInfoRequest(const KWebService& service)
{
    KHttpRequest request = ServiceRequest(service, "patchinfo_mutex", KHttpMethod::Get,
                                          "/kiln/patches/" + service.ProjectId + "/RemotePatchInfo.xml",
                                          "KILN Get Patch Info (GET)");
    AddCredentials(service, request);
    return request;
}

KHttpRequest MakeMatchmakingInfoRequest(const KWebService& service)
{
    KHttpRequest request = ServiceRequest(service, "matchmaking_mutex", KHttpMethod::Get, "/kiln/kiln_porter_info.ini",
                                          "KILN Get Matchmaking Info (GET)");
    AddCredentials(service, request);
    return request;
}

KHttpRequest MakeUploadRequest(const KWebService& service, std::string packet)
{
    KHttpRequest request = ServiceRequest(service, "uploader_mutex", KHttpMethod::Post,
                                          "/cgi-bin/kiln/kiln_uploader_py_scr.cgi", "KILN Uploader (POST)");
    request.Body = std::move(packet);
    request.Timeout = UploadIdleSeconds;
    return request;
}
