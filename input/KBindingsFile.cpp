// ControlBindings.bnd: the bindings of every group and control, little-endian.
//
//   ".bnd"  int32 group count
//   group:   int32 name length n (with the terminating zero), n name bytes,
//            int32 control count, the controls
//   control: int32 name length, name bytes, int32 binding count,
//            the bindings as three int32 each (kind, a, b)
//
// The file is the user's: it may be cut short or edited by hand. Reading stops
// at the first record that cannot be read whole; a control's bindings replace
// its defaults only when the whole control record was read, and counts and
// name lengths larger than the bytes left end the reading.
#include "input/KControlMgr.h"

#include "base/KByteReader.h"
#include "base/KByteWriter.h"
#include "console/KConsole.h"
#include "platform/KPlatformAtomicFile.h"
#include "platform/KPlatformFiles.h"

#include <cstring>

namespace {

// Far more than every control of a game bound to every input it could have.
constexpr uint64_t MaxBindingsFileBytes = uint64_t(1) << 20;

} // namespace

namespace {

constexpr char kMagic[4] = {'.', 'b', 'n', 'd'};
// The smallest group or control record: its name length, an empty name, its count.
constexpr size_t kMinRecord = 8;
constexpr size_t kBindingSize = 12;

bool ReadName(KByteReader& reader, KNameId& name)
{
    const int32_t length = reader.I32();
    if (!reader.Ok() || length < 0 || size_t(length) > reader.Remaining())
        return false;
    const uint8_t* bytes = reader.Take(size_t(length));
    const size_t textLength = bytes ? strnlen(reinterpret_cast<const char*>(bytes), size_t(length)) : 0;
    name = KName(std::string_view(reinterpret_cast<const char*>(bytes), textLength));
    return true;
}

bool ReadCount(KByteReader& reader, size_t recordSize, int32_t& count)
{
    count = reader.I32();
    return reader.Ok() && count >= 0 && size_t(count) <= reader.Remaining() / recordSize;
}

void WriteName(KByteWriter& writer, KNameId name)
{
    const char* text = KNameText(name);
    const size_t length = strlen(text) + 1;
    writer.I32(int32_t(length));
    writer.Append(text, length);
}

} // namespace

bool KControlMgr::ApplyBindingsFile(const uint8_t* data, size_t size, std::string* error)
{
    KByteReader reader(data, size);
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string(what) + " at byte " + std::to_string(reader.Position());
        return false;
    };
    reader.Skip(sizeof(kMagic)); // never checked: older files are read as they are
    int32_t groupCount = 0;
    if (!reader.Ok() || !ReadCount(reader, kMinRecord, groupCount))
        return fail("bad group count");
    for (int32_t g = 0; g < groupCount; ++g) {
        KNameId groupName;
        int32_t controlCount = 0;
        if (!ReadName(reader, groupName))
            return fail("bad group name");
        if (!ReadCount(reader, kMinRecord, controlCount))
            return fail("bad control count");
        for (int32_t c = 0; c < controlCount; ++c) {
            KNameId controlName;
            int32_t bindingCount = 0;
            if (!ReadName(reader, controlName))
                return fail("bad control name");
            if (!ReadCount(reader, kBindingSize, bindingCount))
                return fail("bad binding count");
            std::vector<KBinding> bindings(static_cast<size_t>(bindingCount));
            for (KBinding& binding : bindings) {
                binding.kind = reader.I32();
                binding.a = reader.I32();
                binding.b = reader.I32();
            }
            if (!reader.Ok())
                return fail("short binding");
            if (!FindControl(groupName, controlName))
                continue; // a control this build does not have
            ClearBindings(groupName, controlName);
            for (const KBinding& binding : bindings)
                AddBinding(groupName, controlName, binding);
        }
    }
    return true;
}

std::vector<uint8_t> KControlMgr::WriteBindingsFile() const
{
    std::vector<uint8_t> bytes;
    KByteWriter writer(bytes);
    writer.Append(kMagic, sizeof(kMagic));
    writer.I32(int32_t(Groups.size()));
    for (const KControlGroup& group : Groups) {
        WriteName(writer, group.name);
        writer.I32(int32_t(group.controls.size()));
        for (const KControl& control : group.controls) {
            WriteName(writer, control.name);
            writer.I32(int32_t(control.bindings.size()));
            for (const KBinding& binding : control.bindings) {
                writer.I32(binding.kind);
                writer.I32(binding.a);
                writer.I32(binding.b);
            }
        }
    }
    return bytes;
}

void KControlMgr::LoadBindings(const std::string& path, const std::function<void()>& setDefaults)
{
    ClearAllBindings();
    std::vector<char> bytes;
    const KPlatform::KReadResult read = KPlatform::ReadWholeFile(path, bytes, MaxBindingsFileBytes);
    if (setDefaults)
        setDefaults();
    if (read == KPlatform::KReadResult::Missing) {
        SaveBindings(path);
        return;
    }
    // A file that is there but cannot be read stays as it is: the defaults
    // play this run, and the user's bindings are not overwritten.
    if (read != KPlatform::KReadResult::Read) {
        KConsole::Print("ControlBindings: %s: %s; the default bindings apply", path.c_str(),
                        KPlatform::ReadResultText(read));
        return;
    }
    std::string error;
    if (!ApplyBindingsFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &error))
        KConsole::Print("ControlBindings: %s (%s); the rest keeps its default bindings", error.c_str(), path.c_str());
}

bool KControlMgr::SaveBindings(const std::string& path) const
{
    std::vector<uint8_t> bytes = WriteBindingsFile();
    KPlatform::KWriteResult result = KPlatform::WriteFileAtomic(path, bytes.data(), bytes.size(), false);
    if (result == KPlatform::KWriteResult::Written)
        return true;
    KConsole::Print("ControlBindings: cannot write %s: %s", path.c_str(), KPlatform::WriteResultText(result));
    return false;
}
