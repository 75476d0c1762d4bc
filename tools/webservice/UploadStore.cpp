/*
 * Stores an upload as a new file in a folder named after its category. The packet's category,
 * extension and timestamp become parts of a path, so Store first holds them to narrow patterns and
 * refuses the packet if one does not fit. It then makes the folder and, under the lock, tries
 * numbered names until WriteNew creates one that did not exist.
 */
#include "tools/webservice/UploadStore.h"

#include <cerrno>
#include <cstdio>

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxNameLength = 64;
// However many names exist already, a store gives up after this many tries.
constexpr int kMaxNameTries = 100000;

bool IsLowerOrUnderscore(char c) { return (c >= 'a' && c <= 'z') || c == '_'; }

// Dots and slashes are outside the permitted letters, so the category can only be a single folder
// below the store's own.
bool IsPlainCategory(const std::string& category)
{
    if (category.empty() || category.size() > kMaxNameLength)
        return false;
    for (char c : category)
        if (!IsLowerOrUnderscore(c))
            return false;
    return true;
}

// Needs the dot and at least one lowercase letter: ".dmp" passes, while ".", ".DMP" and ".tar.gz"
// do not. The length limit includes the dot.
bool IsPlainExtension(const std::string& extension)
{
    if (extension.size() < 2 || extension.size() > kMaxNameLength || extension[0] != '.')
        return false;
    for (size_t i = 1; i < extension.size(); ++i)
        if (extension[i] < 'a' || extension[i] > 'z')
            return false;
    return true;
}

// "YYYY-MM-DD hh-mm-ss", as the engine writes it; the space becomes '_' in the name.
bool PlainTimestamp(const std::string& timestamp, std::string& plain)
{
    constexpr std::string_view pattern = "0000-00-00 00-00-00";
    if (timestamp.size() != pattern.size())
        return false;
    // A '0' in the pattern stands for any digit; other characters must match exactly. Only the
    // shape is checked, so "9999-99-99 99-99-99" passes and becomes "9999-99-99_99-99-99".
    for (size_t i = 0; i < pattern.size(); ++i) {
        const bool digit = timestamp[i] >= '0' && timestamp[i] <= '9';
        if (pattern[i] == '0' ? !digit : timestamp[i] != pattern[i])
            return false;
    }
    plain = timestamp;
    plain[10] = '_';
    return true;
}

// Creates path only when nothing of that name exists ("x": O_EXCL), so a
// name is never reused and a planted link is never followed.
UploadResult WriteNew(const fs::path& path, const std::string& bytes, bool& exists)
{
    exists = false;
    FILE* file = fopen(path.c_str(), "wbx");
    if (!file) {
        // Tells Store whether another number may help: true for a name already taken, false for
        // other failures. errno is read before another call can change it.
        exists = errno == EEXIST;
        return UploadResult::Failed;
    }
    const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed whether or not the write succeeded, and buffered bytes may fail only at
    // this point. In either case the partial file is removed.
    if (fclose(file) != 0 || !written) {
        std::error_code ignored;
        fs::remove(path, ignored);
        return UploadResult::Failed;
    }
    return UploadResult::Stored;
}

} // namespace

UploadResult UploadStore::Store(const KUploadPacket& packet, fs::path& stored, std::string& error)
{
    std::string timestamp;
    if (!IsPlainCategory(packet.Category) || !IsPlainExtension(packet.Extension) ||
        !PlainTimestamp(packet.Timestamp, timestamp)) {
        error = "the packet's category, extension or timestamp is not a plain name";
        return UploadResult::Refused;
    }
    const fs::path folder = Folder / packet.Category;
    std::error_code code;
    fs::create_directories(folder, code);
    if (code) {
        error = "cannot make " + folder.string() + ": " + code.message();
        return UploadResult::Failed;
    }
    // Guards Counter, so two uploads at once cannot draw the same number.
    std::lock_guard<std::mutex> hold(Lock);
    for (int attempt = 0; attempt < kMaxNameTries; ++attempt) {
        // The number grows with each try, so a taken name is not tried again. With 7 the name
        // reads "7-9999-99-99_99-99-99.dmp".
        const fs::path path = folder / (std::to_string(++Counter) + "-" + timestamp + packet.Extension);
        bool exists = false;
        if (WriteNew(path, packet.Payload, exists) == UploadResult::Stored) {
            stored = path;
            return UploadResult::Stored;
        }
        // A failure other than a taken name, such as a full disk, would meet the next number too,
        // so the loop ends here.
        if (!exists) {
            error = "cannot write " + path.string();
            return UploadResult::Failed;
        }
    }
    error = "no free name in " + folder.string();
    return UploadResult::Failed;
}
