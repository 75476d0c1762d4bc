/*
 * Installs files in two phases that share one Staging record. InstallFiles first runs Stage for
 * each file, which checks the way to the target, makes the folders it lacks and writes a
 * temporary; only then does it rename the temporaries in the same order. A failure in the first
 * phase undoes everything recorded, while one in the second keeps the files already renamed.
 * CanWriteTargets can be asked beforehand and tries the folders by creating a probe file in them.
 */
#include "tools/updater/UpdateInstaller.h"

#include <cerrno>
#include <cstdio>
#include <set>

namespace fs = std::filesystem;

namespace {

constexpr const char* kTemporarySuffix = ".kiln_update";
constexpr const char* kProbeName = ".kiln_updater_probe";

struct Staged {
    fs::path Temporary;
    fs::path Target;
};

// What staging made, removed again when the update cannot complete.
struct Staging {
    std::vector<Staged> Files;
    std::vector<fs::path> MadeFolders;

    void Discard()
    {
        std::error_code ignored;
        for (const Staged& file : Files)
            fs::remove(file.Temporary, ignored);
        // Folders are recorded parent first, so the reverse order empties a parent before its
        // turn. fs::remove does not delete a folder with something in it, so one that others have
        // put files in stays.
        for (auto it = MadeFolders.rbegin(); it != MadeFolders.rend(); ++it)
            fs::remove(*it, ignored);
        Files.clear();
        MadeFolders.clear();
    }
};

// Walks the folders between the game's folder and the file's: each that
// exists must be a real folder, since a link there could lead anywhere.
// nearest is the deepest one that exists.
bool CheckWay(const fs::path& gameFolder, const std::string& local, fs::path& nearest, std::string& error)
{
    fs::path folder = gameFolder;
    nearest = gameFolder;
    for (const fs::path& part : fs::path(local).parent_path()) {
        folder /= part;
        std::error_code code;
        const fs::file_status status = fs::symlink_status(folder, code);
        // Nothing below a missing folder can exist, so the walk ends here. For "a/b/c.txt" with
        // only "a" present, nearest is "a".
        if (status.type() == fs::file_type::not_found)
            return true;
        if (fs::is_symlink(status) || !fs::is_directory(status)) {
            error = folder.string() + " is not a folder of the game (a link or a file)";
            return false;
        }
        nearest = folder;
    }
    std::error_code code;
    // A rename cannot put a file over a folder, so this is refused before anything is written. A
    // link as the target passes: the rename replaces the link itself.
    if (fs::is_directory(fs::symlink_status(gameFolder / local, code))) {
        error = (gameFolder / local).string() + " is a folder";
        return false;
    }
    return true;
}

FILE* CreateNew(const fs::path& path)
{
    // The "x" makes fopen fail if the name exists in any form, so the write cannot go through a
    // link or into a file already there. The second try keeps the same rule.
    FILE* file = fopen(path.c_str(), "wbx");
    if (!file && errno == EEXIST) {
        // Left by an earlier run that was stopped; removing it removes a link
        // itself, never what it points to.
        std::error_code ignored;
        fs::remove(path, ignored);
        file = fopen(path.c_str(), "wbx");
    }
    return file;
}

bool ProbeWritable(const fs::path& folder)
{
    // Creating a real file also finds a read-only file system, which permission bits would not
    // show.
    const fs::path probe = folder / kProbeName;
    FILE* file = CreateNew(probe);
    if (!file)
        return false;
    fclose(file);
    std::error_code ignored;
    fs::remove(probe, ignored);
    return true;
}

bool MakeFolders(const fs::path& gameFolder, const fs::path& folder, Staging& staging, std::string& error)
{
    fs::path current = gameFolder;
    // For a file directly in the game's folder the relative path is ".", which already exists.
    // create_directory then returns false without an error, so only folders made here are recorded
    // for Discard.
    for (const fs::path& part : folder.lexically_relative(gameFolder)) {
        current /= part;
        std::error_code code;
        if (fs::create_directory(current, code))
            staging.MadeFolders.push_back(current);
        else if (code) {
            error = "cannot make " + current.string() + ": " + code.message();
            return false;
        }
    }
    return true;
}

bool WriteTemporary(const Staged& file, const std::string& bytes, std::string& error)
{
    FILE* out = CreateNew(file.Temporary);
    if (!out) {
        error = "cannot write " + file.Temporary.string();
        return false;
    }
    const bool written = fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write. Its
    // result counts because buffered bytes may reach the disk only then.
    if (fclose(out) != 0 || !written) {
        error = "cannot write " + file.Temporary.string() + " (disk full?)";
        return false;
    }
    // The replacement keeps the mode of the file it replaces: the game's
    // executable must stay executable.
    std::error_code code;
    const fs::file_status old = fs::status(file.Target, code);
    if (!code && fs::exists(old))
        fs::permissions(file.Temporary, old.permissions(), code);
    return true;
}

bool Stage(const fs::path& gameFolder, const VerifiedFile& file, Staging& staging, std::string& error)
{
    fs::path nearest;
    if (!CheckWay(gameFolder, file.Local, nearest, error))
        return false;
    const fs::path target = gameFolder / file.Local;
    if (!MakeFolders(gameFolder, target.parent_path(), staging, error))
        return false;
    // "data/a.npk" is staged as "data/.a.npk.kiln_update", in the target's own folder, so that the
    // rename does not cross file systems.
    Staged staged{target.parent_path() / ("." + target.filename().string() + kTemporarySuffix), target};
    // Recorded before the write, so that Discard also removes a temporary left half written.
    staging.Files.push_back(staged);
    return WriteTemporary(staged, file.Bytes, error);
}

} // namespace

