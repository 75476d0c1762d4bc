#include "online/KMatchmakingInfo.h"
#include "tests/support/KScriptedTcpServer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct DocumentCase {
    const char* Name;
    std::string Text;
    std::string AddressSetting;
    std::string PortSetting;
    bool Decided;
    std::string Host;
    std::string Port;
    int32_t GameId;
};

const std::string Full = "[flume]\r\nIPAddress = 10.0.0.5\r\nPort = 27900\r\nGameID = 42\r\nOnline = 1\r\n";

TEST(KMatchmakingInfo, DecidesTheServerWhenTheFourthKeyOfTheProjectSectionArrives)
{
    const DocumentCase cases[] = {
        {"document's server", Full, "", "", true, "10.0.0.5", "27900", 42},
        {"Online first", "[flume]\nOnline=0\nGameID=7\nPort=1\nIPAddress=host.example\n", "", "", true,
         "host.example", "1", 7},
        {"both settings override the document", Full, "192.168.1.9", "5000", true, "192.168.1.9", "5000", 42},
        {"one setting alone does not", Full, "192.168.1.9", "", true, "10.0.0.5", "27900", 42},
        {"section and keys in any case", "[FLUME]\nipaddress: a\nPORT: 2\ngameid: 3\nONLINE: yes\n", "", "", true, "a",
         "2", 3},
        {"decided once; later keys change nothing", Full + "IPAddress = 10.9.9.9\n", "", "", true, "10.0.0.5", "27900",
         42},
        {"game id saturates", "[flume]\nIPAddress=a\nPort=2\nOnline=\nGameID=99999999999\n", "", "", true, "a", "2",
         INT32_MAX},
        {"missing key", "[flume]\nIPAddress=a\nPort=2\nGameID=3\n", "", "", false, "", "", 0},
        {"other project's section", "[basegame]\nIPAddress=a\nPort=2\nGameID=3\nOnline=1\n", "", "", false, "", "", 0},
        {"global section", "IPAddress=a\nPort=2\nGameID=3\nOnline=1\n", "", "", false, "", "", 0},
        {"keys split over two sections", "[flume]\nIPAddress=a\nPort=2\n[other]\nGameID=3\nOnline=1\n", "", "", false, "",
         "", 0},
        {"a 404 page", "<html><body>Not Found</body></html>", "", "", false, "", "", 0},
    };
    for (const DocumentCase& c : cases) {
        KMatchmakingFields fields;
        KMatchmakingServer server;
        EXPECT_EQ(c.Decided, ReadMatchmakingInfo(c.Text.data(), c.Text.size(), "flume", c.AddressSetting,
                                                 c.PortSetting, fields, server))
            << c.Name;
        EXPECT_EQ(c.Host, server.Host) << c.Name;
        EXPECT_EQ(c.Port, server.Port) << c.Name;
        EXPECT_EQ(c.GameId, server.GameId) << c.Name;
    }
}

TEST(KMatchmakingInfo, AMissingKeyLeavesTheFieldsItSet)
{
    const std::string text = "[flume]\nIPAddress=a\nOnline=1\n";
    KMatchmakingFields fields;
    KMatchmakingServer server;
    EXPECT_FALSE(ReadMatchmakingInfo(text.data(), text.size(), "flume", "", "", fields, server));
    EXPECT_EQ("a", fields.IpAddress);
    EXPECT_EQ(1u | 8u, fields.Received);
}

TEST(KMatchmakingInfo, TheMainLoopTakesTheServerOverOnce)
{
    KScriptedTcpServer service({{"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                     std::to_string(Full.size()) + "\r\n\r\n" + Full,
                                 0.0, ""}});
    KWebService web;
    web.Host = "127.0.0.1";
    web.Port = service.Port();
    web.User = "kiln_client";
    web.Password = "pw";
    web.ProjectId = "flume";
    KMatchmakingInfo info;
    KMatchmakingServer server;
    EXPECT_FALSE(info.TakeServer(server));
    ASSERT_TRUE(info.Request(web, "", ""));
    WaitForHttpRequests();
    ASSERT_TRUE(info.TakeServer(server));
    EXPECT_EQ("10.0.0.5", server.Host);
    EXPECT_EQ("27900", server.Port);
    EXPECT_EQ(42, server.GameId);
    EXPECT_FALSE(info.TakeServer(server));
    ASSERT_EQ(1u, service.Requests().size());
    EXPECT_EQ("GET /kiln/kiln_porter_info.ini HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic a2lsbl9jbGllbnQ6cHc=\r\n"
              "Connection: close\r\nReferer: KILN Get Matchmaking Info (GET)\r\n\r\n",
              service.Requests()[0]);
}

} // namespace
