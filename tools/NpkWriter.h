#pragma once
// NpkWriter: builds one ".npk" package in memory and writes it.
//
// Layout, little-endian, field by field: "npk.", the directory's offset and
// size (12 bytes); every file's bytes in the order they were added; then one
// 256-byte directory record per file (248-byte zero-padded path, offset, size).
// Nothing depends on the clock or the machine, so the same files give the same
// bytes on every run.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class NpkWriter {
public:
    static constexpr size_t MaxEntryPath = 247;

    // False, with the reason in error, for an empty or too long path, a path
    // that repeats an earlier one (ignoring ASCII case, as the reader compares
    // them), or a package that would outgrow 32-bit offsets.
    bool AddFile(const std::string& entryPath, std::vector<uint8_t> bytes, std::string& error);
    std::vector<uint8_t> Build() const;
    // Writes beside the target and renames over it, so an interrupted build
    // never leaves half a package that looks up to date.
    bool WriteTo(const std::filesystem::path& path, std::string& error) const;
    size_t GetFileCount() const { return Files.size(); }

private:
    struct File {
        std::string Path;
        std::vector<uint8_t> Bytes;
    };
    std::vector<File> Files;
    uint64_t DataSize = 0;
};
