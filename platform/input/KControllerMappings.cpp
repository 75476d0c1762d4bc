/*
 * Collects controller mapping lines for one platform and finds those that fit a device. Parse cuts
 * the text into lines, filters them and hands each accepted one to Take, which stores it in Lines
 * and records its slot in two maps. ByExactGuid finds the line a repeated entry replaces; ByDevice
 * groups slots under a GUID without checksum and version, and MatchesFor reads those groups. Both
 * maps hold slot numbers, so they must change together with Lines.
 */
#include "platform/input/KControllerMappings.h"

#include <algorithm>

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return Lower(x) == Lower(y);
           });
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = Lower(c);
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

// The value of the first field "<name>value" of a mapping line, or "" when
// there is none.
std::string_view FieldValue(std::string_view line, std::string_view name)
{
    // Name carries its colon: "crc:" on a line with the field "crc:1a2b" yields "1a2b". The result
    // is a view into line and lives no longer than its text.
    size_t start = 0;
    while (start < line.size()) {
        size_t end = line.find(',', start);
        if (end == std::string_view::npos)
            end = line.size();
        std::string_view field = line.substr(start, end - start);
        if (field.size() >= name.size() && SameIgnoringCase(field.substr(0, name.size()), name))
            return field.substr(name.size());
        start = end + 1;
    }
    return {};
}

// The key that groups a device with its mappings.
std::string DeviceKey(KControllerMappings::Guid guid)
{
    guid[2] = guid[3] = 0;   // name checksum
    guid[12] = guid[13] = 0; // version
    return std::string(reinterpret_cast<const char*>(guid.data()), guid.size());
}

} // namespace

// Two hex digits make a byte, high one first: "1f" is 1 * 16 + 15 = 31. On a bad digit guid may
// already be partly overwritten.
bool KControllerMappings::ParseGuid(std::string_view text, Guid& guid)
{
    if (text.size() != guid.size() * 2)
        return false;
    for (size_t i = 0; i < guid.size(); ++i) {
        const int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        guid[i] = uint8_t(high * 16 + low);
    }
    return true;
}

size_t KControllerMappings::Parse(std::string_view text, std::string_view platform)
{
    size_t taken = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // SDL takes a mapping as a C string: a zero byte would cut it short.
        if (line.find('\0') != std::string_view::npos)
            continue;
        const std::string_view guidText = line.substr(0, line.find(','));
        Guid guid{};
        // Without a comma guidText is the whole line, so equal sizes mean there are no fields.
        // This drops blank lines too.
        if (guidText.size() == line.size() || !ParseGuid(guidText, guid))
            continue;
        if (!SameIgnoringCase(FieldValue(line, "platform:"), platform))
            continue;
        Take(line, guidText, FieldValue(line, "crc:"), guid);
        ++taken;
    }
    return taken;
}

void KControllerMappings::Take(std::string_view line, std::string_view guidText, std::string_view crc,
                               const Guid& guid)
{
    // Lower case makes spellings of one GUID meet. Lines that differ only in crc get different
    // keys and are kept side by side.
    std::string exact;
    exact.reserve(guidText.size() + 1 + crc.size());
    for (char c : guidText)
        exact += Lower(c);
    exact += ',';
    for (char c : crc)
        exact += Lower(c);
    auto found = ByExactGuid.find(exact);
    if (found != ByExactGuid.end()) {
        // The same GUID text means the same device group, so the slot and its place in the group
        // stay.
        Lines[found->second].Text = std::string(line);
        return;
    }
    std::vector<size_t>& group = ByDevice[DeviceKey(guid)];
    size_t slot = Lines.size();
    if (group.size() == MaxPerDevice) {
        // The group's oldest line gives its slot to the newest.
        slot = group.front();
        group.erase(group.begin());
        // The old key must leave the map before the slot is overwritten, as it is read from there.
        ByExactGuid.erase(Lines[slot].ExactKey);
        Lines[slot] = Line{std::string(line), exact};
    } else {
        Lines.push_back(Line{std::string(line), exact});
    }
    group.push_back(slot);
    ByExactGuid.emplace(std::move(exact), slot);
}

// Matches come in group order, oldest slot first. The pointers lead into Lines, so a later Parse
// may change what they show.
std::vector<const std::string*> KControllerMappings::MatchesFor(const Guid& device) const
{
    std::vector<const std::string*> matches;
    auto found = ByDevice.find(DeviceKey(device));
    if (found == ByDevice.end())
        return matches;
    for (size_t index : found->second)
        matches.push_back(&Lines[index].Text);
    return matches;
}
