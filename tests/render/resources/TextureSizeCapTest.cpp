// Hostile textures are judged by their header before the file is read: a
// sparse file of hundreds of megabytes costs a header's read, not its size.
#include "tests/render/ResourceDrawSupport.h"

#include "render/formats/KDdsReader.h"
#include "render/resources/KTexture.h"
#include "tests/render/ResourceFileWriters.h"

#include <sys/resource.h>

#include <filesystem>

namespace {

using TextureSizeCapTest = ResourceDrawTest;

long PeakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(TextureSizeCapTest, AHostileTextureIsRefusedFromItsHeaderUnread)
{
    struct Case {
        const char* Name;
        uint32_t Side;
        uint64_t FileBytes;
        const char* Reason;
    } cases[] = {
        // 32768 x 32768 DXT1 is 512 MB of blocks: the size alone refuses it.
        {"vast.dds", 32768, 128 + (uint64_t(32768) * 32768 / 2), "outside 1 to 16384"},
        // A valid 16 x 16 header with a 400 MB tail.
        {"tail.dds", 16, uint64_t(400) << 20, "beyond the 256 bytes its header describes"},
    };
    for (const Case& c : cases) {
        KTestDds dds;
        dds.Width = dds.Height = c.Side;
        WriteContent(c.Name, dds.Bytes());
        std::filesystem::resize_file(Content.GetPath() / c.Name, c.FileBytes);
        KConsole::ClearLines();
        const long before = PeakResidentKb();
        std::unique_ptr<KTexture> texture = KTexture::Load(KName(c.Name), c.Name);
        EXPECT_LT(PeakResidentKb() - before, 64 * 1024) << c.Name << " was read";
        EXPECT_TRUE(ConsoleMentions(c.Reason)) << c.Name;
    }
}

TEST(DdsHeaderCheckTest, TheHeaderDecidesBeforeTheFileIsRead)
{
    KTestDds good;
    good.Width = good.Height = 16; // 128 bytes of DXT1 blocks
    const std::vector<uint8_t> head = good.Bytes();
    struct Case {
        uint64_t FileBytes;
        bool Ok;
    } cases[] = {
        {128 + 128, true},
        {128 + 128 + KDdsMaxTrailingBytes, true},
        {128 + 129 + KDdsMaxTrailingBytes, false},
        {100, false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(c.Ok, KCheckDdsHeader(head.data(), head.size(), c.FileBytes, error)) << c.FileBytes << ": " << error;
    }
    KTestDds cube = good;
    cube.Caps2 = 0x200;
    cube.Flags |= 0x20000;
    cube.MipMapCount = 5; // 16, 8, 4, 2, 1: 128 + 32 + 8 + 8 + 8 bytes per face
    const std::vector<uint8_t> cubeHead = cube.Bytes();
    std::string error;
    EXPECT_TRUE(KCheckDdsHeader(cubeHead.data(), cubeHead.size(), 128 + 6 * 184, error)) << error;
    EXPECT_FALSE(KCheckDdsHeader(cubeHead.data(), cubeHead.size(), 128 + 6 * 184 + KDdsMaxTrailingBytes + 1, error));
}

} // namespace
