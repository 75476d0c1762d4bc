#pragma once
// Package bytes for tests, honest or lying: each entry's stored offset and size
// default to where its data really lies, and any header field can be forced.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct KTestEntry {
    KTestEntry(std::string path, std::string data, std::optional<uint32_t> offset = {},
               std::optional<uint32_t> size = {})
        : Path(std::move(path)), Data(std::move(data)), Offset(offset), Size(size)
    {
    }
    std::string Path;
    std::string Data;
    std::optional<uint32_t> Offset; // stored instead of the real offset
    std::optional<uint32_t> Size;   // stored instead of the real size
};

struct KTestHeader {
    std::optional<uint32_t> DirectoryOffset;
    std::optional<uint32_t> DirectorySize;
};

inline void KPutU32(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(char(uint8_t(value >> shift)));
}

inline std::string KPackageBytes(const std::vector<KTestEntry>& entries, const KTestHeader& header = {})
{
    std::string data;
    std::vector<uint32_t> offsets;
    for (const KTestEntry& entry : entries) {
        offsets.push_back(uint32_t(12 + data.size()));
        data += entry.Data;
    }
    std::string out = "npk.";
    KPutU32(out, header.DirectoryOffset.value_or(uint32_t(12 + data.size())));
    KPutU32(out, header.DirectorySize.value_or(uint32_t(entries.size() * 256)));
    out += data;
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string path = entries[i].Path;
        path.resize(248, '\0'); // a 248-character path keeps no terminator: the reader must add one
        out += path;
        KPutU32(out, entries[i].Offset.value_or(offsets[i]));
        KPutU32(out, entries[i].Size.value_or(uint32_t(entries[i].Data.size())));
    }
    return out;
}
