/*
 * Turns a path below the patch folder into a complete answer: status, content type and body.
 * AnswerPatchRequest checks the path, splits off the project and then either reads a file or
 * builds the manifest or its signature from the project's folder as it is at that moment. A
 * default PatchAnswer is already the 404, so the helpers return one untouched when there is
 * nothing to serve.
 */
#include "tools/webservice/PatchFiles.h"

#include "tools/updater/UpdateManifest.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kManifestName = "UpdateManifest.txt";
constexpr std::string_view kSignatureName = "UpdateManifest.sig";

PatchAnswer Refused(int status, const char* body)
{
    PatchAnswer answer;
    answer.Status = status;
    answer.Body = body;
    return answer;
}

PatchAnswer FileAnswer(const fs::path& path)
{
    std::error_code code;
    if (!fs::is_regular_file(path, code))
        return PatchAnswer();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return PatchAnswer();
    PatchAnswer answer;
    answer.Status = 200;
    answer.ContentType = ContentTypeFor(path);
    answer.Body.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return answer;
}

// Lists the folder afresh on each call, for the signature too. The two answers therefore belong
// together only while the folder stays unchanged between the requests.
PatchAnswer ManifestAnswer(const fs::path& folder, bool signature, const std::string& signingKeyHex)
{
    std::error_code code;
    if (!fs::is_directory(folder, code))
        return PatchAnswer();
    // Tested before the listing, which would hash the whole folder for nothing. The manifest
    // itself is still served without a key.
    if (signature && signingKeyHex.empty())
        return Refused(404, "no signing key\n");
    std::string text, skipped, error;
    if (!BuildUpdateManifest(folder, text, skipped, error)) {
        fprintf(stderr, "kiln_webservice: %s\n", error.c_str());
        return Refused(500, "server error\n");
    }
    // A skipped file does not fail the request; it is missing from the manifest, so the updater
    // will refuse an instruction that names it.
    if (!skipped.empty())
        fprintf(stderr, "kiln_webservice: left out of the manifest (unsafe names): %s\n", skipped.c_str());
    PatchAnswer answer;
    answer.Status = 200;
    if (!signature) {
        answer.Body = std::move(text);
        return answer;
    }
    if (!SignUpdateManifest(text, signingKeyHex, answer.Body, error)) {
        fprintf(stderr, "kiln_webservice: %s\n", error.c_str());
        return Refused(500, "server error\n");
    }
    return answer;
}

} // namespace

std::string ContentTypeFor(const fs::path& path)
{
    std::string extension = path.extension().string();
    for (char& c : extension)
        c = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
    if (extension == ".xml")
        return "application/xml";
    if (extension == ".txt" || extension == ".ini")
        return "text/plain";
    return "application/octet-stream";
}

// For "demo/data/a.xml" the project is "demo" and the path "data/a.xml". The safety check covers
// the whole of rest before any of it is joined to root, and as it refuses empty parts, neither
// half can be empty.
PatchAnswer AnswerPatchRequest(const fs::path& root, std::string_view rest, const std::string& signingKeyHex)
{
    const size_t slash = rest.find('/');
    if (!IsSafeUpdatePath(rest) || slash == std::string_view::npos)
        return Refused(400, "bad path\n");
    const fs::path project = root / "patches" / std::string(rest.substr(0, slash));
    const std::string_view path = rest.substr(slash + 1);
    // Only the names directly below the project are generated; "demo/sub/UpdateManifest.txt" is
    // looked up on disk like other files.
    if (path == kManifestName || path == kSignatureName)
        return ManifestAnswer(project, path == kSignatureName, signingKeyHex);
    return FileAnswer(project / std::string(path));
}

PatchAnswer AnswerPorterInfoRequest(const fs::path& root)
{
    PatchAnswer answer = FileAnswer(root / "kiln_porter_info.ini");
    if (answer.Status == 200)
        answer.ContentType = "text/plain";
    return answer;
}
