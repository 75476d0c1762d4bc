#pragma once
// The patch check: does a newer release exist, and which files must the
// updater fetch to bring the installed release up to date?
//
// The engine downloads no game files. It fetches the patch list from the web
// service, walks the chain of releases back from the latest one to the
// installed one, merges their files (oldest first, a later release's remote
// path replacing an earlier one's, a checksum kept unless a later release
// gives its own), and writes the result as the updater's instruction file.
// The updater (a separate program, started at exit) does the fetching.
//
// Everything in the patch list comes from the network, so nothing from it
// reaches the instruction file unchecked: a release name, release path or file
// name that is empty, longer than a name may be, absolute, climbs with "..",
// or carries quotes, angle brackets, ampersands or control characters drops
// its release or file. A chain whose "previous" links loop ends at the loop.
//
// Threads: the request thread parses the answer, computes the result, writes
// the instruction file, stores the result and only then publishes the outcome
// (an atomic, release/acquire); the main thread reads the result after it saw
// the outcome and changes screens. Nothing else is shared.
#include "content/KNameTable.h"
#include "content/KXmlNode.h"
#include "online/KWebService.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct KPatchFile {
    KNameId Local;        // path relative to the game folder, '/' separated
    std::string Remote;   // release path, "/", file name
    std::string Checksum; // empty when no release gave one
};

struct KPatchResult {
    bool UpdateAvailable = false;
    KNameId TargetRelease;
    // Releases remain after a chokepoint: another update follows this one.
    bool Choked = false;
    // In the order the files first appear along the chain.
    std::vector<KPatchFile> Files;
};

// True for a relative path the updater may write under the game folder:
// non-empty, at most 255 characters, no leading separator or drive, no empty
// or ".." part, and plain as an XML value. Backslashes count as separators.
bool KIsSafePatchPath(std::string_view path);

// The chain computation over a parsed patch list, for the installed release.
KPatchResult KComputePatchChain(const std::vector<KXmlNode>& document, KNameId installedRelease);

// What the instruction file says besides the files.
struct KPatchTarget {
    std::string Exe;        // file name of the running executable
    std::string RemotePath; // project id and "/"
    std::string LocalPath;  // folder of the executable and "/"
    std::string Host;
    uint16_t Port = 80;
};

// The instruction document: one "patchinfo" element, then one "patchfile"
// element per file; empty values are left out.
std::vector<KXmlNode> KBuildPatchInstructions(const KPatchResult& result, const KPatchTarget& target);

// The patch check of one session, shared by the main thread and the request thread.
class KPatchCheck {
public:
    enum class Outcome : int { Running, Answered, Unreachable };

    // Set by the main thread before the request starts.
    KNameId InstalledRelease;
    KPatchTarget Target;
    // Where the instruction file goes; empty: it is not written.
    std::string InstructionPath;

    // Sends the patch-information query for check; false when no request
    // started (the outcome is then Unreachable).
    static bool Start(const std::shared_ptr<KPatchCheck>& check, const KWebService& service);

    // Request thread: the patch list arrived.
    void OnPatchInfo(const char* body, size_t length);
    // Request thread: the service did not answer (no connection, idle limit).
    void OnUnreachable();

    // Main thread.
    Outcome GetOutcome() const { return State.load(std::memory_order_acquire); }
    // Valid once the outcome is Answered.
    const KPatchResult& GetResult() const { return Result; }
    // Valid once the outcome is Answered: the updater has its instructions.
    bool HasInstructions() const { return InstructionsWritten; }

private:
    void Publish(Outcome outcome);

    KPatchResult Result;
    bool InstructionsWritten = false;
    std::atomic<Outcome> State{Outcome::Running};
};

// Writes the instruction document to path (owner-only); false when it could not.
bool KWritePatchInstructions(const std::string& path, const std::vector<KXmlNode>& document);
