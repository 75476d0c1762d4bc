// ControlBindings.bnd: the bindings of every group and control, little-endian.
//
//   ".bnd"  int32 group count
//   group:   int32 name length n (with the terminating zero), n name bytes,
//            int32 control count, the controls
//   control: int32 name length, name bytes, int32 binding count,
//            the bindings as three int32 each (kind, a, b)
//
// The file is the user's: it may be cut short, edited by hand, written by a
// later version or a mod, or be something else entirely. Reading stops at the
// first record that cannot be read whole; a control's bindings replace its
// defaults only when the whole control record was read, and counts and name
// lengths larger than the bytes left end the reading. Records of groups and
// controls this build lacks are kept and written back unchanged. Only a file
// read whole as bindings is ever replaced.
#include "input/KControlMgr.h"

#include "base/KByteReader.h"
#include "base/KByteWriter.h"
#include "console/KConsole.h"
#include "input/KBindingIndex.h"
#include "platform/KPlatformAtomicFile.h"
#include "platform/KPlatformReplaceGuard.h"
#include "platform/KPlatformFiles.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Far more than every control of a game bound to every input it could have.
constexpr uint64_t MaxBindingsFileBytes = uint64_t(1) << 20;

constexpr char kMagic[4] = {'.', 'b', 'n', 'd'};
// The smallest group or control record: its name length, an empty name, its count.
constexpr size_t kMinRecord = 8;
constexpr size_t kBindingSize = 12;

// A name as stored: every byte, and the text a name handle would be made of.
struct KStoredName {
    std::string_view bytes;
    std::string_view text;
};

bool ReadName(KByteReader& reader, KStoredName& name)
{
    const int32_t length = reader.I32();
    if (!reader.Ok() || length < 0 || size_t(length) > reader.Remaining())
        return false;
    const char* bytes = reinterpret_cast<const char*>(reader.Take(size_t(length)));
    if (!bytes)
        bytes = "";
    name.bytes = std::string_view(bytes, size_t(length));
    name.text = name.bytes.substr(0, std::min(strnlen(bytes, size_t(length)), KNameTable::MaxNameLength));
    return true;
}

bool ReadCount(KByteReader& reader, size_t recordSize, int32_t& count)
{
    count = reader.I32();
    return reader.Ok() && count >= 0 && size_t(count) <= reader.Remaining() / recordSize;
}

