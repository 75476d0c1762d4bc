// ControlBindings.bnd: saved, damaged and loaded again.
#include "tests/input/KInputTestSupport.h"
#include "tests/support/KTestSupport.h"

#include <cstring>

namespace {

const KFixedName kGroup("Gameplay"), kFire("Fire"), kMove("MoveUp"), kUtility("Utility"), kShot("Screenshot");

KBinding Key(int code) { return KBinding::Button(KDeviceKeyboard, code); }

class BindingsFileTest : public KNullInputFixture {
protected:
    void SetUp() override
    {
        KNullInputFixture::SetUp();
        Controls().AddGroup(kGroup, true, false);
        Controls().AddControl(kGroup, kFire);
        Controls().AddControl(kGroup, kMove);
        Controls().AddGroup(kUtility, true, true);
        Controls().AddControl(kUtility, kShot);
    }

    static void Defaults()
    {
        KControlMgr& c = KControlMgr::Instance();
        c.AddBinding(kGroup, kFire, Key(57));
        c.AddBinding(kGroup, kMove, Key(200));
        c.AddBinding(kGroup, kMove, KBinding::Axis(KAxisPadLSY, 1.0f));
        c.AddBinding(kUtility, kShot, Key(88));
    }

    std::vector<KBinding> Bindings(KNameId group, KNameId control)
    {
        return Controls().FindControl(group, control)->bindings;
    }

    // Bindings different from the defaults in every control, as bytes.
    std::vector<uint8_t> CustomFile()
    {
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
        const bool whole = Controls().ApplyBindingsFile(file.data(), cut);
        EXPECT_EQ(cut == file.size(), whole) << cut;
        auto fire = Bindings(kGroup, kFire), move = Bindings(kGroup, kMove), shot = Bindings(kUtility, kShot);
        const bool fireRead = fire.size() == 2, moveRead = move.size() == 1, shotRead = shot == std::vector<KBinding>{Key(59)};
        // Each control is either all from the file or all defaults, in file order.
        EXPECT_TRUE(fireRead || fire == std::vector<KBinding>{Key(57)}) << cut;
        EXPECT_TRUE(moveRead || move.size() == 2) << cut;
        EXPECT_TRUE(shotRead || shot == std::vector<KBinding>{Key(88)}) << cut;
        EXPECT_TRUE(!moveRead || fireRead) << cut;
        EXPECT_TRUE(!shotRead || moveRead) << cut;
        EXPECT_EQ(cut == file.size(), shotRead) << cut;
    }
}

void PutI32(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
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
    const Case cases[] = {{groupCount, -1},          {groupCount, 0x7FFFFFFF},      {groupNameLength, -3},
                          {groupNameLength, 1 << 30}, {controlCount, 100000},        {controlCount, INT32_MIN},
                          {fireNameLength, 5000},     {fireBindingCount, 0x10000000}, {fireBindingCount, -2}};
    for (const Case& c : cases) {
        std::vector<uint8_t> damaged = file;
        PutI32(damaged, c.at, c.value);
        Controls().ResetToDefaults(Defaults);
        std::string error;
        EXPECT_FALSE(Controls().ApplyBindingsFile(damaged.data(), damaged.size(), &error)) << c.at << " " << c.value;
        EXPECT_FALSE(error.empty());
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
    std::vector<uint8_t> file = CustomFile();
    Controls().AddBinding(stale, gone, Key(5));
    Controls().AddBinding(kGroup, gone, Key(6));
    file = Controls().WriteBindingsFile();
    // A later build without those names reads the same file.
    KControlMgr::Destroy();
    SetUp();
    Controls().ResetToDefaults(Defaults);
    EXPECT_TRUE(Controls().ApplyBindingsFile(file.data(), file.size()));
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
    memset(Devices->Keys, 0x80, sizeof(Devices->Keys));
    Input().Poll(0.1f);
    Controls().Update(0.1f, 1.0f, 2);
    EXPECT_EQ(0.0f, Controls().GetValue(kGroup, kFire));
}

} // namespace
