// ControlBindings.bnd: saved, damaged and loaded again.
#include "console/KConsole.h"
#include "tests/input/KInputTestSupport.h"
#include "tests/support/KTestSupport.h"

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Puts bindings files, whole, cut, damaged or built by hand, through the control manager and
// compares the bindings and bytes that come out. The usual path is to write custom bindings to
// bytes, reset to the defaults, apply the bytes and see for each control which of the two sets it
// holds. MakeFile and ReadFile write and read the format on their own, so the expected records do
// not rest on the manager's code. The keep tests work on disk and must load before they save,
// because the outcome of the load decides whether the save may replace the file.
const KFixedName kGroup("Gameplay"), kFire("Fire"), kMove("MoveUp"), kUtility("Utility"), kShot("Screenshot");

KBinding Key(int code) { return KBinding::Button(KDeviceKeyboard, code); }

// The groups and controls are added in the order Gameplay with Fire and MoveUp, then Utility with
// Screenshot. The file has its records in the same order, and the tests that cut it or patch it at
// fixed offsets depend on that.
class BindingsFileTest : public KNullInputFixture {
protected:
    // One test calls this a second time after destroying the control manager, so it has to build
    // the whole set of controls from nothing.
    void SetUp() override
    {
        KNullInputFixture::SetUp();
        Controls().AddGroup(kGroup, true, false);
        Controls().AddControl(kGroup, kFire);
        Controls().AddControl(kGroup, kMove);
        Controls().AddGroup(kUtility, true, true);
        Controls().AddControl(kUtility, kShot);
    }

    // Static and without captures, so it can be handed over as the callback that fills in the
    // defaults. Fire gets one binding, MoveUp two and Screenshot one; the cut test tells defaults
    // from file contents by these counts.
    static void Defaults()
    {
        KControlMgr& c = KControlMgr::Instance();
        c.AddBinding(kGroup, kFire, Key(57));
        c.AddBinding(kGroup, kMove, Key(200));
        c.AddBinding(kGroup, kMove, KBinding::Axis(KAxisPadLSY, 1.0f));
        c.AddBinding(kUtility, kShot, Key(88));
    }

    // Returns a copy, so a result taken before a reset can be compared with one taken after it.
    // The control must exist, since the found pointer is used unchecked.
    std::vector<KBinding> Bindings(KNameId group, KNameId control)
    {
        return Controls().FindControl(group, control)->bindings;
    }

    // Bindings different from the defaults in every control, as bytes.
    std::vector<uint8_t> CustomFile()
    {
        // Clearing first keeps the defaults out of the bytes. The custom bindings stay in the
        // manager afterwards, so a test has to reset or load before it checks what a file does.
        Controls().ClearAllBindings();
        Controls().AddBinding(kGroup, kFire, Key(18));
        Controls().AddBinding(kGroup, kFire, KBinding::Button(KDeviceMouse, 0));
        Controls().AddBinding(kGroup, kMove, KBinding::Axis(KAxisPadLSY, -0.5f));
        Controls().AddBinding(kUtility, kShot, Key(59));
        return Controls().WriteBindingsFile();
    }

    KTempFolder Folder;
};

TEST_F(BindingsFileTest, AMissingFileIsWrittenWithTheDefaultsAndReadBack)
{
    std::string path = (Folder.GetPath() / "ControlBindings.bnd").string();
    Controls().LoadBindings(path, Defaults);
    ASSERT_TRUE(std::filesystem::exists(path));
    std::string bytes = KReadFileText(path);
    EXPECT_EQ(0u, bytes.find(".bnd"));
    // With the bindings cleared and a callback that adds nothing, whatever is there after the
    // second load can only have come from the file.
    Controls().ClearAllBindings();
    Controls().LoadBindings(path, [] {});
    EXPECT_EQ((std::vector<KBinding>{Key(200), KBinding::Axis(KAxisPadLSY, 1.0f)}), Bindings(kGroup, kMove));
    EXPECT_EQ(std::vector<KBinding>{Key(88)}, Bindings(kUtility, kShot));
}

