// kiln_matchmaking [--port N]: the matchmaking server for developers and
// tests. Port 0 (the default) lets the system pick one; the port bound is
// printed as "listening on <port>" before anything else, then the server
// runs until it is signalled (it keeps nothing worth saving).
#include "tools/matchmaking/MatchmakingServer.h"

#include "base/KText.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

int main(int argc, char** argv)
{
    int32_t port = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = KParseLeadingInt(argv[++i]);
        } else {
            fprintf(stderr, "usage: kiln_matchmaking [--port N]\n");
            return 2;
        }
    }
    MatchmakingServer server(KCreateSystemUdpSocket());
    if (!server.Open(port)) {
        fprintf(stderr, "kiln_matchmaking: cannot bind UDP port %d\n", int(port));
        return 1;
    }
    printf("listening on %d\n", int(server.GetPort()));
    fflush(stdout);
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    for (;;) {
        // The transport is non-blocking: a short sleep keeps an idle server
        // off the processor while answering within a few milliseconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const Clock::time_point now = Clock::now();
        server.Update(std::chrono::duration<float>(now - last).count());
        last = now;
    }
}
