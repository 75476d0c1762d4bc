/*
 * Makes, signs and checks the list of SHA-256 sums that describes a release. On the publishing
 * side BuildUpdateManifest hashes a folder into text and SignUpdateManifest signs exactly those
 * bytes. On the receiving side VerifyUpdateManifest checks the signature over the text and only
 * then lets ParseUpdateManifest fill the map that Find searches. IsSafeUpdatePath serves both
 * directions, so a path left out when building would also be refused when reading.
 */
#include "tools/updater/UpdateManifest.h"

#include <sodium.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool SodiumReady()
{
    // sodium_init is idempotent and thread-safe; -1 means no usable randomness,
    // which signing and verifying do not need, but the library is then unsafe.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool IsLowerHex(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Exactly size bytes from exactly 2 * size lowercase or uppercase hex digits.
bool HexToBytes(std::string_view hex, size_t size, std::vector<unsigned char>& bytes)
{
    // The length is compared first, so bytes has its full size whenever decoding is tried. With no
    // characters to ignore and no end pointer, sodium_hex2bin fails on anything that is not a hex
    // digit.
    if (hex.size() != size * 2)
        return false;
    bytes.assign(size, 0);
    size_t written = 0;
    return sodium_hex2bin(bytes.data(), size, hex.data(), hex.size(), nullptr, &written, nullptr) == 0 &&
           written == size;
}

std::string BytesToHex(const unsigned char* bytes, size_t size)
{
    // sodium_bin2hex also writes a terminating zero, which pop_back removes: 32 bytes need room
    // for 65 characters and give 64.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, size);
    hex.pop_back();
    return hex;
}

bool IsSafePart(std::string_view part) { return !part.empty() && part != "." && part != ".."; }

bool ReadWholeFile(const fs::path& path, std::string& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

bool ParseManifestLine(std::string_view line, UpdateManifest& manifest, std::string& error)
{
    // The shortest line is a digest, two spaces and one path character. Checking the length first
    // keeps the substr calls within the line. The split is by position, so a path may itself
    // contain spaces.
    if (line.size() < KUpdateSha256HexLength + 3 || line.substr(KUpdateSha256HexLength, 2) != "  ") {
        error = "expected \"<sha256>  <path>\"";
        return false;
    }
    std::string_view digest = line.substr(0, KUpdateSha256HexLength);
    std::string_view path = line.substr(KUpdateSha256HexLength + 2);
    // Sha256Hex writes lowercase, so with this rule digests can be compared as plain strings.
    if (!IsLowerHex(digest)) {
        error = "the digest is not 64 lowercase hex digits";
        return false;
    }
    if (!IsSafeUpdatePath(path)) {
        error = "unsafe path";
        return false;
    }
    if (!manifest.Sha256ByPath.emplace(std::string(path), std::string(digest)).second) {
        error = "the path is listed twice";
        return false;
    }
    return true;
}

} // namespace

bool IsSafeUpdatePath(std::string_view path)
{
    if (path.empty() || path.size() > KUpdateMaxPathLength || path.front() == '/')
        return false;
    for (char c : path) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and fall
        // under the 0x20 test; as it is, UTF-8 names pass. Refusing control characters also keeps
        // line feeds out, so a path cannot break a manifest line in two.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '\\' || c == '"' || c == '\'' || c == '<' || c == '>' || c == '&')
            return false;
    }
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        // When no slash is left, slash - start is larger than what remains and substr cuts it to
        // the end. Empty parts are refused as well, so "a//b" and "a/" both fail.
        if (!IsSafePart(path.substr(start, slash - start)))
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

std::string Sha256Hex(std::string_view bytes)
{
    SodiumReady();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return BytesToHex(digest, sizeof digest);
}

bool BuildUpdateManifest(const fs::path& folder, std::string& text, std::string& skipped, std::string& error)
{
    text.clear();
    skipped.clear();
    std::error_code code;
    fs::recursive_directory_iterator it(folder, code), end;
    if (code) {
        error = "cannot read " + folder.string() + ": " + code.message();
        return false;
    }
    std::vector<std::pair<std::string, fs::path>> files;
    for (; it != end; it.increment(code)) {
        if (code) {
            error = "cannot read " + folder.string() + ": " + code.message();
            return false;
        }
        if (!it->is_regular_file(code))
            continue;
        std::string relative = it->path().lexically_relative(folder).generic_string();
        // The whole relative path is compared, so only the file of this name at the top of the
        // folder is left out; one in a subfolder is listed.
        if (relative == KUpdatePatchListName)
            continue;
        // An unsafe name does not fail the build. The result is still true, so the caller has to
        // look at skipped to learn that files are absent from the text.
        if (!IsSafeUpdatePath(relative)) {
            skipped += (skipped.empty() ? "" : ", ") + relative;
            continue;
        }
        files.emplace_back(std::move(relative), it->path());
    }
    // A failed increment turns the iterator into the end iterator, which leaves the loop, so the
    // error has to be looked at once more here.
    if (code) {
        error = "cannot read " + folder.string() + ": " + code.message();
        return false;
    }
    // Directory order is unspecified; sorting by relative path gives the same text, and so a
    // signature over the same bytes, for the same files.
    std::sort(files.begin(), files.end());
    for (const auto& [relative, path] : files) {
        std::string bytes;
        if (!ReadWholeFile(path, bytes)) {
            error = "cannot read " + path.string();
            return false;
        }
        text += Sha256Hex(bytes) + "  " + relative + "\n";
    }
    return true;
}

bool SignUpdateManifest(std::string_view text, std::string_view secretKeyHex, std::string& signatureHex,
                        std::string& error)
{
    std::vector<unsigned char> secretKey;
    if (!SodiumReady() || !HexToBytes(secretKeyHex, crypto_sign_SECRETKEYBYTES, secretKey)) {
        error = "the signing key is not " + std::to_string(KUpdateSecretKeyHexLength) + " hex digits";
        return false;
    }
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                         secretKey.data());
    // Wipes the decoded key before the vector gives its memory back. The hex form belongs to the
    // caller and is untouched.
    sodium_memzero(secretKey.data(), secretKey.size());
    signatureHex = BytesToHex(signature, sizeof signature);
    return true;
}

