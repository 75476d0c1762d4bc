/*
 * Collects named byte blocks and lays them out as a single package. AddFile does all the checking
 * and keeps a running total of the data size; Build relies on those checks when it narrows sizes
 * and offsets to 32 bits. WriteTo calls Build and puts the result on disk through a temporary
 * file.
 */
#include "tools/NpkWriter.h"

#include <fstream>

namespace {

constexpr size_t kHeaderSize = 12;
constexpr size_t kEntrySize = 256;
constexpr size_t kPathSize = 248;

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

bool SameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only A to Z are folded, without the locale, so bytes outside ASCII must match exactly.
        char x = (a[i] >= 'A' && a[i] <= 'Z') ? char(a[i] + 32) : a[i];
        char y = (b[i] >= 'A' && b[i] <= 'Z') ? char(b[i] + 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

bool NpkWriter::AddFile(const std::string& entryPath, std::vector<uint8_t> bytes, std::string& error)
{
    if (entryPath.empty() || entryPath.size() > MaxEntryPath || entryPath.find('\0') != std::string::npos) {
        error = "entry path \"" + entryPath + "\" is empty or longer than 247 characters";
        return false;
    }
    for (const File& file : Files) {
        if (SameNoCase(file.Path, entryPath)) {
            error = "entry path \"" + entryPath + "\" is already in the package";
            return false;
        }
    }
    // Counts the record of the file being added too, so the limit covers the finished package and
    // not just its data.
    uint64_t directorySize = uint64_t(Files.size() + 1) * kEntrySize;
    if (kHeaderSize + DataSize + bytes.size() + directorySize > UINT32_MAX) {
        error = "the package would outgrow 32-bit offsets at \"" + entryPath + "\"";
        return false;
    }
    DataSize += bytes.size();
    Files.push_back({entryPath, std::move(bytes)});
    return true;
}

std::vector<uint8_t> NpkWriter::Build() const
{
    // The directory follows the data. With files of 10 and 5 bytes it starts at 12 + 15 = 27 and
    // takes 512 bytes, and the files lie at 12 and 22.
    const uint32_t directoryOffset = uint32_t(kHeaderSize + DataSize);
    const uint32_t directorySize = uint32_t(Files.size() * kEntrySize);
    std::vector<uint8_t> out;
    out.reserve(size_t(directoryOffset) + directorySize);
    for (char c : {'n', 'p', 'k', '.'})
        out.push_back(uint8_t(c));
    PutU32(out, directoryOffset);
    PutU32(out, directorySize);
    for (const File& file : Files)
        out.insert(out.end(), file.Bytes.begin(), file.Bytes.end());
    uint32_t offset = uint32_t(kHeaderSize);
    // Must walk Files in the same order as the data loop above, since each offset is the sum of
    // the sizes before it.
    for (const File& file : Files) {
        // AddFile caps paths at 247 bytes, so the 248-byte field keeps at least one terminating
        // zero.
        std::vector<uint8_t> path(kPathSize, 0);
        std::copy(file.Path.begin(), file.Path.end(), path.begin());
        out.insert(out.end(), path.begin(), path.end());
        PutU32(out, offset);
        PutU32(out, uint32_t(file.Bytes.size()));
        offset += uint32_t(file.Bytes.size());
    }
    return out;
}

bool NpkWriter::WriteTo(const std::filesystem::path& path, std::string& error) const
{
    std::vector<uint8_t> bytes = Build();
    std::filesystem::path temporary = path;
    temporary += ".part";
    {
        // The inner scope closes the stream before the rename below; an open file cannot be
        // renamed on Windows.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out.good()) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code code;
    std::filesystem::rename(temporary, path, code);
    if (code) {
        error = "cannot rename " + temporary.string() + ": " + code.message();
        // The message is built first because this call overwrites code.
        std::filesystem::remove(temporary, code);
        return false;
    }
    return true;
}
