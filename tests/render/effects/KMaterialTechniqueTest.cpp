// A material whose effect lacks the technique it asks for (a mod's effect
// with the technique renamed) draws nothing, and says so.
#include "console/KConsole.h"
#include "render/effects/KMaterial.h"
#include "tests/render/EffectTestSupport.h"

namespace {

bool ConsoleSaid(const std::string& words)
{
    for (const std::string& line : KConsole::RecentLines())
        if (line.find(words) != std::string::npos)
            return true;
    return false;
}

TEST_F(EffectTest, AMissingTechniqueIsReportedWithTheEffectAndTheTechnique)
{
    KConsole::ClearLines();
    {
        KMaterial found("Test Shader", "test.fxo", "Red");
        EXPECT_NE(nullptr, found.GetTechniqueForPass(KNullName()));
    }
    EXPECT_FALSE(ConsoleSaid("has no technique"));
    KMaterial missing("Test Shader", "test.fxo", "TitleTech");
    EXPECT_EQ(nullptr, missing.GetTechniqueForPass(KNullName()));
    EXPECT_TRUE(ConsoleSaid("Effect \"test.fxo\" has no technique \"TitleTech\""));
}

} // namespace
