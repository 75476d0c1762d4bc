/*
 * Checks the bytes of an upload packet, the reader that takes them apart again, and one real post
 * to a scripted loopback server. A packet starts with four length bytes and a flag, followed by
 * description, timestamp, category and extension; the payload comes last and has no length of its
 * own. A scrambled payload has a seed byte and a 16-byte key in front of it. The tests share one
 * fixed date, description and job, so whole packets can be compared byte for byte.
 */
#include "online/KUploader.h"
#include "platform/KPlatformRandom.h"
#include "tests/support/KScriptedTcpServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Month, day and time are all below ten, so the expected text also shows the zero padding.
KPlatform::KLocalTime SecondOfJanuary()
{
    KPlatform::KLocalTime when;
    when.Year = 2024;
    when.Month = 1;
    when.Day = 2;
    when.Hour = 3;
    when.Minute = 4;
    when.Second = 5;
    return when;
}

KUploadJob BugReport(std::string data, bool scrambled = false)
{
    KUploadJob job;
    job.Data = std::move(data);
    job.Category = "kiln_bug_reports";
    job.Extension = ".txt";
    job.Scrambled = scrambled;
    return job;
}

// Goes through uint8_t because a plain char may be signed: 0xFF would come out as -1, not 255. A
// packet that is too short gives a shorter list, so the comparison fails without reading past the
// end.
std::vector<int> Bytes(const std::string& text, size_t from, size_t count)
{
    std::vector<int> bytes;
    for (size_t i = from; i < from + count && i < text.size(); ++i)
        bytes.push_back(uint8_t(text[i]));
    return bytes;
}

const std::string Description = "Mirelight (1.0) K (2.1)";

TEST(KUploader, LaysOutABugReportPacketFieldByField)
{
    ASSERT_EQ(23u, Description.size());
    std::string packet;
    ASSERT_TRUE(BuildUploadPacket(Description, SecondOfJanuary(), BugReport("report"), packet));
    EXPECT_EQ((std::vector<int>{23, 19, 16, 4, 0}), Bytes(packet, 0, 5));
    EXPECT_EQ(Description + "2024-01-02 03-04-05" + "kiln_bug_reports" + ".txt" + "report", packet.substr(5));
}

TEST(KUploader, ScramblesWithKeyAndSeedFromTheSharedGenerator)
{
    // The expected bytes hold for this seed; another draw between here and the build would shift
    // them.
    KPlatform::Srand(12345);
    std::string packet;
    ASSERT_TRUE(BuildUploadPacket(Description, SecondOfJanuary(), BugReport(std::string("Hi\0\xFF", 4), true), packet));
    // The five leading bytes and the four fields make 67, so the whole packet is 67 + 1 + 16 + 4 =
    // 88 bytes.
    const size_t header = 5 + 23 + 19 + 16 + 4;
    EXPECT_EQ(1, packet[4]);
    ASSERT_EQ(header + 1 + 16 + 4, packet.size());
    // The key's 16 bytes are drawn first and the seed last, each redrawn until usable.
    EXPECT_EQ((std::vector<int>{171}), Bytes(packet, header, 1));
    EXPECT_EQ((std::vector<int>{59, 149, 201, 172, 45, 182, 214, 42, 227, 182, 116, 115, 159, 169, 74, 109}),
              Bytes(packet, header + 1, 16));
    EXPECT_EQ((std::vector<int>{30, 12, 213, 214}), Bytes(packet, header + 17, 4));
}