// The pointer leads into the map, so it holds only until the manifest is parsed again or
// destroyed.
const std::string* UpdateManifest::Find(std::string_view path) const
{
    auto it = Sha256ByPath.find(path);
    return it == Sha256ByPath.end() ? nullptr : &it->second;
}

bool ParseUpdateManifest(std::string_view text, UpdateManifest& manifest, std::string& error)
{
    manifest.Sha256ByPath.clear();
    constexpr size_t maxLine = KUpdateSha256HexLength + 2 + KUpdateMaxPathLength;
    size_t start = 0;
    size_t lineNumber = 0;
    std::string reason;
    // Stops at the first bad line, which lineNumber then names, counting from 1. The number of
    // entries is tested before a line is added, so exactly KUpdateMaxEntries lines still pass. An
    // empty text is valid and gives no entries.
    while (start < text.size() && reason.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            reason = "not ended by a line feed";
        else if (end - start > maxLine)
            reason = "longer than " + std::to_string(maxLine) + " bytes";
        else if (manifest.Sha256ByPath.size() == KUpdateMaxEntries)
            reason = "more than " + std::to_string(KUpdateMaxEntries) + " entries";
        else
            ParseManifestLine(text.substr(start, end - start), manifest, reason);
        // Without a line feed end is npos and this wraps to 0, but reason is then set and ends the
        // loop.
        start = end + 1;
    }
    if (reason.empty())
        return true;
    // A manifest counts whole or not at all.
    manifest.Sha256ByPath.clear();
    error = "manifest line " + std::to_string(lineNumber) + ": " + reason;
    return false;
}

bool VerifyUpdateManifest(std::string_view text, std::string_view signatureHex, std::string_view publicKeyHex,
                          UpdateManifest& manifest, std::string& error)
{
    // Cleared before any check, so a caller finds no entries of an earlier manifest after a
    // failure.
    manifest.Sha256ByPath.clear();
    std::vector<unsigned char> publicKey, signature;
    if (!SodiumReady() || !HexToBytes(publicKeyHex, crypto_sign_PUBLICKEYBYTES, publicKey)) {
        error = "the public key is not " + std::to_string(KUpdatePublicKeyHexLength) + " hex digits";
        return false;
    }
    // The signature must be lowercase, while the public key above may use either case, since
    // HexToBytes takes both.
    if (!IsLowerHex(signatureHex) || !HexToBytes(signatureHex, crypto_sign_BYTES, signature)) {
        error = "the manifest's signature is not " + std::to_string(KUpdateSignatureHexLength) + " hex digits";
        return false;
    }
    // The signature covers the text byte for byte, so even a changed line ending fails here,
    // before any line is parsed.
    if (crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                    text.size(), publicKey.data()) != 0) {
        error = "the manifest's signature does not match its text and this build's key";
        return false;
    }
    return ParseUpdateManifest(text, manifest, error);
}