// Equal as name handles are: ignoring the case of ASCII letters. Compared as
// text, so the names of a file never enter the name table.
bool SameName(std::string_view text, KNameId name)
{
    const char* known = KNameText(name);
    if (strlen(known) != text.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char a = text[i], b = known[i];
        if (a >= 'A' && a <= 'Z')
            a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = char(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

void WriteName(KByteWriter& writer, KNameId name)
{
    const char* text = KNameText(name);
    const size_t length = strlen(text) + 1;
    writer.I32(int32_t(length));
    writer.Append(text, length);
}

void WriteStoredName(KByteWriter& writer, const std::string& bytes)
{
    writer.I32(int32_t(bytes.size()));
    writer.Append(bytes.data(), bytes.size());
}

void WriteBindings(KByteWriter& writer, const std::vector<KBinding>& bindings)
{
    writer.I32(int32_t(bindings.size()));
    for (const KBinding& binding : bindings) {
        writer.I32(binding.kind);
        writer.I32(binding.a);
        writer.I32(binding.b);
    }
}

// The group's indices, made when the file first names the group and written
// back once at the end, so a file that names one group many times costs no
// more than one that names it once.
class KFileApplier {
public:
    explicit KFileApplier(std::vector<KControlGroup>& groups) : Groups(groups), Indices(groups.size()) {}
    ~KFileApplier()
    {
        for (std::unique_ptr<KBindingIndex>& index : Indices) {
            if (index)
                index->Commit();
        }
    }

    // -1 when the build has no such group.
    int FindGroup(std::string_view text) const
    {
        for (size_t g = 0; g < Groups.size(); ++g) {
            if (SameName(text, Groups[g].name))
                return int(g);
        }
        return -1;
    }

    int FindControl(int group, std::string_view text) const
    {
        const std::vector<KControl>& controls = Groups[size_t(group)].controls;
        for (size_t c = 0; c < controls.size(); ++c) {
            if (SameName(text, controls[c].name))
                return int(c);
        }
        return -1;
    }

    void Replace(int group, int control, const std::vector<KBinding>& bindings)
    {
        std::unique_ptr<KBindingIndex>& index = Indices[size_t(group)];
        if (!index)
            index = std::make_unique<KBindingIndex>(Groups[size_t(group)]);
        index->Clear(size_t(control));
        for (const KBinding& binding : bindings)
            index->Add(size_t(control), binding);
    }

private:
    std::vector<KControlGroup>& Groups;
    std::vector<std::unique_ptr<KBindingIndex>> Indices;
};

} // namespace

bool KControlMgr::ApplyBindingsFile(const uint8_t* data, size_t size, std::string* error)
{
    KByteReader reader(data, size);
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string(what) + " at byte " + std::to_string(reader.Position());
        return false;
    };
    ForeignGroups.clear();
    for (KControlGroup& group : Groups)
        group.foreignControls.clear();
    KFileApplier applier(Groups);
    // The magic is not needed to read the rest (older files are read as they
    // are), but a file without it is not one this engine wrote.
    const uint8_t* magic = reader.Take(sizeof(kMagic));
    const bool magicOk = magic && memcmp(magic, kMagic, sizeof(kMagic)) == 0;
    int32_t groupCount = 0;
    if (!reader.Ok() || !ReadCount(reader, kMinRecord, groupCount))
        return fail("bad group count");
    for (int32_t g = 0; g < groupCount; ++g) {
        KStoredName groupName;
        int32_t controlCount = 0;
        if (!ReadName(reader, groupName))
            return fail("bad group name");
        if (!ReadCount(reader, kMinRecord, controlCount))
            return fail("bad control count");
        const int group = applier.FindGroup(groupName.text);
        KForeignGroup* foreignGroup = nullptr;
        if (group < 0) {
            foreignGroup = &ForeignGroups.emplace_back();
            foreignGroup->nameBytes = std::string(groupName.bytes);
        }
        for (int32_t c = 0; c < controlCount; ++c) {
            KStoredName controlName;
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
            const int control = group < 0 ? -1 : applier.FindControl(group, controlName.text);
            if (control >= 0) {
                applier.Replace(group, control, bindings);
                continue;
            }
            std::vector<KForeignControl>& carried =
                foreignGroup ? foreignGroup->controls : Groups[size_t(group)].foreignControls;
            carried.push_back(KForeignControl{std::string(controlName.bytes), std::move(bindings)});
        }
    }
    if (!magicOk)
        return fail("no \".bnd\" magic");
    if (reader.Remaining() != 0)
        return fail("bytes after the last group");
    return true;
}

std::vector<uint8_t> KControlMgr::WriteBindingsFile() const
{
    std::vector<uint8_t> bytes;
    KByteWriter writer(bytes);
    writer.Append(kMagic, sizeof(kMagic));
    writer.I32(int32_t(Groups.size() + ForeignGroups.size()));
    for (const KControlGroup& group : Groups) {
        WriteName(writer, group.name);
        writer.I32(int32_t(group.controls.size() + group.foreignControls.size()));
        for (const KControl& control : group.controls) {
            WriteName(writer, control.name);
            WriteBindings(writer, control.bindings);
        }
        for (const KForeignControl& control : group.foreignControls) {
            WriteStoredName(writer, control.nameBytes);
            WriteBindings(writer, control.bindings);
        }
    }
    for (const KForeignGroup& group : ForeignGroups) {
        WriteStoredName(writer, group.nameBytes);
        writer.I32(int32_t(group.controls.size()));
        for (const KForeignControl& control : group.controls) {
            WriteStoredName(writer, control.nameBytes);
            WriteBindings(writer, control.bindings);
        }
    }
    return bytes;
}

void KControlMgr::KeepBindingsFile(const std::string& path, const std::string& why)
{
    BindingsGuard.Keep();
    KConsole::Print("ControlBindings: %s: %s; it is kept as it is, and bindings changed this session are not saved",
                    path.c_str(), why.c_str());
}

void KControlMgr::LoadBindings(const std::string& path, const std::function<void()>& setDefaults)
{
    ClearAllBindings();
    std::vector<char> bytes;
    const KPlatform::KReadResult read = BindingsGuard.Read(path, bytes, MaxBindingsFileBytes);
    if (setDefaults)
        setDefaults();
    if (read == KPlatform::KReadResult::Missing && !BindingsGuard.WasLink()) {
        SaveBindings(path);
        return;
    }
    if (read == KPlatform::KReadResult::Missing)
        return KeepBindingsFile(path, "it is a link to a file that does not exist");
    if (read != KPlatform::KReadResult::Read)
        return KeepBindingsFile(path, KPlatform::ReadResultText(read));
    std::string error;
    if (!ApplyBindingsFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &error))
        return KeepBindingsFile(path, "not a whole bindings file (" + error + "); what was read applies");
}

bool KControlMgr::SaveBindings(const std::string& path) const
{
    const KPlatform::KReplaceVerdict verdict = BindingsGuard.MayReplace(path);
    if (verdict == KPlatform::KReplaceVerdict::Kept) {
        KConsole::Print("Bindings not saved: %s could not be read at start-up and is kept as it is", path.c_str());
        return false;
    }
    if (verdict == KPlatform::KReplaceVerdict::Moved) {
        KConsole::Print("Bindings not saved: %s no longer leads to the file read at start-up", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes = WriteBindingsFile();
    KPlatform::KWriteResult result = KPlatform::WriteFileAtomic(path, bytes.data(), bytes.size(), false);
    if (result == KPlatform::KWriteResult::Written)
        return true;
    KConsole::Print("ControlBindings: cannot write %s: %s", path.c_str(), KPlatform::WriteResultText(result));
    return false;
}
