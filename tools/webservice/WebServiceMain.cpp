// kiln_webservice: the web service stand-in (see StandInServer.h).
//   KILN_WEBSERVICE_PASSWORD=... kiln_webservice --root DIR --uploads DIR
//       [--port N] [--host 127.0.0.1] [--user NAME] [--sign-key FILE]
// Prints "listening on <port>" once it accepts connections, and stops cleanly
// on SIGTERM or SIGINT. Exits 2 for a bad command line or key, 1 when it
// cannot listen.
#include "tools/webservice/StandInServer.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

volatile std::sig_atomic_t g_StopSignal = 0;

extern "C" void OnStopSignal(int signal) { g_StopSignal = signal; }

constexpr const char* kUsage = "usage: KILN_WEBSERVICE_PASSWORD=... kiln_webservice --root DIR --uploads DIR "
                               "[--port N] [--host ADDRESS] [--user NAME] [--sign-key FILE]\n";

} // namespace

int main(int argc, char** argv)
{
    WebServiceOptions options;
    std::string error;
    if (!ParseWebServiceOptions(argc, argv, options, error)) {
        fprintf(stderr, "kiln_webservice: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    const char* password = getenv("KILN_WEBSERVICE_PASSWORD");
    if (!password) {
        fprintf(stderr, "kiln_webservice: set KILN_WEBSERVICE_PASSWORD to the password clients must send\n");
        return 2;
    }
    std::string signingKey;
    if (!options.SignKeyFile.empty() && !ReadSigningKey(options.SignKeyFile, signingKey, error)) {
        fprintf(stderr, "kiln_webservice: %s\n", error.c_str());
        return 2;
    }
    StandInServer server(options, password, signingKey);
    const int port = server.Bind();
    if (port < 0) {
        fprintf(stderr, "kiln_webservice: cannot listen on %s port %d\n", options.Host.c_str(), options.Port);
        return 1;
    }
    // A handler may only set a flag; the main thread turns it into Stop,
    // which is not safe to call from a signal handler.
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);
    std::atomic<bool> served{false};
    std::atomic<bool> serving{true};
    std::thread listener([&] {
        served = server.Serve();
        serving = false;
    });
    printf("listening on %d\n", port);
    fflush(stdout);
    // Stop again until the listener has ended: a signal that came before the
    // listener entered its loop would find nothing to stop yet.
    while (serving) {
        if (g_StopSignal)
            server.Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    listener.join();
    if (g_StopSignal) {
        fprintf(stderr, "kiln_webservice: stopped\n");
        return 0;
    }
    return served ? 0 : 1;
}
