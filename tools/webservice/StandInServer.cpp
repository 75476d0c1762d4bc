/*
 * Connects the HTTP library to the code that makes the answers. The constructor sets the upload
 * limit, the logger and the routes; after that the caller must call Bind, then Serve, which blocks
 * until Stop is called from another thread. The two GET routes check the credentials before they
 * touch a folder, while the upload route asks for none. httplib runs handlers on several threads:
 * they only read the options, credentials and key, and UploadStore takes its own lock.
 */
#include "tools/webservice/StandInServer.h"

#include "tools/webservice/PatchFiles.h"

#include <httplib.h>

#include <cstdio>

namespace {

// Crash dumps are the largest uploads; anything far beyond one is refused
// before it is read.
constexpr size_t kMaxUploadBytes = 64u << 20;

// Copies status, body and type across unchanged; refusals come this way too.
void Answer(httplib::Response& response, const PatchAnswer& answer)
{
    response.status = answer.Status;
    response.set_content(answer.Body, answer.ContentType.c_str());
}

// A path comes decoded from the network: control characters in it must not
// forge lines of the log.
std::string Printable(std::string text)
{
    for (char& c : text)
        c = (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return text;
}

// HTTP requires a 401 to name its scheme, hence the WWW-Authenticate header.
void Unauthorized(httplib::Response& response)
{
    response.status = 401;
    response.set_header("WWW-Authenticate", "Basic realm=\"kiln\"");
    response.set_content("unauthorized\n", "text/plain");
}

} // namespace

// The handlers registered here capture this, so the object must outlive the serving.
StandInServer::StandInServer(const WebServiceOptions& options, const std::string& password,
                             std::string signingKeyHex)
    : Options(options), Credentials(options.User, password), SigningKeyHex(std::move(signingKeyHex)),
      Uploads(options.Uploads), Server(std::make_unique<httplib::Server>())
{
    // httplib answers a larger body with 413 by itself, and the upload handler does not run.
    Server->set_payload_max_length(kMaxUploadBytes);
    Server->set_logger([](const httplib::Request& request, const httplib::Response& response) {
        fprintf(stderr, "kiln_webservice: %s %s -> %d\n", request.method.c_str(), Printable(request.path).c_str(),
                response.status);
    });
    AddRoutes();
}

// Defined here because the header only declares httplib::Server, and unique_ptr needs the complete
// type to delete it.
StandInServer::~StandInServer() = default;

void StandInServer::AddRoutes()
{
    // A request without the header yields an empty string, which Accepts refuses because it has no
    // space.
    auto authorized = [this](const httplib::Request& request) {
        return Credentials.Accepts(request.get_header_value("Authorization"));
    };
    // [\s\S] rather than '.', which stops at line breaks: a path with a
    // decoded control character must reach the check and be refused.
    Server->Get(R"(/kiln/patches/([\s\S]*))", [this, authorized](const httplib::Request& request,
                                                                 httplib::Response& response) {
        if (!authorized(request))
            return Unauthorized(response);
        Answer(response, AnswerPatchRequest(Options.Root, request.matches[1].str(), SigningKeyHex));
    });
    Server->Get("/kiln/kiln_porter_info.ini", [this, authorized](const httplib::Request& request,
                                                                 httplib::Response& response) {
        if (!authorized(request))
            return Unauthorized(response);
        Answer(response, AnswerPorterInfoRequest(Options.Root));
    });
    Server->Post("/cgi-bin/kiln/kiln_uploader_py_scr.cgi", [this](const httplib::Request& request,
                                                                  httplib::Response& response) {
        KUploadPacket packet;
        std::filesystem::path stored;
        std::string error;
        // Starts as Refused so that a body that is no packet, which never reaches Store, ends in
        // the 400 below.
        UploadResult result = UploadResult::Refused;
        if (!ReadUploadPacket(request.body.data(), request.body.size(), packet))
            error = "not an upload packet";
        else
            result = Uploads.Store(packet, stored, error);
        if (result == UploadResult::Stored) {
            fprintf(stderr, "kiln_webservice: stored %s\n", stored.c_str());
            response.set_content("stored\n", "text/plain");
            return;
        }
        fprintf(stderr, "kiln_webservice: upload not stored: %s\n", error.c_str());
        // Refused blames the packet and gives 400; Failed means this machine could not store it
        // and gives 500. The detailed error goes to the log alone.
        response.status = result == UploadResult::Refused ? 400 : 500;
        response.set_content(result == UploadResult::Refused ? "bad packet\n" : "server error\n", "text/plain");
    });
}

// Must succeed before Serve. For port 0 the system picks a free port and its number is returned,
// which is how a caller learns where to connect.
int StandInServer::Bind()
{
    if (Options.Port == 0)
        return Server->bind_to_any_port(Options.Host);
    return Server->bind_to_port(Options.Host, Options.Port) ? Options.Port : -1;
}

bool StandInServer::Serve() { return Server->listen_after_bind(); }

void StandInServer::Stop() { Server->stop(); }
