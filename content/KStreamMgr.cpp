/*
 * Finds content by relative path across an ordered list of folders and packages, and reads, opens,
 * measures or dumps what it finds. Each request first asks FindSource for the index of the first
 * source that has the path, then branches on whether that source is a package. For a folder, the
 * search leaves the resolved path in CurrentPath, which the caller must use before another search
 * replaces it. Whole-file reads pass a size limit chosen by extension before any buffer is
 * allocated. Dumping takes a separate route: it walks the directories of the open packages and
 * copies the entries out in small pieces.
 */
#include "content/KStreamMgr.h"

#include "console/KConsole.h"
#include "content/KErrorBox.h"
#include "core/KApplication.h"
#include "base/KText.h"
#include "platform/KAudioDevice.h"
#include "platform/KPlatformFiles.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

KStreamMgr* g_Instance = nullptr;

// Players' bug reports quote these; they stay fixed whatever this file's layout.
constexpr const char* kFindSourceFunction = "KStreamMgr::FindSource";
constexpr const char* kFindSourceFile = ".\\src\\KStreamMgr";
constexpr int kFindSourceLine = 118;

// Dumped files are written in pieces of this size.
constexpr size_t kDumpChunkSize = 1024;
// Paths the engine writes are bounded like the system's.
constexpr size_t kMaxWritePath = 259;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// One size limit: a path ending, its largest size in bytes, and the explanation printed when a
// file is over it.
struct KSizeCap {
    const char* Extension;
    uint64_t Bytes;
    const char* Reason;
};

// A 16384 x 16384 picture (the largest side a texture may have) at 32 bits,
// with its whole mip chain (a third more), and room for headers.
constexpr uint64_t kLargestPicture = uint64_t(16384) * 16384 * 4;

// The .dds row works out to 1073741824 + 357913941 + 4096 = 1431659861 bytes. The 64-bit constants
// keep these sums from overflowing.
const KSizeCap kSizeCaps[] = {
    {".wav", uint64_t(KAudioBuffer::MaxBufferBytes) + 65536,
     "a sound's samples must fit the mixer's largest buffer of 268435455 bytes"},
    {".ogg", uint64_t(64) << 20, "music files are streamed from at most 67108864 bytes"},
    {".dds", kLargestPicture + kLargestPicture / 3 + 4096,
     "a texture holds at most a 16384 x 16384 32-bit picture with its mip levels"},
    {".bmp", kLargestPicture + 4096, "a bitmap holds at most a 16384 x 16384 32-bit picture"},
};
// Kept outside the table, because its empty extension would match any path.
const KSizeCap kOtherContentCap = {"", uint64_t(256) << 20, "content files are read whole up to 268435456 bytes"};

const KSizeCap& SizeCapOf(const char* path)
{
    const size_t length = path ? strlen(path) : 0;
    for (const KSizeCap& cap : kSizeCaps) {
        const size_t extension = strlen(cap.Extension);
        // Compares just the tail of the path: for "a.WAV" the comparison starts at index 1 and
        // matches ".wav". The length test keeps the start from falling before the path, and a null
        // path has length 0, so it gets the general limit.
        if (length >= extension && KEqualsNoCase(path + length - extension, cap.Extension))
            return cap;
    }
    return kOtherContentCap;
}

// request is the name the caller asked for and decides the limit and its message; path is the
// resolved file that is opened. The outputs are written only on success.
bool ReadLooseFile(const char* request, const char* path, std::unique_ptr<char[]>& buffer, int64_t& size)
{
    std::unique_ptr<KPlatformFile> file = KPlatformFile::OpenRead(path);
    if (!file || !KStreamMgr::CheckSizeCap(request, int64_t(file->Size())))
        return false;
    // Loose files get the same terminator as package entries, so a text parser
    // can never run off the end of either.
    const uint64_t length = file->Size();
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[size_t(length + 1)]);
    if (!bytes || !file->ReadAt(0, bytes.get(), size_t(length)))
        return false;
    bytes[size_t(length)] = '\0';
    buffer = std::move(bytes);
    size = int64_t(length);
    return true;
}

