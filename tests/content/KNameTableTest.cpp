/*
 * Pins down how text becomes a name id and how an id becomes text again. An id keeps the bucket,
 * the low 10 bits of the hash, in its own low 10 bits and the position in that bucket's chain
 * above them, and several tests take ids apart on that basis. The table is one shared instance, so
 * the fixture destroys it before and after each test. Positions then depend only on the names a
 * test interns itself, after the null name.
 */
#include "content/KNameTable.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

class NameTableTest : public ::testing::Test {
protected:
    void SetUp() override { KNameTable::Destroy(); }
    void TearDown() override { KNameTable::Destroy(); }
};

struct HashCase {
    const char* Text;
    uint32_t Hash;
};

TEST_F(NameTableTest, HashMatchesTheWorkedExamplesInAnyCase)
{
    const HashCase cases[] = {
        {"NULL", 0x7C9B6140}, {"null", 0x7C9B6140}, {"wvpMat", 0x260B7A24},
        {"WVPMAT", 0x260B7A24}, {"a", 0x0002B606},  {"", 5381},
    };
    for (const HashCase& c : cases)
        EXPECT_EQ(c.Hash, KNameTable::Hash(c.Text)) << c.Text;
    // The low 10 bits choose one of 1024 buckets: 0x7C9B6140 & 1023 is 0x140, which is 320.
    EXPECT_EQ(320u, KNameTable::Hash("NULL") & 1023);
    EXPECT_EQ(548u, KNameTable::Hash("wvpMat") & 1023);
    EXPECT_EQ(518u, KNameTable::Hash("a") & 1023);
}

TEST_F(NameTableTest, HighBytesHashAsSignedAndAreNotFolded)
{
    // 0xC4 is -60 as a signed byte: 5381 * 33 - 60.
    EXPECT_EQ(5381u * 33u - 60u, KNameTable::Hash("\xC4"));
    EXPECT_NE(KName("\xC4"), KName("\xE4")); // only ASCII letters fold
}

TEST_F(NameTableTest, TheNullNameIsInternedFirstAndReadsNull)
{
    KNameId null = KNullName();
    EXPECT_EQ(320u, null.Value); // bucket 320, position 0
    EXPECT_EQ(null, KName("nUlL"));
    EXPECT_STREQ("NULL", KNameText(null));
    // A null pointer is accepted and means the same entry as the text "NULL".
    EXPECT_EQ(null, KNameTable::Instance().Intern(static_cast<const char*>(nullptr)));
}

TEST_F(NameTableTest, SameTextInAnyCaseGivesTheSameIdAndKeepsTheFirstSpelling)
{
    KNameId first = KName("MoveUp");
    EXPECT_EQ(first, KName("MoveUp"));
    EXPECT_EQ(first, KName("moveup"));
    EXPECT_EQ(first, KName("MOVEUP"));
    EXPECT_STREQ("MoveUp", KNameText(first));
    EXPECT_NE(first, KName("MoveDown"));
}

TEST_F(NameTableTest, NamesSharingABucketDifferOnlyInPosition)
{
    // Find a second name in the bucket of "a" by search; the chain grows in order.
    KNameId a = KName("a");
    std::string other;
    for (int i = 0; i < 100000 && other.empty(); ++i) {
        std::string candidate = "n" + std::to_string(i);
        if ((KNameTable::Hash(candidate) & 1023) == (a.Value & 1023))
            other = candidate;
    }
    ASSERT_FALSE(other.empty());
    KNameId b = KName(other);
    EXPECT_EQ(a.Value & 1023, b.Value & 1023);
    // "a" is the first name in bucket 518, so its position is 0 and its id is just 518. The second
    // name there gets 518 + 1024. The null name sits in bucket 320 and takes no position here.
    EXPECT_EQ(0u, a.Value >> 10);
    EXPECT_EQ(1u, b.Value >> 10);
    EXPECT_STREQ(other.c_str(), KNameText(b));
}

TEST_F(NameTableTest, TextOfAPositionPastItsChainIsNoneAndTheTableStaysUsable)
{
    KNameId a = KName("a");
    // Position 57 in a chain that holds one name. TextOf answers with a null pointer, while
    // KNameText turns that into an empty string.
    KNameId beyond{(a.Value & 1023) | (57u << 10)};
    EXPECT_EQ(nullptr, KNameTable::Instance().TextOf(beyond));
    EXPECT_STREQ("", KNameText(beyond));

    std::vector<std::thread> threads;
    // Four threads intern the same 500 names, so they compete both to add an entry and to find one
    // added by another thread.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i)
                KName(("thread_name_" + std::to_string(i)).c_str());
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_STREQ("thread_name_499", KNameText(KName("THREAD_NAME_499")));
}

TEST_F(NameTableTest, LongNamesAreCutTo255AndAlwaysMeetTheirOwnEntry)
{
    std::string longName(300, 'x');
    // The differing character is at index 299, past the cut, so it must change neither the hash
    // nor the id.
    longName[299] = 'y';
    KNameId id = KName(longName);
    EXPECT_EQ(id, KName(longName));
    EXPECT_EQ(255u, std::string(KNameText(id)).size());
    // Only the first 255 characters take part.
    EXPECT_EQ(id, KName(longName.substr(0, 255)));
    EXPECT_EQ(KNameTable::Hash(longName), KNameTable::Hash(longName.substr(0, 255)));
}

TEST_F(NameTableTest, FixedNamesFollowTheTableAcrossItsRecreation)
{
    // The object is built once and outlives the table destroyed below, so an id kept from the old
    // table could point at another name or at nothing.
    static const KFixedName fixed("Video");
    KName("something interned first");
    KNameId before = fixed;
    EXPECT_STREQ("Video", KNameText(before));
    KNameTable::Destroy();
    KName("zz"); // a different history in the new table
    EXPECT_STREQ("Video", KNameText(fixed.Id()));
    EXPECT_EQ(KName("video"), fixed.Id());
}

} // namespace
