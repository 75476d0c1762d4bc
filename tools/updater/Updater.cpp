/*
 * Carries out one update run in memory first and on disk last. RunUpdate reads the instruction,
 * then makes its local checks, so a hopeless run ends before any request goes out. A Fetcher then
 * brings in the manifest and its signature, and after them the listed files, which stay in a
 * vector until the last has matched its digest. Only then does InstallFiles receive them. A step
 * that fails fills the shared error string and returns false, and RunUpdate turns that into a log
 * line and an exit code.
 */
#include "tools/updater/Updater.h"

#include "online/KHttpClient.h"
#include "platform/KPlatformFiles.h"
#include "tools/updater/UpdateInstaller.h"
#include "tools/updater/UpdateInstruction.h"
#include "tools/updater/UpdateManifest.h"


namespace fs = std::filesystem;

namespace {

// An instruction file lists a release's files; far beyond this it is not one.
constexpr size_t kMaxInstructionBytes = 4u << 20;
// The number of bytes kept of a credential line; a longer line is cut to this length, not refused.
constexpr size_t kMaxCredentialLine = 4096;
// Answers larger than a manifest or a signature can be are not read whole;
// the rest covers the header block.
constexpr size_t kMaxManifestResponse = KUpdateMaxEntries * (KUpdateSha256HexLength + 3 + KUpdateMaxPathLength) + 65536;
// 128 hex digits plus 65536 bytes for headers, 65664 bytes in all.
constexpr size_t kMaxSignatureResponse = KUpdateSignatureHexLength + 65536;

// Through the engine's reader: a pipe or folder put in the file's place is
// refused without blocking, and the size is checked before anything is read.
bool ReadInstructionText(const fs::path& path, std::string& text, std::string& error)
{
    std::vector<char> bytes;
    const KPlatform::KReadResult result = KPlatform::ReadWholeFile(path.string(), bytes, kMaxInstructionBytes);
    if (result != KPlatform::KReadResult::Read) {
        error = "cannot read the instruction file " + path.string() + ": " + KPlatform::ReadResultText(result);
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// Returns false only when the stream ends before a single byte, which keeps an empty line distinct
// from no line; a last line without its newline still counts. Bytes past the limit are read and
// dropped up to the newline, so the tail of an overlong user name cannot be taken for the
// password.
bool ReadLine(FILE* in, std::string& line)
{
    line.clear();
    int c = 0;
    bool any = false;
    while ((c = fgetc(in)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (line.size() < kMaxCredentialLine)
            line += char(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

// Holds references, not copies: the instruction and the credentials must outlive it, as they do in
// RunUpdate.
class Fetcher {
public:
    Fetcher(const UpdateInstruction& instruction, const UpdateCredentials& credentials)
        : Instruction(instruction), Credentials(credentials)
    {
    }

    // Success means only that an answer arrived. No status is looked at here, so the body may be a
    // refusal's text, and callers must check it against the signature or a digest before using it.
    bool Fetch(const std::string& name, size_t maxBytes, std::string& body, std::string& error) const
    {
        KHttpRequest request;
        request.MutexName = "updater_mutex";
        request.Method = KHttpMethod::Get;
        request.Host = Instruction.Host;
        request.Port = Instruction.Port;
        // Nothing is put between RemotePath and name, so RemotePath has to bring its own trailing
        // slash: "demo/" and "a.xml" give /kiln/patches/demo/a.xml.
        request.Path = "/kiln/patches/" + Instruction.RemotePath + name;
        request.Referer = "KILN Updater (GET)";
        request.AuthUser = Credentials.User;
        request.AuthPassword = Credentials.Password;
        request.MaxResponseBytes = maxBytes;
        KHttpResponse response;
        const KHttpOutcome outcome = RunHttpRequest(request, response);
        if (outcome != KHttpOutcome::Response) {
            error = (outcome == KHttpOutcome::TimedOut ? "timed out fetching " : "no usable answer from the web service for ") +
                    request.Path + " (" + request.Host + ":" + std::to_string(request.Port) + ")";
            return false;
        }
        body = std::move(response.Body);
        return true;
    }

private:
    const UpdateInstruction& Instruction;
    const UpdateCredentials& Credentials;
};

// Both downloads must succeed before anything is verified. The manifest is for use only after a
// true result, since the file digests are taken from it.
bool FetchManifest(const Fetcher& fetcher, std::string_view publicKeyHex, UpdateManifest& manifest,
                   std::string& error)
{
    std::string text, signature;
    if (!fetcher.Fetch("UpdateManifest.txt", kMaxManifestResponse, text, error) ||
        !fetcher.Fetch("UpdateManifest.sig", kMaxSignatureResponse, signature, error))
        return false;
    if (!VerifyUpdateManifest(text, signature, publicKeyHex, manifest, error)) {
        // The service answers refusals (wrong credentials, missing files) with
        // a short word, which reaches here as a signature that is not one.
        error = "the update manifest could not be verified (" + error + "); wrong credentials or a changed download";
        return false;
    }
    return true;
}

// Stops at the first file that is unlisted, unreachable or different. Files gathered before that
// stay in the vector, but the caller drops them on false, so a half-fetched release does not reach
// InstallFiles.
bool FetchVerifiedFiles(const Fetcher& fetcher, const UpdateInstruction& instruction, const UpdateManifest& manifest,
                        std::vector<VerifiedFile>& files, UpdaterLog& log, std::string& error)
{
    for (const UpdateFile& file : instruction.Files) {
        // The lookup comes before the download, so a file the manifest does not list costs no
        // request. The manifest is keyed by the remote path; the local path matters only for
        // installing.
        const std::string* digest = manifest.Find(file.Remote);
        if (!digest) {
            error = file.Remote + " is not in the signed manifest";
            return false;
        }
        std::string body;
        if (!fetcher.Fetch(file.Remote, KHttpDefaultMaxResponseBytes, body, error))
            return false;
        if (Sha256Hex(body) != *digest) {
            error = file.Remote + " does not match the signed manifest";
            return false;
        }
        // The size has to be read before the next statement moves the body away.
        log.Line("fetched and verified " + file.Remote + " (" + std::to_string(body.size()) + " bytes)");
        files.push_back({file.Local, std::move(body)});
    }
    return true;
}

// The common end of a run that fails, giving exit code 1. It promises that nothing was installed,
// so call it only where that holds.
int Refuse(UpdaterLog& log, const std::string& reason)
{
    log.Line(reason);
    log.Line("nothing was installed");
    return KUpdaterFailed;
}

// Kept apart from Refuse for its own exit code, 3, by which a caller can tell a folder it may not
// write to from a failed update.
int RefuseNotWritable(UpdaterLog& log, const fs::path& folder)
{
    log.Line("cannot write to " + folder.string() +
             ": this installation is not this user's to change (installed system-wide, for instance by the "
             "package manager); update the game with the package manager instead");
    log.Line("nothing was installed");
    return KUpdaterNotWritable;
}

} // namespace

// An empty stream leaves both fields unset. Once there is a first line both are set, if only to
// empty strings: "ann" with no second line gives the user "ann" and the password "", because
// ReadLine clears the line before it reads.
UpdateCredentials ReadUpdateCredentials(FILE* in)
{
    UpdateCredentials credentials;
    std::string line;
    if (!ReadLine(in, line))
        return credentials;
    credentials.User = line;
    ReadLine(in, line);
    credentials.Password = line;
    return credentials;
}

// The order matters: the key, folder and write checks need no network, and InstallFiles comes
// after every file has been verified.
int RunUpdate(const fs::path& instructionFile, const UpdateCredentials& credentials, std::string_view publicKeyHex,
              UpdaterLog& log)
{
    log.Line("instruction file " + instructionFile.string());
    std::string text, error;
    UpdateInstruction instruction;
    if (!ReadInstructionText(instructionFile, text, error) || !ReadUpdateInstruction(text, instruction, error))
        return Refuse(log, error);
    if (publicKeyHex.empty())
        return Refuse(log, "this build has no update signing key (KILN_UPDATE_PUBLIC_KEY was empty when it was "
                           "built), so it installs no update");
    const fs::path gameFolder = instruction.LocalPath;
    // With an error code passed in, is_directory reports a failure as false instead of throwing,
    // so an unreadable folder is refused like a missing one.
    std::error_code code;
    if (!fs::is_directory(gameFolder, code))
        return Refuse(log, "the game's folder " + gameFolder.string() + " does not exist");
    std::vector<std::string> locals;
    for (const UpdateFile& file : instruction.Files)
        locals.push_back(file.Local);
    // Receives the folder that the refusal message names.
    fs::path refused;
    if (!CanWriteTargets(gameFolder, locals, refused))
        return RefuseNotWritable(log, refused);
    log.Line("updating " + gameFolder.string() + " from " + instruction.Host + ":" + std::to_string(instruction.Port) +
             " /kiln/patches/" + instruction.RemotePath + (credentials.User ? "" : " (no credentials given)"));

    const Fetcher fetcher(instruction, credentials);
    UpdateManifest manifest;
    std::vector<VerifiedFile> files;
    if (!FetchManifest(fetcher, publicKeyHex, manifest, error) ||
        !FetchVerifiedFiles(fetcher, instruction, manifest, files, log, error))
        return Refuse(log, error);
    if (!InstallFiles(gameFolder, files, log, error))
        return Refuse(log, error);
    log.Line("update complete: " + std::to_string(files.size()) + " files installed");
    return KUpdaterSucceeded;
}
