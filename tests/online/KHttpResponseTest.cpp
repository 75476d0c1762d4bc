#include "online/KHttpResponse.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ResponseCase {
    const char* Name;
    std::string Received;
    bool Parsed;
    std::string Body;
    bool IsText;
};

const std::string Ok = "HTTP/1.1 200 OK\r\n";

TEST(KHttpResponse, ExtractsTheBodyTheWayTheFieldsSay)
{
    const ResponseCase cases[] = {
        {"sized text", Ok + "Content-Type: text/plain\r\nContent-Length: 5\r\n\r\nhello world", true, "hello", true},
        {"status is not examined", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", true, "gone", false},
        {"length beyond the received bytes", Ok + "Content-Length: 10\r\n\r\nabc", true, "abc", false},
        {"overflowing length", Ok + "Content-Length: 99999999999999999999999999999\r\n\r\nabc", true, "abc", false},
        {"length that is no number", Ok + "Content-Length: many\r\n\r\nabc", true, "", false},
        {"negative length", Ok + "Content-Length: -5\r\n\r\nabc", true, "", false},
        {"first chunk only", Ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", true,
         "hello", false},
        {"chunk size in any case", Ok + "transfer-encoding: CHUNKED\r\n\r\nA;ext=1\r\n0123456789abc", true, "0123456789",
         false},
        {"huge chunk size", Ok + "Transfer-Encoding: chunked\r\n\r\nffffffffffffffffffffffffffff\r\nabc", true, "abc",
         false},
        {"chunk line without its CRLF", Ok + "Transfer-Encoding: chunked\r\n\r\n5", true, "", false},
        {"chunk line with only CR", Ok + "Transfer-Encoding: chunked\r\n\r\n5\rhello", true, "", false},
        {"length wins over chunked", Ok + "Transfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\n5\r\nhello", true, "5\r",
         false},
        {"neither: the rest", Ok + "Content-Type: text/html\r\n\r\n<p>all</p>", true, "<p>all</p>", true},
        {"empty body", Ok + "Content-Length: 0\r\n\r\n", true, "", false},
        {"xml is text", Ok + "Content-Type: application/xml\r\n\r\n<a/>", true, "<a/>", true},
        {"type in any case", Ok + "content-type: TEXT/Plain\r\n\r\nx", true, "x", true},
        {"xml with parameters is not", Ok + "Content-Type: application/xml; charset=utf-8\r\n\r\nx", true, "x", false},
        {"image is not text", Ok + "Content-Type: image/png\r\nContent-Length: 4\r\n\r\n" + std::string("\x89PN\0", 4),
         true, std::string("\x89PN\0", 4), false},
        {"no header block", Ok + "Content-Length: 3\r\n", false, "", false},
        {"nothing", "", false, "", false},
        {"bare LFs end no header block", "HTTP/1.1 200 OK\n\nbody", false, "", false},
    };
    for (const ResponseCase& c : cases) {
        KHttpResponse response;
        EXPECT_EQ(c.Parsed, ParseHttpResponse(c.Received.data(), c.Received.size(), response)) << c.Name;
        EXPECT_EQ(c.Body, response.Body) << c.Name;
        EXPECT_EQ(c.IsText, response.IsText) << c.Name;
        EXPECT_EQ(int32_t(c.Received.size()), response.ReceivedLength) << c.Name;
    }
}

TEST(KHttpResponse, MeasuresTheHeaderBlockAndMatchesFieldNamesWithoutCase)
{
    const std::string received = Ok + "X-Kind: Patch\r\nx-kind: Later\r\nServer = stand-in\r\n\r\nbody";
    KHttpResponse response;
    ASSERT_TRUE(ParseHttpResponse(received.data(), received.size(), response));
    EXPECT_EQ(int32_t(received.size() - 4), response.HeaderLength);
    ASSERT_NE(nullptr, response.FindHeader("X-KIND"));
    EXPECT_STREQ("Later", response.FindHeader("X-KIND"));
    ASSERT_NE(nullptr, response.FindHeader("server"));
    EXPECT_STREQ("stand-in", response.FindHeader("server"));
    EXPECT_EQ(nullptr, response.FindHeader("Content-Length"));
    EXPECT_EQ("body", response.Body);
}

TEST(KHttpResponse, OverlongHeaderLinesAreCutAndTheRestStillParses)
{
    const std::string longLine = "X-Padding: " + std::string(5000, 'p') + "\r\n";
    // A value of 300 digits is cut to the reader's 255 and saturates: the body is what arrived.
    const std::string received = Ok + longLine + "Content-Length: " + std::string(300, '9') + "\r\n" +
                                 std::string(400, 'n') + ": v\r\n\r\nthe body";
    KHttpResponse response;
    ASSERT_TRUE(ParseHttpResponse(received.data(), received.size(), response));
    EXPECT_EQ("the body", response.Body);
    ASSERT_NE(nullptr, response.FindHeader("X-Padding"));
    EXPECT_EQ(255u, std::string(response.FindHeader("X-Padding")).size());
}

} // namespace