TEST(KUploader, AScrambledPacketIsSeventeenBytesLongerAndRestoresToThePayload)
{
    std::string payload;
    // 7 shares no factor with 256, so the first 256 steps already give every byte value once, zero
    // included.
    for (int i = 0; i < 1000; ++i)
        payload += char(i * 7);
    std::string plain, scrambled;
    ASSERT_TRUE(BuildUploadPacket(Description, SecondOfJanuary(), BugReport(payload), plain));
    ASSERT_TRUE(BuildUploadPacket(Description, SecondOfJanuary(), BugReport(payload, true), scrambled));
    EXPECT_EQ(plain.size() + 17, scrambled.size());
    for (const std::string* bytes : {&plain, &scrambled}) {
        KUploadPacket read;
        ASSERT_TRUE(ReadUploadPacket(bytes->data(), bytes->size(), read));
        EXPECT_EQ(Description, read.Description);
        EXPECT_EQ("2024-01-02 03-04-05", read.Timestamp);
        EXPECT_EQ("kiln_bug_reports", read.Category);
        EXPECT_EQ(".txt", read.Extension);
        EXPECT_EQ(bytes == &scrambled, read.Scrambled);
        EXPECT_EQ(payload, read.Payload);
    }
}

TEST(KUploader, RefusesFieldsTooLongForTheirLengthByte)
{
    std::string packet;
    // 255 is the most a length byte can hold; 256 would wrap to 0 and the reader would misplace
    // the fields.
    EXPECT_TRUE(BuildUploadPacket(std::string(255, 'd'), SecondOfJanuary(), BugReport("x"), packet));
    EXPECT_FALSE(BuildUploadPacket(std::string(256, 'd'), SecondOfJanuary(), BugReport("x"), packet));
    KUploadJob job = BugReport("x");
    job.Category = std::string(256, 'c');
    EXPECT_FALSE(BuildUploadPacket(Description, SecondOfJanuary(), job, packet));
}

TEST(KUploader, ReadingRefusesAnythingButAWholePacket)
{
    std::string good;
    // With an empty payload the last byte belongs to the key, so dropping one byte below leaves
    // the key incomplete.
    ASSERT_TRUE(BuildUploadPacket("d", SecondOfJanuary(), BugReport("", true), good));
    const struct {
        const char* Name;
        std::string Bytes;
        bool Read;
    } cases[] = {
        {"whole, empty payload", good, true},
        {"nothing", "", false},
        {"lengths only", std::string("\1\1\1\1", 4), false},
        {"flag other than 0 or 1", std::string("\0\0\0\0\2", 5), false},
        {"all fields empty", std::string("\0\0\0\0\0", 5), true},
        {"field longer than the packet", std::string("\x09\0\0\0\0abc", 8), false},
        {"key cut short", good.substr(0, good.size() - 1), false},
    };
    for (const auto& c : cases) {
        KUploadPacket packet;
        EXPECT_EQ(c.Read, ReadUploadPacket(c.Bytes.data(), c.Bytes.size(), packet)) << c.Name;
    }
}

TEST(KUploader, PostsThePacketWithoutCredentials)
{
    KScriptedTcpServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 0.0, ""}});
    KWebService service;
    service.Host = "127.0.0.1";
    service.Port = server.Port();
    // Credentials are filled in so that their absence from the request means something.
    service.User = "kiln_client";
    service.Password = "secret";
    int completed = 0;
    KUploadJob job = BugReport("the report");
    job.OnComplete = [&completed](const KHttpResponse&) { ++completed; };
    ASSERT_TRUE(UploadData(service, Description, job));
    // Must come before the count is read, since the callback writes to that local variable.
    WaitForHttpRequests();
    EXPECT_EQ(1, completed);
    ASSERT_EQ(1u, server.Requests().size());
    const std::string request = server.Requests()[0];
    EXPECT_EQ(0u, request.find("POST /cgi-bin/kiln/kiln_uploader_py_scr.cgi HTTP/1.1\r\n"));
    EXPECT_EQ(std::string::npos, request.find("Authorization"));
    const size_t body = request.find("\r\n\r\n") + 4;
    KUploadPacket packet;
    // The last two bytes of the request come after the packet. They are left off because the
    // reader would take them as payload.
    ASSERT_TRUE(ReadUploadPacket(request.data() + body, request.size() - body - 2, packet));
    EXPECT_EQ("the report", packet.Payload);
    EXPECT_EQ("kiln_bug_reports", packet.Category);
}

} // namespace
