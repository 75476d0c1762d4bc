/*
 * Decides whether an Authorization header carries the one expected user and password. The
 * constructor builds the header a correct client would send and stores the SHA-256 of its token;
 * Accepts cuts the token out of the given header, hashes it the same way and compares the two
 * digests. An empty ExpectedDigest means that set-up failed, and then every request is refused.
 */
#include "tools/webservice/BasicCredentials.h"

#include <httplib.h>
#include <sodium.h>

namespace {

// Gives 32 raw bytes, not hex, whatever the input's length, so the comparison in Accepts has equal
// lengths on both sides.
std::string Digest(std::string_view text)
{
    std::string digest(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(digest.data()),
                       reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return digest;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool IsBasicScheme(std::string_view scheme)
{
    constexpr std::string_view basic = "basic";
    if (scheme.size() != basic.size())
        return false;
    for (size_t i = 0; i < basic.size(); ++i) {
        char c = scheme[i] >= 'A' && scheme[i] <= 'Z' ? char(scheme[i] + 32) : scheme[i];
        if (c != basic[i])
            return false;
    }
    return true;
}

} // namespace

BasicCredentials::BasicCredentials(const std::string& user, const std::string& password)
{
    // A negative result means libsodium could not start; returning here leaves the digest empty. A
    // repeated call gives 1, which is no failure.
    if (sodium_init() < 0)
        return;
    // Base64 has one encoding for given bytes, so comparing tokens compares
    // the user and password themselves.
    const std::string header = httplib::make_basic_authentication_header(user, password).second;
    ExpectedDigest = Digest(Trimmed(std::string_view(header).substr(header.find(' ') + 1)));
}

bool BasicCredentials::Accepts(std::string_view authorization) const
{
    if (ExpectedDigest.empty())
        return false;
    authorization = Trimmed(authorization);
    // Without a space there is no token to cut out. Further blanks after the first are trimmed
    // below, so "Basic" and its token may stand more than one space apart.
    const size_t space = authorization.find(' ');
    if (space == std::string_view::npos || !IsBasicScheme(authorization.substr(0, space)))
        return false;
    const std::string given = Digest(Trimmed(authorization.substr(space + 1)));
    return sodium_memcmp(given.data(), ExpectedDigest.data(), given.size()) == 0;
}
