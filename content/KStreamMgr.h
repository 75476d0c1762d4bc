#pragma once
// KStreamMgr: where every content file comes from.
//
// Content (effects, textures, meshes, fonts, sounds, music, string tables,
// Version.ini) is asked for by a relative path with backslashes between folder
// names, and looked up in an ordered list of sources: plain folders and ".npk"
// packages (content/KPackage.h). The first source that holds the file wins. The
// engine builds the list so that loose files beside the executable override the
// player's mods folder, which overrides the packages:
//   1. the current folder (the content folder the bootstrap makes current: the
//      executable's, or an installation's data folder),
//   2. the mods folder inside the user folder,
//   3. "Engine.npk", then the game's own packages in the game's order.
// Sources are only ever appended while the program runs; the teardown closes
// them all. Each package keeps one read handle open for its whole life.
//
// Lookup rules:
// - a package compares the path with its entry paths ignoring ASCII case;
// - a folder joins its path and the request and takes the regular file found
//   there, first by the exact name, then ignoring ASCII case folder by folder;
// - a folder and request that together exceed 255 characters are never tried
//   (nor cut to fit): that folder simply does not hold the file.
// A request that no source answers shows the missing-file error box once (when
// reporting is on) and fails: sizes -1, no buffer, error code 2.
//
// Size caps: each kind of file (by extension) has a largest size, past which
// the file is refused before a byte of it is read, with a console line that
// names the limit and where it comes from. A mod's file padded to gigabytes
// would otherwise be read whole (or scanned) during start-up only to be
// refused by its parser. Streamed music is never read whole; its cap bounds
// the work of one pass through it.
//
// Not thread-safe: FindSource leaves the folder hit's full path in a buffer the
// following request uses. All requests come from the main thread; a streaming
// thread is handed an offset, a size and a container path by GetFileLocation
// and opens its own handle.
#include "content/KPackage.h"
#include "platform/KPlatformFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KStreamMgr {
public:
    // Source types of a request.
    static constexpr int AnySource = 0;
    static constexpr int FolderSources = 1;
    static constexpr int PackageSources = 2;
    // Longest folder + relative path a folder source is asked about.
    static constexpr size_t MaxPathLength = 255;
    static constexpr int ErrorFileNotFound = 2;

    static KStreamMgr& Instance();
    static bool Exists();
    static void Destroy();
    ~KStreamMgr();

    // Appends a folder source; a backslash is added to a non-empty path that
    // lacks one, and the empty path stays empty (the current folder).
    void AddFolder(const char* path);
    // Appends a package source when the file can be opened for reading (even if
    // its header then cannot be read: such a source is skipped by every search).
    void AddPackage(const char* path);

    // Index of the first source of the type that holds path, or -1 (with the
    // error box when report is on).
    int FindSource(const char* path, bool report, int type = AnySource);
    // The whole file followed by a NUL in a new buffer owned by the caller, and
    // its size without the NUL; false, null and -1 when not found or unreadable.
    bool ReadFile(const char* path, int type, std::unique_ptr<char[]>& buffer, int64_t& size);
    // The same from the packages alone and without the error box: for files
    // the engine runs (a loose file or a mod must never stand in for them),
    // whose absence is not the player's concern.
    bool ReadPackagedFile(const char* path, std::unique_ptr<char[]>& buffer, int64_t& size);
    // A read handle positioned at the file's first byte, limited to the file's
    // bytes (a package entry is a window of its package). 0, or 2 when the file
    // is in no source or cannot be opened.
    int OpenFile(const char* path, std::unique_ptr<KPlatformFile>& file);
    // The file's size, or -1.
    int64_t GetFileSize(const char* path);
    // For a package: the entry's offset and size and the package's path; for a
    // folder: 0, the file's size and "". Offset and size -1 when not found.
    bool GetFileLocation(const char* path, int64_t& offset, int64_t& size, std::string& container);
    // Closes every package and forgets every source.
    void CloseAll();
    // Extracts every package's entries into the user's content dump folder.
    void DumpAllContent();
    // The same into dumpFolder (which ends in a separator); false when the
    // folder cannot be made.
    bool DumpAllContent(const std::string& dumpFolder);

    int GetSourceCount() const { return int(Sources.size()); }
    // The source's package, or null for a folder source.
    const KPackage* GetPackage(int index) const;
    // The source's folder path, or null for a package source.
    const char* GetFolder(int index) const;
    // The full path of the last folder hit.
    const char* GetCurrentPath() const { return CurrentPath; }

    // The largest size of a file of path's kind (by its extension).
    static uint64_t GetSizeCap(const char* path);
    // False, with a console line naming the limit, when size is over the cap
    // of path's kind.
    static bool CheckSizeCap(const char* path, int64_t size);

    // False for an entry path that could land outside the folder it is written
    // to: absolute, with a drive letter or stream colon, or with a ".." part.
    static bool IsContainedPath(const char* path);

private:
    struct Source {
        std::unique_ptr<KPackage> Package;
        std::string Folder;
    };

    bool FolderHolds(const std::string& folder, const char* path);
    // False only when the file could not be written; an entry that is not
    // trusted is skipped with its own console line.
    bool DumpEntry(const KPackage& package, int index, const std::string& dumpFolder);

    std::vector<Source> Sources;
    char CurrentPath[MaxPathLength + 1] = {};
};
