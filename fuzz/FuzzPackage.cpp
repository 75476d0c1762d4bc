// The package reader over arbitrary bytes: the bytes become a package file on
// disk, which is opened, searched and read entry by entry, the way the stream
// manager mounts a package a player dropped beside the game.
#include "fuzz/KFuzzTarget.h"

#include "content/KPackage.h"
#include "content/KStreamMgr.h"
#include "platform/KPlatformFile.h"
#include "platform/KPlatformFiles.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// One scratch file per process, removed when the process ends.
struct KScratchFile {
    std::string Path = KPlatform::TemporaryFilePath("kiln_fuzz_package_");
    ~KScratchFile() { std::remove(Path.c_str()); }
};

void CheckEntries(const KPackage& package, uint64_t fileSize)
{
    for (int i = 0; i < package.GetEntryCount(); ++i) {
        const KPackageEntry& entry = package.GetEntry(i);
        // The reader's promises: a terminated path, and valid entries inside the file.
        if (memchr(entry.Path, 0, sizeof(entry.Path)) == nullptr)
            __builtin_trap();
        if (entry.Valid && uint64_t(entry.Offset) + entry.Size > fileSize)
            __builtin_trap();
        std::unique_ptr<char[]> bytes;
        int64_t size = -1;
        if (package.ReadEntry(i, bytes, size) != entry.Valid)
            __builtin_trap();
        if (entry.Valid && (size != int64_t(entry.Size) || bytes[size_t(size)] != '\0'))
            __builtin_trap();
        int found = package.Find(entry.Path);
        if (entry.Valid && (found < 0 || found > i))
            __builtin_trap();
        KStreamMgr::IsContainedPath(entry.Path);
    }
}

} // namespace

KILN_FUZZ_TARGET(Package)
{
    static const KScratchFile scratch;
    const std::string& path = scratch.Path;
    {
        std::unique_ptr<KPlatformFile> file = KPlatformFile::Create(path);
        if (!file || !file->Write(data, size) || !file->Close())
            return 0;
    }
    KPackage package(path.c_str());
    if (package.Open()) {
        if (size < KPackage::HeaderSize)
            __builtin_trap();
        CheckEntries(package, size);
        package.Find("Version.ini");
    }
    return 0;
}
