// The font's queue: copies, reuse of the last copy, the buffer's limit, shadows
// and colours. No device is needed: the queue is plain memory.
#include "content/KStreamMgr.h"
#include "render/text/KFont.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

// Gives each test a font whose metrics are known by hand, read from a temporary folder. The tests
// then check the queue through GetQueuedCount and GetQueuedItem without drawing.
class FontQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops an instance left by an earlier test, so that the one created below starts without
        // that test's folders.
        KStreamMgr::Destroy();
        // A metrics file with a 10-pixel line and nothing else.
        std::string metrics(60, '\0');
        // Offset 4 holds the line height as a four-byte little-endian integer, so setting the low
        // byte gives 10. The record count at offset 0 stays zero.
        metrics[4] = 10;
        KWriteFileText(Content.GetPath() / "test.uv", metrics);
        KStreamMgr::Instance().AddFolder((Content.Str() + "/").c_str());
        Font = std::make_unique<KFont>("Page", nullptr, "test.uv", "Mod", nullptr);
    }
    void TearDown() override
    {
        Font.reset();
        KStreamMgr::Destroy();
    }

    KTempFolder Content;
    std::unique_ptr<KFont> Font;
};

TEST_F(FontQueueTest, FourThousandNinetyFiveBytesFitAndFurtherTextIsDropped)
{
    // 4095 characters and a terminator fill 4096 bytes exactly.
    std::string big(4095, 'A');
    Font->QueueText(big.c_str(), int32_t(big.size()), 0, 0, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(1u, Font->GetQueuedCount());
    // This text lies at another address, so it needs a copy of its own, and not one byte is left
    // for it.
    const char* other = "x";
    Font->QueueText(other, 1, 0, 0, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(1u, Font->GetQueuedCount());
    // The same memory queued again reuses its copy.
    Font->QueueText(big.c_str(), int32_t(big.size()), 5, 5, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(2u, Font->GetQueuedCount());
    // Ends the frame: the queue empties and the buffer has room again, so the short text refused
    // above is now accepted.
    Font->PostUpdate(0.0f, 1);
    EXPECT_EQ(0u, Font->GetQueuedCount());
    Font->QueueText(other, 1, 0, 0, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(1u, Font->GetQueuedCount());
}

TEST_F(FontQueueTest, AHugeLengthIsDroppedWithoutOverflowingTheRoomCheck)
{
    // Takes four bytes with its terminator, 4096 - 4 = 4092. A length of 4092 then needs 4093 and
    // is one too many, while INT32_MAX + 1 would wrap to a negative number in 32 bits and seem to
    // fit. The refusal must also come before the text is read, because "x" has far fewer bytes
    // than claimed.
    Font->QueueText("abc", 3, 0, 0, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF);
    for (int32_t length : {INT32_MAX, INT32_MAX - 3, 4092}) { // 4092 left, the terminator included
        Font->QueueText("x", length, 0, 0, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF);
        EXPECT_EQ(1u, Font->GetQueuedCount()) << length;
    }
}

TEST_F(FontQueueTest, TheSameMemoryWithNewTextIsCopiedAgain)
{
    char buffer[16] = "Score 100";
    Font->QueueText(buffer, 9, 0, 0, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF);
    Font->QueueText(buffer, 9, 1, 1, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF); // a shadow: one copy serves both
    // Comparing the pointers, not the characters, shows that the second item shares the first
    // one's copy.
    EXPECT_EQ(Font->GetQueuedItem(0).Text, Font->GetQueuedItem(1).Text);
    strcpy(buffer, "Score 20000");
    Font->QueueText(buffer, 11, 0, 0, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF);
    Font->QueueText(buffer, 5, 0, 0, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF);
    ASSERT_EQ(4u, Font->GetQueuedCount());
    // The caller's buffer has been overwritten by now, so the old text can come only from the
    // queue's copy.
    EXPECT_EQ("Score 100", std::string(Font->GetQueuedItem(1).Text, size_t(Font->GetQueuedItem(1).Length)));
    EXPECT_EQ("Score 20000", std::string(Font->GetQueuedItem(2).Text, size_t(Font->GetQueuedItem(2).Length)));
    EXPECT_EQ("Score", std::string(Font->GetQueuedItem(3).Text, size_t(Font->GetQueuedItem(3).Length)));
}

TEST_F(FontQueueTest, EmptyAndNullTextQueueNothing)
{
    // Null with a positive length and valid text with zero length are separate conditions, and
    // either one alone must stop the item.
    Font->QueueText(nullptr, 5, 0, 0, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF);
    Font->QueueText("abc", 0, 0, 0, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(0u, Font->GetQueuedCount());
}

TEST_F(FontQueueTest, MeasuringAnEmptyTextGivesOneLine)
{
    KTextSize size = Font->MeasureText("", 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(0.0f, size.Width);
    EXPECT_FLOAT_EQ(10.0f, size.Height);
    // Height counts lines, not characters: a line feed opens a second line even when nothing
    // follows it, so 2 * 10 = 20.
    EXPECT_FLOAT_EQ(20.0f, Font->MeasureText("\n", 1.0f, 1.0f).Height);
    EXPECT_EQ(10, Font->GetLineHeight());
}

} // namespace
