/*
 * Builds the patch info, matchmaking and upload requests from one service description and compares
 * each with a row of expected values. The rows also record how the requests differ: the upload
 * carries a body and a timeout but no credentials.
 */
#include "online/KWebService.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KWebService, BuildsTheThreeCallsWithTheirKindsAndCredentials)
{
    // Must be filled in before the table, whose rows build their requests from it as they are
    // initialised.
    KWebService service;
    service.Host = "patch.example";
    service.Port = 8080;
    service.User = "kiln_client";
    service.Password = "";
    service.ProjectId = "flume";
    const struct {
        KHttpRequest Request;
        const char* Mutex;
        KHttpMethod Method;
        const char* Path;
        const char* Referer;
        // True when user and password are both expected; one alone counts as false.
        bool Credentials;
        float Timeout;
    } cases[] = {
        {MakePatchInfoRequest(service), "patchinfo_mutex", KHttpMethod::Get, "/kiln/patches/flume/RemotePatchInfo.xml",
         "KILN Get Patch Info (GET)", true, 0.0f},
        {MakeMatchmakingInfoRequest(service), "matchmaking_mutex", KHttpMethod::Get, "/kiln/kiln_porter_info.ini",
         "KILN Get Matchmaking Info (GET)", true, 0.0f},
        {MakeUploadRequest(service, "packet"), "uploader_mutex", KHttpMethod::Post,
         "/cgi-bin/kiln/kiln_uploader_py_scr.cgi", "KILN Uploader (POST)", false, 10.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.Mutex, c.Request.MutexName);
        EXPECT_EQ(c.Method, c.Request.Method) << c.Mutex;
        EXPECT_EQ(c.Path, c.Request.Path) << c.Mutex;
        EXPECT_EQ(c.Referer, c.Request.Referer) << c.Mutex;
        EXPECT_EQ("patch.example", c.Request.Host) << c.Mutex;
        EXPECT_EQ(8080, c.Request.Port) << c.Mutex;
        // An empty password is still a password: the header goes out.
        EXPECT_EQ(c.Credentials, c.Request.AuthUser.has_value() && c.Request.AuthPassword.has_value()) << c.Mutex;
        EXPECT_EQ(c.Timeout, c.Request.Timeout) << c.Mutex;
        // An upper bound of 4194304 bytes, not an exact value.
        EXPECT_LE(c.Request.MaxResponseBytes, size_t(4) << 20) << c.Mutex;
    }
    // Relies on the upload being the third row.
    EXPECT_EQ("packet", cases[2].Request.Body);
}

} // namespace