TEST_F(BindingsFileTest, AFileThatCannotBeReadIsKeptAndTheDefaultsPlay)
{
    // A folder where the file should be: never opened, never replaced.
    std::filesystem::path path = Folder.GetPath() / "ControlBindings.bnd";
    std::filesystem::create_directory(path);
    Controls().LoadBindings(path.string(), Defaults);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(std::vector<KBinding>{Key(88)}, Bindings(kUtility, kShot));
}

TEST_F(BindingsFileTest, ASavedFileRestoresEveryBindingAndReplacesTheDefaults)
{
    std::vector<uint8_t> file = CustomFile();
    std::string path = (Folder.GetPath() / "b.bnd").string();
    KWriteFileText(path, std::string(file.begin(), file.end()));
    Controls().LoadBindings(path, Defaults);
    // Fire has just the two bindings of the file: a stored record replaces the default key 57 and
    // is not added to it.
    EXPECT_EQ((std::vector<KBinding>{Key(18), KBinding::Button(KDeviceMouse, 0)}), Bindings(kGroup, kFire));
    EXPECT_EQ(std::vector<KBinding>{KBinding::Axis(KAxisPadLSY, -0.5f)}, Bindings(kGroup, kMove));
    EXPECT_EQ(std::vector<KBinding>{Key(59)}, Bindings(kUtility, kShot));
    EXPECT_TRUE(Controls().SaveBindings(path));
    EXPECT_EQ(file, Controls().WriteBindingsFile());
}

TEST_F(BindingsFileTest, AFileCutAtAnyLengthAppliesWholeControlsAndKeepsDefaultsForTheRest)
{
    std::vector<uint8_t> file = CustomFile();
    // Where each control record ends, so the expectation follows the cut.
    for (size_t cut = 0; cut <= file.size(); ++cut) {
        Controls().ResetToDefaults(Defaults);
        // The cut runs from 0 bytes to the full size, both included, and only the full size may be
        // reported as read whole.
        const bool whole = Controls().ApplyBindingsFile(file.data(), cut);
        EXPECT_EQ(cut == file.size(), whole) << cut;
        auto fire = Bindings(kGroup, kFire), move = Bindings(kGroup, kMove), shot = Bindings(kUtility, kShot);
        // Fire has two bindings in the file against one default, and MoveUp one against two, so
        // the size tells them apart. Screenshot has one either way and is compared by value.
        const bool fireRead = fire.size() == 2, moveRead = move.size() == 1, shotRead = shot == std::vector<KBinding>{Key(59)};
        // Each control is either all from the file or all defaults, in file order.
        EXPECT_TRUE(fireRead || fire == std::vector<KBinding>{Key(57)}) << cut;
        EXPECT_TRUE(moveRead || move.size() == 2) << cut;
        EXPECT_TRUE(shotRead || shot == std::vector<KBinding>{Key(88)}) << cut;
        // Reading goes from front to back, so a control taken from the file means the ones before
        // it were taken too. Screenshot ends the file, so even one missing byte leaves it at its
        // default.
        EXPECT_TRUE(!moveRead || fireRead) << cut;
        EXPECT_TRUE(!shotRead || moveRead) << cut;
        EXPECT_EQ(cut == file.size(), shotRead) << cut;
    }
}

void PutI32(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    // Copied bytewise because the offsets need not be aligned, as 21 and 25 below are not. The
    // four bytes must exist already; nothing is grown here.
    memcpy(bytes.data() + at, &value, 4); // the test machine is little-endian, as the file
}

