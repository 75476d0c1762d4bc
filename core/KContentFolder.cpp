#include "core/KContentFolder.h"

#include "platform/KPlatformFiles.h"

namespace {

// "a/b/bin" with "../share/game" gives "a/b/share/game": the session log and
// any error box show the folder a person would look in, not a detour.
std::string JoinFolders(std::string base, const std::string& relative)
{
    size_t at = 0;
    while (relative.compare(at, 3, "../") == 0) {
        const size_t slash = base.rfind('/');
        if (slash == std::string::npos || slash == 0 || base.compare(slash, std::string::npos, "/..") == 0)
            break;
        base.erase(slash);
        at += 3;
    }
    const std::string rest = relative.substr(at);
    return rest.empty() ? base : base + "/" + rest;
}

bool Holds(const std::string& folder, const char* marker)
{
    return KPlatform::IsRegularFile(folder + "/" + marker);
}

} // namespace

std::string KFindContentFolder(const std::string& executableFolder, const std::string& installedFromExecutable,
                               const char* marker)
{
    if (Holds(executableFolder, marker) || installedFromExecutable.empty())
        return executableFolder;
    const std::string installed = JoinFolders(executableFolder, installedFromExecutable);
    return Holds(installed, marker) ? installed : executableFolder;
}
