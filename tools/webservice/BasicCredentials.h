#pragma once
// The service's check of HTTP Basic credentials. It keeps only a digest of
// the expected "Authorization" token and compares digests in constant time,
// so neither the password nor how much of it matched shows anywhere.
#include <string>
#include <string_view>

class BasicCredentials {
public:
    BasicCredentials(const std::string& user, const std::string& password);

    // True for an "Authorization" value "Basic <token>" (the scheme's case
    // does not count) whose token encodes exactly the expected user and password.
    bool Accepts(std::string_view authorization) const;

private:
    std::string ExpectedDigest;
};