bool CanWriteTargets(const fs::path& gameFolder, const std::vector<std::string>& locals, fs::path& refused)
{
    std::set<fs::path> folders{gameFolder};
    for (const std::string& local : locals) {
        fs::path nearest;
        std::string ignored;
        // Folders still to be made cannot be probed, so their nearest existing one stands in. A
        // local that CheckWay refuses is passed over here; Stage reports it with its reason.
        if (CheckWay(gameFolder, local, nearest, ignored))
            folders.insert(nearest);
    }
    for (const fs::path& folder : folders) {
        if (!ProbeWritable(folder)) {
            refused = folder;
            return false;
        }
    }
    return true;
}

bool InstallFiles(const fs::path& gameFolder, const std::vector<VerifiedFile>& files, UpdaterLog& log,
                  std::string& error)
{
    Staging staging;
    for (const VerifiedFile& file : files) {
        if (!Stage(gameFolder, file, staging, error)) {
            staging.Discard();
            return false;
        }
    }
    // Stage adds one entry per file, so index i means the same file in both lists. Targets must
    // differ: two equal ones would share a temporary, and the second rename would find it gone.
    for (size_t i = 0; i < staging.Files.size(); ++i) {
        std::error_code code;
        fs::rename(staging.Files[i].Temporary, staging.Files[i].Target, code);
        if (code) {
            error = "cannot replace " + staging.Files[i].Target.string() + ": " + code.message() + "; " +
                    std::to_string(i) + " of " + std::to_string(files.size()) + " files were installed before it";
            // If file 2 of 5 fails (counting from 0), 0 and 1 are already in place and leave the
            // list, and the temporaries of 2, 3 and 4 are removed. The made folders are kept
            // because installed files may lie in them.
            staging.Files.erase(staging.Files.begin(), staging.Files.begin() + ptrdiff_t(i));
            staging.MadeFolders.clear();
            staging.Discard();
            return false;
        }
        log.Line("installed " + files[i].Local + " (" + std::to_string(files[i].Bytes.size()) + " bytes)");
    }
    return true;
}
