/*
 * Turns the instruction text into an UpdateInstruction and checks every value on the way.
 * ReadUpdateInstruction parses the XML into a list of nodes, has ReadPatchInfo fill the settings
 * from the first and ReadPatchFile add one entry per patchfile node. The first fault ends the
 * reading with its reason in error, and the instruction may then be partly filled, so callers must
 * use it only after true.
 */
#include "tools/updater/UpdateInstruction.h"

#include "content/KXmlNode.h"
#include "tools/updater/UpdateManifest.h"

#include <charconv>
#include <set>

namespace {

std::string AttributeOr(const KXmlNode& node, std::string_view name)
{
    const std::string* value = node.FindAttribute(name);
    return value ? *value : std::string();
}

bool IsAbsoluteFolder(const std::string& path)
{
    if (path.empty() || path.front() != '/' || !KXmlIsPlainValue(path) || path.find('\\') != std::string::npos)
        return false;
    // IsSafeUpdatePath refuses a leading '/' and an empty last part, so both outer slashes come
    // off first: "/abs/game/" is checked as "abs/game". The root "/" leaves nothing to check and
    // passes.
    std::string_view rest = std::string_view(path).substr(1);
    if (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);
    return rest.empty() || IsSafeUpdatePath(rest);
}

bool ParsePort(const std::string& text, uint16_t& port)
{
    unsigned value = 0;
    auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no sign or leading space and stops at the first character that is no digit,
    // so "8080x" fails because end is short of the text's end. "65536" parses but is out of range.
    if (text.empty() || code != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
        return false;
    port = uint16_t(value);
    return true;
}

bool ReadPatchInfo(const KXmlNode& node, UpdateInstruction& instruction, std::string& error)
{
    instruction.Exe = AttributeOr(node, "exe");
    instruction.RemotePath = AttributeOr(node, "remotepath");
    instruction.LocalPath = AttributeOr(node, "localpath");
    instruction.Host = AttributeOr(node, "host");
    const std::string remote = instruction.RemotePath;
    // At least one character must stand before the '/', which is cut off for the check because a
    // path ending in one is refused: "flume/" is checked as "flume".
    if (remote.size() < 2 || remote.back() != '/' || !IsSafeInstructionPath(remote.substr(0, remote.size() - 1))) {
        error = "remotepath must be a plain relative folder ending in '/'";
        return false;
    }
    if (!IsAbsoluteFolder(instruction.LocalPath)) {
        error = "localpath must be a plain absolute folder";
        return false;
    }
    if (instruction.LocalPath.back() != '/')
        instruction.LocalPath += '/';
    if (instruction.Host.empty() || !KXmlIsPlainValue(instruction.Host) ||
        instruction.Host.find_first_of(" /") != std::string::npos) {
        error = "host must be a plain host name or address";
        return false;
    }
    const std::string* port = node.FindAttribute("port");
    // Without the attribute the port keeps its default of 80; one that is present but malformed is
    // an error.
    if (port && !ParsePort(*port, instruction.Port)) {
        error = "port must be a number from 1 to 65535";
        return false;
    }
    return true;
}

bool ReadPatchFile(const KXmlNode& node, std::set<std::string>& locals, UpdateInstruction& instruction,
                   std::string& error)
{
    UpdateFile file{AttributeOr(node, "local"), AttributeOr(node, "remote")};
    if (!IsSafeInstructionPath(file.Local) || !IsSafeInstructionPath(file.Remote)) {
        error = "patchfile local=\"" + file.Local + "\" remote=\"" + file.Remote + "\" is not a plain relative path";
        return false;
    }
    // Two entries for one local file would compete for the same target in the installer.
    if (!locals.insert(file.Local).second) {
        error = "patchfile local=\"" + file.Local + "\" is listed twice";
        return false;
    }
    instruction.Files.push_back(std::move(file));
    return true;
}

} // namespace

bool IsSafeInstructionPath(std::string_view value) { return KXmlIsPlainValue(value) && IsSafeUpdatePath(value); }

bool ReadUpdateInstruction(std::string_view text, UpdateInstruction& instruction, std::string& error)
{
    // Starts from a fresh value so that files or a port from an earlier read cannot remain.
    instruction = UpdateInstruction();
    std::vector<KXmlNode> nodes;
    ParseXml(nodes, text.data(), text.size(), nullptr);
    if (nodes.empty() || nodes.front().Name != "patchinfo") {
        error = "the instruction file does not start with a patchinfo element";
        return false;
    }
    if (!ReadPatchInfo(nodes.front(), instruction, error))
        return false;
    std::set<std::string> locals;
    // Nodes with other names are passed over, and so is a second patchinfo.
    for (size_t i = 1; i < nodes.size(); ++i)
        if (nodes[i].Name == "patchfile" && !ReadPatchFile(nodes[i], locals, instruction, error))
            return false;
    return true;
}