// Creates every folder the entry path names before its file name.
void MakeEntryFolders(const std::string& root, const char* entryPath)
{
    // For "a\b\c.txt" this makes root + "a", then root + "a\b"; parents come before children
    // because the scan runs left to right. Results are ignored, since a folder that could not be
    // made shows up when the file is created.
    for (const char* c = entryPath; *c; ++c)
        if (IsSeparator(*c) && c != entryPath)
            KPlatform::MakeFolder(root + std::string(entryPath, size_t(c - entryPath)), false);
}

} // namespace

KStreamMgr& KStreamMgr::Instance()
{
    // Creation takes no lock, so the first call must not run alongside another call or Destroy.
    if (!g_Instance)
        g_Instance = new KStreamMgr();
    return *g_Instance;
}

bool KStreamMgr::Exists() { return g_Instance != nullptr; }

void KStreamMgr::Destroy()
{
    delete g_Instance;
    g_Instance = nullptr;
}

KStreamMgr::~KStreamMgr() { CloseAll(); }

// The order in which folders and packages are added is the search order, so earlier sources hide
// later ones. "data" is stored as "data\", letting a search simply append the request; an empty
// folder stays empty and the request is used as it is.
void KStreamMgr::AddFolder(const char* path)
{
    Source source;
    source.Folder = path ? path : "";
    if (!source.Folder.empty() && source.Folder.back() != '\\')
        source.Folder += '\\';
    Sources.push_back(std::move(source));
}

void KStreamMgr::AddPackage(const char* path)
{
    // A package that does not exist is passed over without a message or a place in the list.
    if (!path || !*path || !KPlatformFile::OpenRead(path))
        return;
    Source source;
    source.Package = std::make_unique<KPackage>(path);
    if (source.Package->Open())
        KConsole::Print("Package %s: %d files", path, source.Package->GetEntryCount());
    else
        KConsole::Print("Package %s cannot be read; it is skipped", path);
    // An unreadable package still takes an index, but it is closed, so its Find returns -1 and a
    // dump passes over it.
    Sources.push_back(std::move(source));
}

// A hit has a side effect: CurrentPath receives the path as found on disk. A miss leaves the
// previous value in place.
bool KStreamMgr::FolderHolds(const std::string& folder, const char* path)
{
    size_t length = folder.size() + strlen(path);
    if (length > MaxPathLength) {
        KConsole::Print("Content path too long for folder %s: %s", folder.c_str(), path);
        return false;
    }
    std::string found = KPlatform::FindFileNoCase(folder + path);
    // The length is tested again because the resolved path is a new string and is copied with its
    // terminator into the fixed CurrentPath. Opening the file proves that it can be read, not just
    // that the name exists.
    if (found.empty() || found.size() > MaxPathLength || !KPlatformFile::OpenRead(found))
        return false;
    memcpy(CurrentPath, found.c_str(), found.size() + 1);
    return true;
}

// Returns the index of the first match in the order of addition, limited by type to folders,
// packages or both. A match in a package does not touch CurrentPath, so callers must look at the
// source's Package before using that path.
int KStreamMgr::FindSource(const char* path, bool report, int type)
{
    const char* request = path ? path : "";
    for (size_t i = 0; i < Sources.size(); ++i) {
        const Source& source = Sources[i];
        if (source.Package) {
            if ((type == AnySource || type == PackageSources) && source.Package->Find(request) >= 0)
                return int(i);
        } else if ((type == AnySource || type == FolderSources) && FolderHolds(source.Folder, request)) {
            return int(i);
        }
    }
    if (report) {
        std::string message = KFormatString("No stream source was found containing file %s.", request);
        ShowErrorBox(ErrorFileNotFound, message.c_str(), kFindSourceFunction, kFindSourceFile, kFindSourceLine);
    }
    return -1;
}

bool KStreamMgr::ReadFile(const char* path, int type, std::unique_ptr<char[]>& buffer, int64_t& size)
{
    // Cleared before the search, so every failure path leaves a null buffer and a size of -1.
    buffer.reset();
    size = -1;
    int index = FindSource(path, true, type);
    if (index < 0)
        return false;
    const KPackage* package = Sources[size_t(index)].Package.get();
    if (package) {
        const int entry = package->Find(path);
        // The limit is tested first, so an oversized entry is turned down before ReadEntry
        // allocates memory for it.
        return CheckSizeCap(path, int64_t(package->GetEntry(entry).Size)) && package->ReadEntry(entry, buffer, size);
    }
    return ReadLooseFile(path, CurrentPath, buffer, size);
}

