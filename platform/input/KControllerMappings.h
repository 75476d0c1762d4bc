#pragma once
// KControllerMappings: SDL's game controller database (gamecontrollerdb.txt)
// held for the devices that may come.
//
// One mapping a line: "GUID,name,a:b0,b:b1,...,platform:Linux,", where GUID is
// 32 hex digits. Lines for other systems, lines without a platform field
// (SDL's own file loader skips those too), comments and anything whose first
// field is not a GUID are passed over.
//
// Why not hand the file to SDL: SDL keeps its mappings in a list and searches
// it for every mapping added, so a file of n mappings costs n^2 (20,000 lines
// took 12 s), and it reads a file whole whatever its size. Here the lines are
// kept in hash tables, in time linear in the text, and a device's mappings are
// given to SDL only when that device is listed: a few lines, whatever the
// file holds.
//
// Matching follows SDL's: a device's GUID carries a checksum of its name
// (bytes 2-3) that mapping GUIDs leave out, and SDL falls back to a mapping
// of another version (bytes 12-13) when none has the device's own. Lines are
// therefore grouped by their GUID with both fields cleared, and SDL, given
// the group, picks as it always does. A later line replaces an earlier one
// with the same GUID and checksum field, as in SDL.
//
// Pure text work: no SDL here, so the fuzz target and the tests run it alone.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class KControllerMappings {
public:
    // A real database for every system is a few hundred kilobytes. Only this
    // much of a larger file is read, up to its last whole line there.
    static constexpr uint64_t MaxFileBytes = uint64_t(4) << 20;
    // More variants of one device than any database has; a file with more is
    // hostile, and the oldest beyond this are dropped so a listed device never
    // hands SDL thousands of lines.
    static constexpr size_t MaxPerDevice = 16;

    using Guid = std::array<uint8_t, 16>;

    // Takes the mapping lines of text meant for platform (compared ignoring
    // case, as SDL does); the number of lines taken.
    size_t Parse(std::string_view text, std::string_view platform);
    // The lines SDL may use for a device with this GUID, oldest first.
    std::vector<const std::string*> MatchesFor(const Guid& device) const;
    // Distinct mappings held.
    size_t Count() const { return Lines.size(); }

    static bool ParseGuid(std::string_view text, Guid& guid);

private:
    void Take(std::string_view line, std::string_view guidText, std::string_view crc, const Guid& guid);

    struct Line {
        std::string Text;
        std::string ExactKey; // its key in ByExactGuid
    };

    std::vector<Line> Lines;
    // GUID text (lower case) and checksum field -> its line.
    std::unordered_map<std::string, size_t> ByExactGuid;
    // GUID with checksum and version cleared -> its lines, oldest first.
    std::unordered_map<std::string, std::vector<size_t>> ByDevice;
};
