#pragma once
// The update manifest: the only thing the updater trusts about a release.
//
// The patch list's XOR checksums stop no one who can change the traffic, so
// the web service also lists every file of a project's release folder with
// its SHA-256 and signs exactly those bytes with Ed25519. The updater installs
// a file only when the manifest's signature verifies with the public key built
// into it and the file's bytes hash to the manifest's entry for its path.
//
// The text is one line per file, "<64 lowercase hex digits>  <path>\n", sorted
// by path (the layout sha256sum -c reads). Paths are relative to the project's
// folder, '/' separated, and pass IsSafeUpdatePath. The signature travels as
// 128 lowercase hex digits; keys as hex too (test.key, test.pub).
//
// The parser is bounded (line length, entry count) and fuzzed: whatever comes
// over the network is either a whole, well-formed manifest or an error.
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

constexpr size_t KUpdateMaxPathLength = 1024;
constexpr size_t KUpdateMaxEntries = 65536;
constexpr size_t KUpdateSha256HexLength = 64;
constexpr size_t KUpdateSignatureHexLength = 128;
constexpr size_t KUpdatePublicKeyHexLength = 64;
constexpr size_t KUpdateSecretKeyHexLength = 128;
// The patch list itself is not part of a release's files.
constexpr const char* KUpdatePatchListName = "RemotePatchInfo.xml";

// A relative path that stays inside the folder it is joined to and reads back
// the same from an XML attribute: not empty, at most KUpdateMaxPathLength
// bytes, no leading '/', no backslash, no empty, "." or ".." part, no quotes,
// angle brackets, ampersands or control characters.
bool IsSafeUpdatePath(std::string_view path);

std::string Sha256Hex(std::string_view bytes);

// The manifest of every regular file under folder (the top-level patch list
// excepted). Files whose paths IsSafeUpdatePath refuses cannot be listed; they
// are named in skipped and left out. False when the folder cannot be read.
bool BuildUpdateManifest(const std::filesystem::path& folder, std::string& text, std::string& skipped,
                         std::string& error);

// The detached signature of text as hex, with the secret key given as hex.
bool SignUpdateManifest(std::string_view text, std::string_view secretKeyHex, std::string& signatureHex,
                        std::string& error);

struct UpdateManifest {
    std::map<std::string, std::string, std::less<>> Sha256ByPath;

    // The hex digest listed for path, or null.
    const std::string* Find(std::string_view path) const;
};

// Reads the manifest's lines; false, naming the first fault, unless the whole
// text is well formed (every line ended, paths unique and safe, within bounds).
bool ParseUpdateManifest(std::string_view text, UpdateManifest& manifest, std::string& error);

// Checks the signature first and parses only text that it covers.
bool VerifyUpdateManifest(std::string_view text, std::string_view signatureHex, std::string_view publicKeyHex,
                          UpdateManifest& manifest, std::string& error);