TEST_F(BindingsFileTest, CountsAndNameLengthsBeyondTheFileStopTheReading)
{
    std::vector<uint8_t> file = CustomFile();
    // ".bnd", 2, 9 "Gameplay", the control count, 5 "Fire", its binding count.
    const size_t groupCount = 4, groupNameLength = 8, controlCount = 21, fireNameLength = 25, fireBindingCount = 34;
    struct Case {
        size_t at;
        int32_t value;
    };
    // The offsets follow from the layout: the name starts at 12 and its 9 bytes end at 21, the
    // control count takes 4, and the next name length is at 25. "Fire" fills 29 to 33, so its
    // binding count is at 34. The large values also test the arithmetic: 0x10000000 bindings of 12
    // bytes are 3221225472 bytes, more than a signed 32-bit number holds.
    const Case cases[] = {{groupCount, -1},          {groupCount, 0x7FFFFFFF},      {groupNameLength, -3},
                          {groupNameLength, 1 << 30}, {controlCount, 100000},        {controlCount, INT32_MIN},
                          {fireNameLength, 5000},     {fireBindingCount, 0x10000000}, {fireBindingCount, -2}};
    for (const Case& c : cases) {
        // Each case damages its own copy, so a failure comes from that one value.
        std::vector<uint8_t> damaged = file;
        PutI32(damaged, c.at, c.value);
        Controls().ResetToDefaults(Defaults);
        std::string error;
        EXPECT_FALSE(Controls().ApplyBindingsFile(damaged.data(), damaged.size(), &error)) << c.at << " " << c.value;
        EXPECT_FALSE(error.empty());
        // Each damaged number stands before Fire's first binding, so neither Fire nor anything
        // after it may change from the defaults.
        EXPECT_EQ(std::vector<KBinding>{Key(57)}, Bindings(kGroup, kFire)) << c.at << " " << c.value;
        EXPECT_EQ(std::vector<KBinding>{Key(88)}, Bindings(kUtility, kShot));
    }
}

TEST_F(BindingsFileTest, GroupsAndControlsTheManagerDoesNotKnowAreSkipped)
{
    const KFixedName stale("StaleGroup"), gone("Gone");
    Controls().AddGroup(stale, true, false);
    Controls().AddControl(stale, gone);
    Controls().AddControl(kGroup, gone);
    // This call matters for the bindings it leaves in the manager. It clears everything first, so
    // the two stale bindings can only be added after it, and the bytes are then written anew.
    std::vector<uint8_t> file = CustomFile();
    Controls().AddBinding(stale, gone, Key(5));
    Controls().AddBinding(kGroup, gone, Key(6));
    file = Controls().WriteBindingsFile();
    // A later build without those names reads the same file.
    KControlMgr::Destroy();
    // Registers the usual groups on a new manager, which therefore lacks StaleGroup and Gone.
    SetUp();
    Controls().ResetToDefaults(Defaults);
    EXPECT_TRUE(Controls().ApplyBindingsFile(file.data(), file.size()));
    // Utility comes after Gameplay in the file, so reading key 59 shows that the unknown control
    // in Gameplay was stepped over by its exact length. Two bindings for Fire are the custom set;
    // the default has one.
    EXPECT_EQ(std::vector<KBinding>{Key(59)}, Bindings(kUtility, kShot));
    EXPECT_EQ(2u, Bindings(kGroup, kFire).size());
}

TEST_F(BindingsFileTest, StoredCodesOutOfRangeAreKeptButReadAsNothing)
{
    Controls().ClearAllBindings();
    Controls().AddBinding(kGroup, kFire, Key(100000));
    Controls().AddBinding(kGroup, kFire, KBinding::Axis(400, 1.0f));
    std::vector<uint8_t> file = Controls().WriteBindingsFile();
    Controls().ResetToDefaults(Defaults);
    ASSERT_TRUE(Controls().ApplyBindingsFile(file.data(), file.size()));
    EXPECT_EQ(2u, Bindings(kGroup, kFire).size());
    Input().Initialize(false);
    // With every key down, an index that strayed to some other key would read as pressed, so a
    // value of 0 shows that the bad codes read nothing. The poll has to come before Update, which
    // works from the polled state.
    memset(Devices->Keys, 0x80, sizeof(Devices->Keys));
    Input().Poll(0.1f);
    Controls().Update(0.1f, 1.0f, 2);
    EXPECT_EQ(0.0f, Controls().GetValue(kGroup, kFire));
}

// A file's records as stored, to build files by hand and to read what was written.
struct StoredControl {
    std::string name; // every stored byte of the name, terminator included
    std::vector<KBinding> bindings;
    friend bool operator==(const StoredControl&, const StoredControl&) = default;
};
// Equality compares the controls in order, so a record that moved counts as a difference just like
// a changed one.
struct StoredGroup {
    std::string name;
    std::vector<StoredControl> controls;
    friend bool operator==(const StoredGroup&, const StoredGroup&) = default;
};

// The terminator belongs to the stored name: "Fire" becomes 5 bytes, and the length written before
// it is 5 as well.
std::string Stored(const char* text) { return std::string(text, strlen(text) + 1); }

