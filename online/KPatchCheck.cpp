#include "online/KPatchCheck.h"

#include "base/KText.h"
#include "platform/KPlatformAtomicFile.h"

#include <map>
#include <set>

namespace {

struct KReleaseFile {
    KNameId Name;
    std::string Text; // as this release writes it: the service's own path
    std::string Checksum;
};

struct KRelease {
    KNameId Name;
    std::string Path;
    KNameId Previous;
    bool Chokepoint = false;
    std::vector<KReleaseFile> Files;
};

struct KPatchList {
    KNameId Latest;
    std::map<KNameId, KRelease> Releases;
};

// Patch lists made on the system the game first shipped on separate folders
// with backslashes; the updater and this system want '/'.
std::string SlashPath(const std::string& path)
{
    std::string out = path;
    for (char& c : out) {
        if (c == '\\')
            c = '/';
    }
    return out;
}

std::string AttributeOf(const KXmlNode& node, const char* name)
{
    const std::string* value = node.FindAttribute(name);
    return value ? *value : std::string();
}

// A file entry with a name that could leave the game folder, or a checksum
// that could not be written back plainly, is dropped; an empty name is
// skipped as the list's own way of saying nothing.
void CollectFiles(const KXmlNode& release, KRelease& record)
{
    for (const KXmlNode& child : release.Children) {
        if (child.Name != "file")
            continue;
        const std::string name = SlashPath(AttributeOf(child, "name"));
        const std::string checksum = AttributeOf(child, "checksum");
        if (name.empty() || !KIsSafePatchPath(name))
            continue;
        if (checksum.size() > KNameTable::MaxNameLength || !KXmlIsPlainValue(checksum))
            continue;
        record.Files.push_back({KName(name), name, checksum});
    }
}

// False for a release that cannot be trusted as a whole: its files would be
// fetched from, or its chain continue at, a place the list should not name.
bool ReadRelease(const KXmlNode& node, KRelease& record)
{
    const std::string name = AttributeOf(node, "name");
    const std::string path = SlashPath(AttributeOf(node, "path"));
    const std::string previous = AttributeOf(node, "previous");
    if (!KIsSafePatchPath(name) || !KIsSafePatchPath(path))
        return false;
    if (!previous.empty() && !KIsSafePatchPath(previous))
        return false;
    record.Name = KName(name);
    record.Path = path;
    record.Previous = previous.empty() ? KEmptyName() : KName(previous);
    record.Chokepoint = KEqualsNoCase(AttributeOf(node, "chokepoint"), "true");
    CollectFiles(node, record);
    return true;
}

KPatchList ReadPatchList(const std::vector<KXmlNode>& document)
{
    KPatchList list;
    list.Latest = KEmptyName();
    for (const KXmlNode& node : document) {
        if (node.Name == "patchinfo") {
            const std::string latest = AttributeOf(node, "latest");
            list.Latest = KIsSafePatchPath(latest) ? KName(latest) : KEmptyName();
        } else if (node.Name == "release") {
            KRelease record;
            if (ReadRelease(node, record))
                list.Releases[record.Name] = std::move(record); // a later one of the same name replaces it
        }
    }
    return list;
}

// Oldest first. Each release is taken once: a "previous" that leads back into
// the chain ends it instead of walking round for ever.
std::vector<const KRelease*> WalkChain(const KPatchList& list, KNameId installed)
{
    std::vector<const KRelease*> chain;
    std::set<KNameId> seen;
    KNameId current = list.Latest;
    while (current != KEmptyName() && current != installed) {
        auto found = list.Releases.find(current);
        if (found == list.Releases.end() || !seen.insert(current).second)
            break;
        chain.insert(chain.begin(), &found->second);
        current = found->second.Previous;
    }
    return chain;
}

void MergeFiles(const KRelease& release, std::vector<KPatchFile>& files)
{
    for (const KReleaseFile& file : release.Files) {
        const std::string remote = release.Path + "/" + file.Text;
        if (!KIsSafePatchPath(remote))
            continue;
        KPatchFile* entry = nullptr;
        for (KPatchFile& known : files) {
            if (known.Local == file.Name)
                entry = &known;
        }
        if (!entry) {
            files.push_back({file.Name, std::string(), std::string()});
            entry = &files.back();
        }
        entry->Remote = remote;
        if (!file.Checksum.empty())
            entry->Checksum = file.Checksum;
    }
}

} // namespace

