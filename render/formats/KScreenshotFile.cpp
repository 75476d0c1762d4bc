/*
 * Saves a block of bytes under the first unused number in a folder. The writer tries names upward
 * from 0 and lets the creation itself report whether a name is taken, so there is no gap between a
 * test and the write.
 */
#include "render/formats/KScreenshotFile.h"

#include "base/KText.h"
#include "platform/KPlatformFiles.h"

namespace {
// Far more screenshots than anyone takes; it only bounds a loop over a broken folder.
constexpr unsigned kMaxNumber = 1000000;
} // namespace

std::string KNumberedFileName(const std::string& folder, const std::string& prefix, unsigned number)
{
    // No separator is added, so the folder must end with its own. Four digits is a minimum width:
    // 12 gives 0012 and 12345 stays 12345.
    return KFormatString("%s%s%04u.bmp", folder.c_str(), prefix.c_str(), number);
}

std::string KWriteNumberedFile(const std::string& folder, const std::string& prefix, const void* data, size_t size)
{
    for (unsigned number = 0; number < kMaxNumber; ++number) {
        std::string path = KNumberedFileName(folder, prefix, number);
        switch (KPlatform::WriteNewFile(path, data, size)) {
        case KPlatform::KCreateResult::Created: return path;
        // This continues the for loop, moving on to the next number.
        case KPlatform::KCreateResult::Exists: continue;
        case KPlatform::KCreateResult::Failed: return std::string();
        }
    }
    return std::string();
}
