#pragma once
// What the stand-in answers for the patch folder, GET /kiln/patches/<rest>,
// and for the matchmaking file, apart from the credentials (checked before).
//
// rest is "<project>/<path>" below ROOT/patches/. Two paths are generated
// rather than read: UpdateManifest.txt lists the project's files with their
// SHA-256, UpdateManifest.sig is its signature. A path that could leave the
// folder is refused, never resolved.
//
// Bodies of refusals are short plain words: the engine reads bodies whatever
// the status, so they must not parse as XML elements or INI entries.
#include <filesystem>
#include <string>
#include <string_view>

struct PatchAnswer {
    int Status = 404;
    std::string ContentType = "text/plain";
    std::string Body = "not found\n";
};

// signingKeyHex is empty when the stand-in was started without a key.
PatchAnswer AnswerPatchRequest(const std::filesystem::path& root, std::string_view rest,
                               const std::string& signingKeyHex);
// ROOT/kiln_porter_info.ini as text, or 404.
PatchAnswer AnswerPorterInfoRequest(const std::filesystem::path& root);

// "application/xml" for .xml, "text/plain" for .txt and .ini, else
// "application/octet-stream"; the extension's case does not count.
std::string ContentTypeFor(const std::filesystem::path& path);
