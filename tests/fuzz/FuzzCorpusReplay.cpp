// Replays every fuzz target's checked-in corpus, so each build runs the seeds
// (and, in the sanitizer build, checks them under ASan and UBSan).
#include "fuzz/KFuzzTarget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// The map is a function-local static, built on the first call, so a target that registers during
// static initialisation finds it ready in whatever order the initialisers run.
std::map<std::string, KFuzzFunction>& Targets()
{
    static std::map<std::string, KFuzzFunction> targets;
    return targets;
}

std::vector<char> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

// Registering a name again replaces the earlier function.
void KRegisterFuzzTarget(const char* name, KFuzzFunction function) { Targets()[name] = function; }

TEST(FuzzCorpus, EveryTargetHasSeedsAndSurvivesThem)
{
    ASSERT_FALSE(Targets().empty());
    for (const auto& [name, function] : Targets()) {
        std::filesystem::path corpus = std::filesystem::path(KILN_CORPUS_DIR) / name;
        // The target's name is also its folder's name. A missing folder ends the whole test here,
        // while a failing seed below only marks it failed and the rest still run.
        ASSERT_TRUE(std::filesystem::is_directory(corpus)) << "no corpus for fuzz target " << name;
        int seeds = 0;
        for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
            std::vector<char> bytes = ReadBytes(entry.path());
            EXPECT_EQ(0, function(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
                << name << ": " << entry.path();
            ++seeds;
        }
        // Without this count an empty folder would pass, having run nothing.
        EXPECT_GT(seeds, 0) << name;
    }
}
