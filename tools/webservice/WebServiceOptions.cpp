/*
 * Turns command-line arguments into an options struct and loads a signing key from disk. Parsing
 * walks name and value pairs and stops at the first fault, so options may be partly filled when it
 * returns false. The key reader trims the text, then proves it by a trial signing before handing
 * it back.
 */
#include "tools/webservice/WebServiceOptions.h"

#include "tools/updater/UpdateManifest.h"

#include <charconv>
#include <fstream>

namespace {

bool ParsePort(const std::string& text, int& port)
{
    int value = -1;
    auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so "80x" parses as 80 and only the end
    // comparison refuses it; "-1" parses whole and fails the range check.
    if (code != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535)
        return false;
    port = value;
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

bool ParseWebServiceOptions(int argc, const char* const* argv, WebServiceOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // Checked before the name is recognised, so an unknown option in last place is reported as
        // needing a value.
        if (i + 1 >= argc) {
            error = name + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        if (name == "--root")
            options.Root = value;
        else if (name == "--uploads")
            options.Uploads = value;
        else if (name == "--host")
            options.Host = value;
        else if (name == "--user")
            options.User = value;
        else if (name == "--sign-key")
            options.SignKeyFile = value;
        else if (name == "--port") {
            if (!ParsePort(value, options.Port)) {
                error = "--port takes a number from 0 to 65535";
                return false;
            }
        } else {
            error = "unknown option " + name;
            return false;
        }
    }
    // Also catches an option given an empty value.
    if (options.Root.empty() || options.Uploads.empty()) {
        error = "--root and --uploads are required";
        return false;
    }
    return true;
}

bool ReadSigningKey(const std::filesystem::path& file, std::string& secretKeyHex, std::string& error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the signing key " + file.string();
        return false;
    }
    // A key file is one line; a bounded read keeps a wrong path to a huge
    // file from filling memory (such a file is no key anyway).
    char buffer[1024];
    // A file under 1024 bytes sets the stream's fail state here, which is expected; gcount tells
    // how much arrived.
    in.read(buffer, sizeof buffer);
    std::string text(buffer, size_t(in.gcount()));
    while (!text.empty() && IsBlank(text.back()))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    text.erase(0, start);
    std::string signature;
    // The signature is discarded; only success matters, and secretKeyHex stays untouched on
    // failure.
    if (!SignUpdateManifest("", text, signature, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    secretKeyHex = text;
    return true;
}