void AppendI32(std::vector<uint8_t>& bytes, int32_t value)
{
    const size_t at = bytes.size();
    // The room is made first because PutI32 only overwrites bytes that are there.
    bytes.resize(at + 4);
    PutI32(bytes, at, value);
}

void AppendName(std::vector<uint8_t>& bytes, const std::string& name)
{
    // The length is the string's own size and not that of its text up to the first null, so a name
    // with bytes past its terminator is stored whole.
    AppendI32(bytes, int32_t(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
}

std::vector<uint8_t> MakeFile(const std::vector<StoredGroup>& groups)
{
    // The layout is the magic, the group count, and for each group its name, control count and
    // controls; a control is a name, a binding count and 12 bytes per binding. Gameplay with Fire
    // and one key takes 8 + 13 + 4 + 9 + 4 + 12 = 50 bytes. Groups are written as given, so a name
    // may occur more than once.
    std::vector<uint8_t> bytes = {'.', 'b', 'n', 'd'};
    AppendI32(bytes, int32_t(groups.size()));
    for (const StoredGroup& group : groups) {
        AppendName(bytes, group.name);
        AppendI32(bytes, int32_t(group.controls.size()));
        for (const StoredControl& control : group.controls) {
            AppendName(bytes, control.name);
            AppendI32(bytes, int32_t(control.bindings.size()));
            for (const KBinding& binding : control.bindings) {
                AppendI32(bytes, binding.kind);
                AppendI32(bytes, binding.a);
                AppendI32(bytes, binding.b);
            }
        }
    }
    return bytes;
}

// Reads a file the manager wrote (so it is well formed).
std::vector<StoredGroup> ReadFile(const std::vector<uint8_t>& bytes)
{
    // Starts behind the magic, which is not checked. Both lambdas move this one offset on, so they
    // must be called in the order in which the fields are stored.
    size_t at = 4;
    auto i32 = [&] {
        int32_t value = 0;
        memcpy(&value, bytes.data() + at, 4);
        at += 4;
        return value;
    };
    auto name = [&] {
        const size_t length = size_t(i32());
        std::string text(reinterpret_cast<const char*>(bytes.data() + at), length);
        at += length;
        return text;
    };
    std::vector<StoredGroup> groups(static_cast<size_t>(i32()));
    for (StoredGroup& group : groups) {
        group.name = name();
        group.controls.resize(size_t(i32()));
        for (StoredControl& control : group.controls) {
            control.name = name();
            control.bindings.resize(size_t(i32()));
            for (KBinding& binding : control.bindings) {
                binding.kind = i32();
                binding.a = i32();
                binding.b = i32();
            }
        }
    }
    // Each byte must have been used; a rest would mean that the manager writes something this
    // layout does not describe.
    EXPECT_EQ(bytes.size(), at);
    return groups;
}

TEST_F(BindingsFileTest, RecordsOfGroupsAndControlsThisBuildLacksAreWrittenBackUnchanged)
{
    // A mod's group, a control of a later version, and a name with bytes past its end.
    const StoredControl jetpack{Stored("Jetpack"), {Key(30), KBinding::Axis(KAxisMouseZ, -1.0f), Key(57)}};
    // The length is given because a plain literal would stop at the null: 8 letters, the null and
    // an x make 10 bytes.
    const StoredGroup mod{std::string("ModGroup\0x", 10), {{Stored("Dance"), {Key(20)}}, {Stored("Empty"), {}}}};
    const std::vector<uint8_t> file = MakeFile({{Stored("Gameplay"), {{Stored("Fire"), {Key(18)}}, jetpack}},
                                                mod,
                                                {Stored("utility"), {{Stored("SCREENSHOT"), {Key(59)}}}}});
    Controls().ResetToDefaults(Defaults);
    ASSERT_TRUE(Controls().ApplyBindingsFile(file.data(), file.size()));
    EXPECT_EQ(std::vector<KBinding>{Key(59)}, Bindings(kUtility, kShot)) << "names match ignoring case";
    const std::vector<uint8_t> written = Controls().WriteBindingsFile();
    // Known groups come first, in the manager's order and spelling, so "utility" is written as
    // "Utility". MoveUp was not in the file and appears with its defaults. The unknown control
    // follows the known ones of its group, and the unknown group moves behind Utility.
    const std::vector<StoredGroup> expected = {
        {Stored("Gameplay"),
         {{Stored("Fire"), {Key(18)}}, {Stored("MoveUp"), {Key(200), KBinding::Axis(KAxisPadLSY, 1.0f)}}, jetpack}},
        {Stored("Utility"), {{Stored("Screenshot"), {Key(59)}}}},
        mod};
    EXPECT_EQ(expected, ReadFile(written));
    // The next start, and a reset to the defaults, keep them too.
    Controls().ResetToDefaults(Defaults);
    ASSERT_TRUE(Controls().ApplyBindingsFile(written.data(), written.size()));
    // Applying the written bytes must give the same bytes again; if the unknown records were added
    // to those already kept, the file would grow with each start.
    EXPECT_EQ(written, Controls().WriteBindingsFile());
    Controls().ResetToDefaults(Defaults);
    // Index 2 is the place after Fire and MoveUp. No file is applied after this reset, so the
    // record has to come from what the manager kept.
    EXPECT_EQ(jetpack, ReadFile(Controls().WriteBindingsFile())[0].controls[2]);
}

// Loading indexes the group's inputs instead of searching it per binding;
// the outcome must be exactly that of ClearBindings and AddBinding one by one.
TEST_F(BindingsFileTest, LoadingGivesWhatAddingTheBindingsOneByOneGives)
{
    // Never registered as a control, so both ways of loading also have to cope with a target that
    // does not exist.
    const KFixedName unknown("Unknown");
    const std::vector<std::pair<KNameId, KNameId>> targets = {
        {kGroup, kFire}, {kGroup, kMove}, {kUtility, kShot}, {kGroup, unknown}};
    // The seeds are fixed, so a failure can be repeated from the number in its message.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        // Few distinct inputs, so records keep taking them from each other.
        const float scales[] = {1.0f, -1.0f, 0.0f, -0.5f, 2.0f};
        auto binding = [&]() -> KBinding {
            // Key 200 and the pad axis at scale 1 are among MoveUp's defaults, so a record for
            // another control can also take an input from a default binding. The last branch fills
            // the struct directly with kind 3 or 4 instead of going through Button or Axis.
            switch (pick(3)) {
            case 0: return Key(pick(4) == 0 ? 200 : 50 + pick(6));
            case 1: return KBinding::Axis(KAxisPadLSY + pick(2), scales[pick(5)]);
            default: return KBinding{3 + pick(2), pick(3), pick(3)};
            }
        };
        std::vector<StoredGroup> groups;
        std::vector<std::pair<size_t, std::vector<KBinding>>> records;
        // One to twelve records go to four targets, so a control often occurs several times and
        // its last record must win. Each record gets a group entry of its own, which repeats group
        // names in the file. A record may have no bindings at all, which empties its control.
        for (int r = 0, count = 1 + pick(12); r < count; ++r) {
            const size_t target = size_t(pick(int(targets.size())));
            std::vector<KBinding> bindings(size_t(pick(8)));
            for (KBinding& b : bindings)
                b = binding();
            records.emplace_back(target, bindings);
            groups.push_back({Stored(KNameText(targets[target].first)),
                              {{Stored(KNameText(targets[target].second)), bindings}}});
        }
        const std::vector<uint8_t> file = MakeFile(groups);

        Controls().ResetToDefaults(Defaults);
        for (const auto& [target, bindings] : records) {
            const auto [group, control] = targets[target];
            // Clearing comes before the adding, once per record, as a stored record replaces what
            // its control held, including bindings from an earlier record.
            Controls().ClearBindings(group, control);
            for (const KBinding& b : bindings)
                Controls().AddBinding(group, control, b);
        }
        // These copies are the reference and must be taken before the reset below wipes the
        // manager's bindings.
        const auto fire = Bindings(kGroup, kFire), move = Bindings(kGroup, kMove), shot = Bindings(kUtility, kShot);

        Controls().ResetToDefaults(Defaults);
        ASSERT_TRUE(Controls().ApplyBindingsFile(file.data(), file.size())) << seed;
        EXPECT_EQ(fire, Bindings(kGroup, kFire)) << seed;
        EXPECT_EQ(move, Bindings(kGroup, kMove)) << seed;
        EXPECT_EQ(shot, Bindings(kUtility, kShot)) << seed;
    }
}

// What happens to ControlBindings.bnd when the file at start-up was not a
// bindings file read whole: it is kept byte for byte, and the session's
// bindings are not saved over it. A link is written through only to a file
// that was read as bindings.
class BindingsFileKeepTest : public BindingsFileTest {
protected:
    // The console lines are shared by the whole process, so they are emptied here to keep Said
    // from finding a message of an earlier test.
    void SetUp() override
    {
        BindingsFileTest::SetUp();
        KConsole::SetEcho(false);
        KConsole::ClearLines();
    }
    void TearDown() override
    {
        // Echo is a process-wide setting too and would stay off for the tests that run later.
        KConsole::SetEcho(true);
        BindingsFileTest::TearDown();
    }

    // Looks for the text anywhere in a recent line, so a test can name the telling words without
    // the full message.
    bool Said(const char* text) const
    {
        for (const std::string& line : KConsole::RecentLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

struct KeepCase {
    const char* name;
    // Makes what stands at path (and perhaps a link's target) before the load.
    std::function<void(const std::filesystem::path& path, const std::filesystem::path& other)> prepare;
    bool written;                                      // the save replaces the file (its target for a link)
    // Runs between the load and the save, to change what stands at the path behind the manager's
    // back. Left null, nothing happens in between.
    std::function<void(const std::filesystem::path&)> afterLoad = nullptr;
};

// Setting the length without writing data makes a 1 GB file that takes up almost no disk space. A
// failed assertion only leaves this helper, not the test that called it.
void Sparse(const std::filesystem::path& path, off_t size)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, ftruncate(fd, size));
    close(fd);
}

TEST_F(BindingsFileKeepTest, AFileNotReadWholeAsBindingsIsKeptAndALinkIsWrittenThroughOnlyToOne)
{
    namespace fs = std::filesystem;
    const std::vector<uint8_t> good = CustomFile();
    const std::string goodText(good.begin(), good.end());
    // Takes the same offsets as above: 4 is the group count and 34 is Fire's binding count.
    auto damaged = [&](size_t at, int32_t value) {
        std::vector<uint8_t> bytes = good;
        PutI32(bytes, at, value);
        return std::string(bytes.begin(), bytes.end());
    };
    // create_symlink takes the target first and the link second, the reverse of this lambda's own
    // order.
    auto link = [](const fs::path& path, const fs::path& other) { fs::create_symlink(other, path); };
    // The cap is 1 << 20 = 1048576 bytes, so the sparse file has 1048577. A cut at 30 ends inside
    // the name "Fire", which starts at 29. Extra bytes after the last group also forbid the save,
    // although each control could be read by then.
    const KeepCase cases[] = {
        {"a link to a bindings file", [&](auto& p, auto& o) { KWriteFileText(o, goodText); link(p, o); }, true},
        {"a link to a text file", [&](auto& p, auto& o) { KWriteFileText(o, "root:x:0:0:root:/root:/bin/sh\n"); link(p, o); },
         false},
        {"a link to an empty file", [&](auto& p, auto& o) { KWriteFileText(o, ""); link(p, o); }, false},
        {"a link to a cut bindings file", [&](auto& p, auto& o) { KWriteFileText(o, goodText.substr(0, 30)); link(p, o); },
         false},
        {"a link to nothing", [&](auto& p, auto& o) { link(p, o); }, false},
        {"a link to itself", [&](auto& p, auto&) { link(p, p); }, false},
        {"a link to a folder", [&](auto& p, auto& o) { fs::create_directory(o); link(p, o); }, false},
        {"a file one byte over the cap", [&](auto& p, auto&) { Sparse(p, (1 << 20) + 1); }, false},
        {"a sparse 1 GB file", [&](auto& p, auto&) { Sparse(p, off_t(1) << 30); }, false},
        {"a folder", [&](auto& p, auto&) { fs::create_directory(p); }, false},
        {"a group count of 0x7fffffff", [&](auto& p, auto&) { KWriteFileText(p, damaged(4, 0x7FFFFFFF)); }, false},
        {"a group count of -1", [&](auto& p, auto&) { KWriteFileText(p, damaged(4, -1)); }, false},
        {"a binding count past the end", [&](auto& p, auto&) { KWriteFileText(p, damaged(34, 1000)); }, false},
        {"a file cut short", [&](auto& p, auto&) { KWriteFileText(p, goodText.substr(0, goodText.size() - 1)); },
         false},
        {"bytes after the last group", [&](auto& p, auto&) { KWriteFileText(p, goodText + "x"); }, false},
        {"another magic", [&](auto& p, auto&) { KWriteFileText(p, "BND." + goodText.substr(4)); }, false},
        {"a bindings file", [&](auto& p, auto&) { KWriteFileText(p, goodText); }, true},
        {"a bindings file swapped for a link after the load",
         [&](auto& p, auto& o) {
             KWriteFileText(p, goodText);
             KWriteFileText(o, "someone else's\n");
         },
         false,
         [](const fs::path& p) {
             fs::remove(p);
             fs::create_symlink(p.parent_path() / "other", p);
         }},
    };
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        KTempFolder folder;
        const fs::path path = folder.GetPath() / "ControlBindings.bnd", other = folder.GetPath() / "other";
        c.prepare(path, other);
        const bool isLink = fs::is_symlink(path);
        std::error_code ignored;
        // The file that must survive or be replaced. It is other for a link, even one that leads
        // nowhere, and also for the swapped case, where other exists before path becomes a link to
        // it.
        const fs::path target = fs::exists(other, ignored) || isLink ? other : path;
        const bool targetExisted = fs::exists(target, ignored);
        const bool regular = fs::is_regular_file(target, ignored);
        const uintmax_t size = regular ? fs::file_size(target) : 0;
        // Only files under 1 << 21 = 2097152 bytes are read for comparison. That includes the one
        // just over the cap; the 1 GB file is compared by its size alone.
        const std::string before = regular && size < (1u << 21) ? KReadFileText(target) : std::string();
        KConsole::ClearLines();

        Controls().LoadBindings(path.string(), Defaults);
        if (c.afterLoad)
            c.afterLoad(path);
        // Key 60 is in neither the defaults nor the custom file, so a save that did go through
        // would show in the bytes.
        Controls().AddBinding(kUtility, kShot, Key(60)); // the player rebinds
        EXPECT_EQ(c.written, Controls().SaveBindings(path.string()));

        // The path is a link at the end if it was one at the start or if afterLoad made it one.
        EXPECT_EQ(isLink || c.afterLoad, fs::is_symlink(path)) << "a link stays a link";
        if (c.written) {
            // Read from the target, so in the link case this shows that the bytes went through to
            // the file behind it.
            const std::string saved = KReadFileText(target);
            EXPECT_EQ(Controls().WriteBindingsFile(), std::vector<uint8_t>(saved.begin(), saved.end()));
            continue;
        }
        EXPECT_TRUE(Said("not saved")) << "the player is told";
        // For the link to nothing and the link to itself, other must still be missing after the
        // save.
        EXPECT_EQ(targetExisted, fs::exists(target, ignored)) << "nothing is made at a link's target";
        if (regular) {
            EXPECT_EQ(size, fs::file_size(target));
            if (size < (1u << 21)) {
                EXPECT_EQ(before, KReadFileText(target));
            }
        }
    }
}

TEST_F(BindingsFileKeepTest, AFileTheUserCannotReadIsKept)
{
    // File modes do not stop the superuser, so the load would succeed and the case could not
    // arise.
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser reads every file";
    KTempFolder folder;
    const std::filesystem::path path = folder.GetPath() / "ControlBindings.bnd";
    const std::vector<uint8_t> good = CustomFile();
    KWriteFileText(path, std::string(good.begin(), good.end()));
    // With mode 0 the file exists but cannot be opened. The mode is put back before the comparison
    // because the test has to read the file itself.
    chmod(path.c_str(), 0);
    Controls().LoadBindings(path.string(), Defaults);
    EXPECT_FALSE(Controls().SaveBindings(path.string()));
    chmod(path.c_str(), 0600);
    EXPECT_EQ(std::string(good.begin(), good.end()), KReadFileText(path));
}

} // namespace
