// ControlBindings.bnd over arbitrary bytes, applied to the game's and the
// engine's groups; whatever was applied must write and read back unchanged,
// and the save must keep every group and control the file named, whether this
// build has it or not (a control named twice in a group is one control).
#include "fuzz/KFuzzTarget.h"

#include "base/KByteReader.h"
#include "input/KControlMgr.h"

#include <set>
#include <string>
#include <utility>

namespace {

void RegisterGroups(KControlMgr& controls)
{
    const char* groups[] = {"Gameplay", "General", "Utility", "Menus"};
    const char* names[] = {"MoveUp", "MoveDown", "Fire", "Pause", "Screenshot", "Accept"};
    for (const char* group : groups) {
        controls.AddGroup(KName(group), true, group[0] == 'G');
        for (const char* name : names)
            controls.AddControl(KName(group), KName(name));
    }
}

// A name as the engine compares it: up to its zero, at most 255 bytes, ASCII
// letters in one case.
bool ReadName(KByteReader& reader, std::string& name)
{
    const int32_t length = reader.I32();
    if (!reader.Ok() || length < 0 || size_t(length) > reader.Remaining())
        return false;
    const uint8_t* bytes = reader.Take(size_t(length));
    name.clear();
    for (int32_t i = 0; i < length && bytes[i] && name.size() < 255; ++i)
        name += char(bytes[i] >= 'A' && bytes[i] <= 'Z' ? bytes[i] - 'A' + 'a' : bytes[i]);
    return true;
}

bool ReadCount(KByteReader& reader, size_t recordSize, int32_t& count)
{
    count = reader.I32();
    return reader.Ok() && count >= 0 && size_t(count) <= reader.Remaining() / recordSize;
}

// The group and control of every control record read whole, by the loader's
// own stopping rules.
std::set<std::pair<std::string, std::string>> ControlRecords(const uint8_t* data, size_t size)
{
    std::set<std::pair<std::string, std::string>> records;
    KByteReader reader(data, size);
    reader.Skip(4);
    int32_t groups = 0;
    if (!reader.Ok() || !ReadCount(reader, 8, groups))
        return records;
    for (int32_t g = 0; g < groups; ++g) {
        std::string group, control;
        int32_t controls = 0, bindings = 0;
        if (!ReadName(reader, group) || !ReadCount(reader, 8, controls))
            return records;
        for (int32_t c = 0; c < controls; ++c) {
            if (!ReadName(reader, control) || !ReadCount(reader, 12, bindings) || !reader.Skip(size_t(bindings) * 12))
                return records;
            records.emplace(group, control);
        }
    }
    return records;
}

} // namespace

KILN_FUZZ_TARGET(Bindings)
{
    KControlMgr::Destroy();
    KControlMgr& controls = KControlMgr::Instance();
    RegisterGroups(controls);
    controls.AddBinding(KName("Gameplay"), KName("Fire"), KBinding::Button(KDeviceKeyboard, 57));
    controls.ApplyBindingsFile(data, size);
    std::vector<uint8_t> written = controls.WriteBindingsFile();
    const auto read = ControlRecords(data, size), kept = ControlRecords(written.data(), written.size());
    for (const auto& record : read) {
        if (!kept.count(record))
            __builtin_trap();
    }
    controls.ClearAllBindings();
    if (!controls.ApplyBindingsFile(written.data(), written.size()) || controls.WriteBindingsFile() != written)
        __builtin_trap();
    controls.Update(0.016f, 1.0f, 1);
    controls.Update(0.016f, 1.0f, 2);
    KControlMgr::Destroy();
    return 0;
}