// Differs from ReadFile in two ways: a missing file shows no error box, and folders are not
// considered even when one added earlier holds the same path.
bool KStreamMgr::ReadPackagedFile(const char* path, std::unique_ptr<char[]>& buffer, int64_t& size)
{
    buffer.reset();
    size = -1;
    const int index = FindSource(path, false, PackageSources);
    if (index < 0)
        return false;
    const KPackage* package = Sources[size_t(index)].Package.get();
    const int entry = package->Find(path);
    return CheckSizeCap(path, int64_t(package->GetEntry(entry).Size)) && package->ReadEntry(entry, buffer, size);
}

// Returns 0 on success and an error code otherwise. No size limit applies here, because the
// content is not loaded whole.
int KStreamMgr::OpenFile(const char* path, std::unique_ptr<KPlatformFile>& file)
{
    file.reset();
    int index = FindSource(path, true, AnySource);
    if (index < 0)
        return ErrorFileNotFound;
    const KPackage* package = Sources[size_t(index)].Package.get();
    if (package) {
        const KPackageEntry& entry = package->GetEntry(package->Find(path));
        // The range is opened from the package's path rather than through the package's own
        // handle, limited to this entry's bytes.
        file = KPlatformFile::OpenRange(package->GetPath(), entry.Offset, entry.Size);
    } else {
        file = KPlatformFile::OpenRead(CurrentPath);
    }
    return file ? 0 : ErrorFileNotFound;
}

// Gives -1 when nothing is found. The search behind it reports, so asking for the size of a
// missing file also shows the error box.
int64_t KStreamMgr::GetFileSize(const char* path)
{
    int64_t offset = -1, size = -1;
    std::string container;
    GetFileLocation(path, offset, size, container);
    return size;
}

// For a packaged file, container names the package and offset is where the entry starts in it. For
// a loose file, container stays empty, offset is 0 and the path is in CurrentPath, so an empty
// container tells the two apart.
bool KStreamMgr::GetFileLocation(const char* path, int64_t& offset, int64_t& size, std::string& container)
{
    offset = size = -1;
    container.clear();
    int index = FindSource(path, true, AnySource);
    if (index < 0)
        return false;
    const KPackage* package = Sources[size_t(index)].Package.get();
    if (package) {
        const KPackageEntry& entry = package->GetEntry(package->Find(path));
        offset = entry.Offset;
        size = entry.Size;
        container = package->GetPath();
        return true;
    }
    size = KPlatform::FileSize(CurrentPath);
    if (size < 0)
        return false;
    offset = 0;
    return true;
}

// Source indices and the pointers from GetPackage and GetFolder are invalid after this.
void KStreamMgr::CloseAll()
{
    for (Source& source : Sources)
        if (source.Package)
            source.Package->Close();
    Sources.clear();
    CurrentPath[0] = '\0';
}

const KPackage* KStreamMgr::GetPackage(int index) const
{
    if (index < 0 || index >= GetSourceCount())
        return nullptr;
    // Null for a folder source as well as for an index out of range.
    return Sources[size_t(index)].Package.get();
}

const char* KStreamMgr::GetFolder(int index) const
{
    if (index < 0 || index >= GetSourceCount() || Sources[size_t(index)].Package)
        return nullptr;
    // Points into the source's own string, so it holds only until the source list changes.
    return Sources[size_t(index)].Folder.c_str();
}

uint64_t KStreamMgr::GetSizeCap(const char* path) { return SizeCapOf(path).Bytes; }

bool KStreamMgr::CheckSizeCap(const char* path, int64_t size)
{
    const KSizeCap& cap = SizeCapOf(path);
    // The limit itself is allowed: an .ogg of 67108864 bytes passes and one of 67108865 does not.
    // A negative size fails, and testing it first keeps the unsigned cast from turning it into a
    // huge number.
    if (size >= 0 && uint64_t(size) <= cap.Bytes)
        return true;
    KConsole::Print("%s is %lld bytes, over the %llu-byte limit of its kind (%s); it is not read", path ? path : "",
                    static_cast<long long>(size), static_cast<unsigned long long>(cap.Bytes), cap.Reason);
    return false;
}