bool KIsSafePatchPath(std::string_view path)
{
    if (path.empty() || path.size() > KNameTable::MaxNameLength || !KXmlIsPlainValue(path))
        return false;
    if (path.size() >= 2 && path[1] == ':') // a drive letter
        return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        // "." too: it leaves nothing, but the updater refuses such a name, and
        // a release offered every session that never installs helps no one.
        if (part.empty() || part == "." || part == "..")
            return false; // also a leading separator: an absolute path
        start = end + 1;
    }
    return true;
}

KPatchResult KComputePatchChain(const std::vector<KXmlNode>& document, KNameId installedRelease)
{
    const KPatchList list = ReadPatchList(document);
    const std::vector<const KRelease*> chain = WalkChain(list, installedRelease);
    KPatchResult result;
    result.TargetRelease = KEmptyName();
    if (chain.empty())
        return result;
    result.UpdateAvailable = true;
    for (size_t i = 0; i < chain.size(); ++i) {
        MergeFiles(*chain[i], result.Files);
        result.TargetRelease = chain[i]->Name;
        if (chain[i]->Chokepoint) {
            result.Choked = i + 1 < chain.size();
            break;
        }
    }
    return result;
}

std::vector<KXmlNode> KBuildPatchInstructions(const KPatchResult& result, const KPatchTarget& target)
{
    std::vector<KXmlNode> document;
    auto add = [](KXmlNode& node, const char* name, const std::string& value) {
        if (!value.empty())
            node.Attributes.emplace_back(name, value);
    };
    KXmlNode info;
    info.Name = "patchinfo";
    add(info, "exe", target.Exe);
    add(info, "remotepath", target.RemotePath);
    add(info, "localpath", target.LocalPath);
    add(info, "host", target.Host);
    add(info, "port", std::to_string(target.Port));
    document.push_back(std::move(info));
    for (const KPatchFile& file : result.Files) {
        KXmlNode entry;
        entry.Name = "patchfile";
        add(entry, "local", KNameText(file.Local));
        add(entry, "remote", file.Remote);
        add(entry, "checksum", file.Checksum);
        document.push_back(std::move(entry));
    }
    return document;
}

bool KWritePatchInstructions(const std::string& path, const std::vector<KXmlNode>& document)
{
    // Every value must read back as written: the updater trusts this file.
    for (const KXmlNode& node : document) {
        for (const auto& attribute : node.Attributes) {
            if (!KXmlIsPlainValue(attribute.second))
                return false;
        }
    }
    std::string text;
    WriteXml(document, text, 0);
    return KPlatform::WriteFileAtomic(path, text.data(), text.size(), true) == KPlatform::KWriteResult::Written;
}

void KPatchCheck::OnPatchInfo(const char* body, size_t length)
{
    std::vector<KXmlNode> document;
    ParseXml(document, body, length, nullptr);
    Result = KComputePatchChain(document, InstalledRelease);
    if (!InstructionPath.empty())
        InstructionsWritten = KWritePatchInstructions(InstructionPath, KBuildPatchInstructions(Result, Target));
    Publish(Outcome::Answered);
}

namespace {

// The client calls nothing when it cannot connect, but it drops its copy of
// the request when the request's thread ends. A token held only by that copy's
// callbacks therefore tells that the request ended; if it ended unanswered,
// the service could not be reached.
struct KRequestEndToken {
    std::shared_ptr<KPatchCheck> Check;
    ~KRequestEndToken()
    {
        if (Check)
            Check->OnUnreachable();
    }
};

} // namespace

bool KPatchCheck::Start(const std::shared_ptr<KPatchCheck>& check, const KWebService& service)
{
    auto token = std::make_shared<KRequestEndToken>();
    token->Check = check;
    KHttpRequest request = MakePatchInfoRequest(service);
    request.OnComplete = [token](const KHttpResponse& response) {
        token->Check->OnPatchInfo(response.Body.data(), response.Body.size());
    };
    request.OnTimeout = [token]() { token->Check->OnUnreachable(); };
    token.reset(); // from here on only the request's callbacks hold it
    const bool started = StartHttpRequest(request);
    return started;
}

void KPatchCheck::OnUnreachable() { Publish(Outcome::Unreachable); }

void KPatchCheck::Publish(Outcome outcome)
{
    // The first word counts: a request that answered and then ended is not unreachable.
    Outcome expected = Outcome::Running;
    State.compare_exchange_strong(expected, outcome, std::memory_order_acq_rel);
}
