// Partial writes of a stream set's streams: the part in use of a dynamic
// stream, refused for streams and counts that do not fit.
#include "render/resources/KStreamSet.h"
#include "tests/render/RendererTestFixture.h"

#include <vector>

namespace {

class StreamSetWriteTest : public RendererTest {};

TEST_F(StreamSetWriteTest, WritesThePartInUseAndRefusesWhatDoesNotFit)
{
    const KStreamDesc streams[] = {{nullptr, 12, 0, true}, {nullptr, 4, 4, true}};
    auto set = KStreamSet::Create(streams, 2, 16);
    ASSERT_NE(nullptr, set);
    std::vector<float> positions(16 * 3, 1.0f);
    EXPECT_TRUE(set->Write(0, positions.data(), 4));
    EXPECT_TRUE(set->Write(0, positions.data(), 16));
    struct Case {
        int32_t Stream;
        int32_t Count;
    };
    for (const Case& c : {Case{0, 0}, Case{0, 17}, Case{0, -1}, Case{2, 4}, Case{-1, 4}}) {
        SCOPED_TRACE(testing::Message() << c.Stream << ", " << c.Count);
        EXPECT_FALSE(set->Write(c.Stream, positions.data(), c.Count));
    }
    EXPECT_FALSE(set->Write(1, nullptr, 4));
    // A locked stream is written by its unlock, not around it.
    ASSERT_NE(nullptr, set->Lock(1));
    EXPECT_FALSE(set->Write(1, positions.data(), 4));
    set->Unlock(1);
    EXPECT_TRUE(set->Write(1, positions.data(), 4));
}

} // namespace
