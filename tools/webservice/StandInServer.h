#pragma once
// The web service stand-in: the three calls the engine makes of its maker's
// service, served from folders on this machine, so tests and developers can
// try patch checks, patching and uploads without the real service.
//
//   GET  /kiln/patches/<project>/<path>        files of ROOT/patches/ (credentials)
//   GET  /kiln/kiln_porter_info.ini            ROOT/kiln_porter_info.ini (credentials)
//   POST /cgi-bin/kiln/kiln_uploader_py_scr.cgi  an upload packet, stored (none)
//
// Requests are logged to stderr without their headers, so the credentials
// never reach a log.
#include "tools/webservice/BasicCredentials.h"
#include "tools/webservice/UploadStore.h"
#include "tools/webservice/WebServiceOptions.h"

#include <memory>
#include <string>

namespace httplib {
class Server;
}

class StandInServer {
public:
    StandInServer(const WebServiceOptions& options, const std::string& password, std::string signingKeyHex);
    ~StandInServer();

    // The port bound (options.Port, or a free one for 0), or -1.
    int Bind();
    // Serves until Stop; false when the server could not run.
    bool Serve();
    // Safe from another thread.
    void Stop();

private:
    void AddRoutes();

    WebServiceOptions Options;
    BasicCredentials Credentials;
    std::string SigningKeyHex;
    UploadStore Uploads;
    std::unique_ptr<httplib::Server> Server;
};
