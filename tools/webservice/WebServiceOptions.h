#pragma once
// The stand-in's command line:
//   kiln_webservice --root DIR --uploads DIR [--port N] [--host ADDRESS]
//                   [--user NAME] [--sign-key FILE]
// The password never comes from the command line, where any user of the
// machine could read it: main takes it from KILN_WEBSERVICE_PASSWORD.
#include <filesystem>
#include <string>

struct WebServiceOptions {
    // Holds patches/<project>/... and kiln_porter_info.ini.
    std::filesystem::path Root;
    // Uploads are stored under UPLOADS/<category>/.
    std::filesystem::path Uploads;
    // 0 picks a free port.
    int Port = 0;
    std::string Host = "127.0.0.1";
    std::string User = "kiln_client";
    // The Ed25519 secret key as hex; without one UpdateManifest.sig is not served.
    std::filesystem::path SignKeyFile;
};

// False, naming the fault, for an unknown option, a missing value or a port
// outside 0..65535; --root and --uploads are required.
bool ParseWebServiceOptions(int argc, const char* const* argv, WebServiceOptions& options, std::string& error);

// The hex key of a key file, surrounding white space removed; false when the
// file cannot be read or holds anything but the 128 hex digits of a secret key.
bool ReadSigningKey(const std::filesystem::path& file, std::string& secretKeyHex, std::string& error);