bool KStreamMgr::IsContainedPath(const char* path)
{
    // A leading separator or a colon would make the path absolute or name a drive, so it would no
    // longer be relative to the folder it is joined to.
    if (!path || !*path || IsSeparator(path[0]) || strchr(path, ':'))
        return false;
    const char* part = path;
    for (const char* c = path;; ++c) {
        if (*c == '\0' || IsSeparator(*c)) {
            // Tests each part between separators as it ends, including the last one. "a\..\b" is
            // refused at its second part, while "a..b" is a single four-character part and passes.
            if (c - part == 2 && part[0] == '.' && part[1] == '.')
                return false;
            if (*c == '\0')
                return true;
            part = c + 1;
        }
    }
}

void KStreamMgr::DumpAllContent()
{
    KApplication* application = KApplication::Get();
    // Without an application there is no user folder to resolve, so the empty string leads to the
    // same message as a folder that could not be made.
    std::string folder = application ? application->MakeUserFolder(application->GetContentDumpFolder()) : "";
    if (folder.empty()) {
        KConsole::Print("The content dump folder cannot be made");
        return;
    }
    DumpAllContent(folder);
}

bool KStreamMgr::DumpAllContent(const std::string& dumpFolder)
{
    const std::string shown = KPlatform::NativePath(dumpFolder);
    if (dumpFolder.empty() || !KPlatform::MakeFolder(dumpFolder, false)) {
        KConsole::Print("Content not dumped: the folder %s cannot be made", shown.c_str());
        return false;
    }
    KConsole::Print("Dumping all content...");
    int entries = 0, failed = 0;
    for (const Source& source : Sources) {
        if (!source.Package || !source.Package->IsOpen())
            continue;
        // Skipped entries return true, so they count in the total but not as failures: with three
        // entries, one damaged and one unwritable, the message says 1 of 3.
        for (int i = 0; i < source.Package->GetEntryCount(); ++i, ++entries)
            failed += DumpEntry(*source.Package, i, dumpFolder) ? 0 : 1;
    }
    // "done" only when every file is there: a folder that cannot be written
    // would otherwise be reported as a finished dump of nothing.
    if (failed > 0) {
        KConsole::Print("...failed: %d of %d files were not written to %s", failed, entries, shown.c_str());
        return false;
    }
    KConsole::Print("...done!");
    return true;
}

// A package is not trusted to name where its files go: anything that could
// leave the dump folder is skipped, as is a damaged entry.
bool KStreamMgr::DumpEntry(const KPackage& package, int index, const std::string& dumpFolder)
{
    const KPackageEntry& entry = package.GetEntry(index);
    if (!entry.Valid)
        return true;
    if (!IsContainedPath(entry.Path)) {
        KConsole::Print("Skipping %s: its path leaves the dump folder", entry.Path);
        return true;
    }
    char target[kMaxWritePath + 1];
    // The joined path may have at most 259 characters, leaving one byte for the terminator.
    if (!KFormat(target, sizeof(target), "%s\\%s", dumpFolder.c_str(), entry.Path)) {
        KConsole::Print("Skipping %s: its dump path is too long", entry.Path);
        return true;
    }
    // Must come before Create, which needs the entry's parent folders to be there.
    MakeEntryFolders(dumpFolder + "\\", entry.Path);
    std::unique_ptr<KPlatformFile> file = KPlatformFile::Create(target);
    if (!file)
        return false;
    char chunk[kDumpChunkSize];
    // A 2500-byte entry is copied as 1024, 1024 and 452 bytes, so memory use does not grow with
    // the entry. An empty entry skips the loop and leaves an empty file.
    for (uint64_t done = 0; done < entry.Size;) {
        size_t piece = size_t(std::min<uint64_t>(kDumpChunkSize, entry.Size - done));
        if (!package.ReadEntryBytes(index, done, chunk, piece) || !file->Write(chunk, piece))
            return false;
        done += piece;
    }
    // The result of closing decides success, so an error that appears only at that point still
    // counts as a failed entry.
    return file->Close();
}
