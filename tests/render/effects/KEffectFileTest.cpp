/*
 * Feeds effect text to KParseEffect and checks the KEffectDesc or the error that comes back. The
 * text is a fixture file or is put together in the test, usually with kPass at the end, since a
 * text without a complete technique is refused. Broken texts must return false, give the expected
 * words in the error and leave the effect without params and techniques.
 */
#include "render/effects/KEffectFile.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Passes data and size, not a C string, so a zero byte inside the text reaches the parser instead
// of ending the text here.
bool Parse(const std::string& text, KEffectDesc& effect, std::string& error)
{
    return KParseEffect(text.data(), text.size(), effect, error);
}

const std::string kPass = "technique T {\n pass P {\n  vertex \"\"\"\n  void main() {}\n  \"\"\"\n"
                          "  fragment \"\"\"\n  void main() {}\n  \"\"\"\n }\n}\n";

TEST(EffectFile, TheDocumentedExampleParsesWhole)
{
    std::string text = KReadFileText(std::string(KILN_FIXTURES_DIR) + "/hud_example.fxo");
    KEffectDesc effect;
    std::string error;
    ASSERT_TRUE(Parse(text, effect, error)) << error;
    // Asserted, because the lines below index up to Params[6]; a shorter list must end the test
    // here.
    ASSERT_EQ(7u, effect.Params.size());
    EXPECT_EQ(KEffectParamType::Texture, effect.Params[4].Type);
    ASSERT_EQ(1u, effect.Params[4].Annotations.size());
    EXPECT_EQ("Scope", effect.Params[4].Annotations[0].Name);
    EXPECT_EQ("Renderable", effect.Params[4].Annotations[0].Text);
    EXPECT_EQ(KEffectParamType::Vector, effect.Params[5].Type);
    EXPECT_EQ(4, effect.Params[5].Components);
    EXPECT_EQ(KEffectParamType::Bool, effect.Params[6].Type);
    ASSERT_EQ(1u, effect.Samplers.size());
    EXPECT_EQ("fontPage", effect.Samplers[0].Texture);
    EXPECT_EQ(KEffectFilter::Linear, effect.Samplers[0].Filter);
    EXPECT_EQ(KEffectWrap::Clamp, effect.Samplers[0].WrapV);
    ASSERT_EQ(1u, effect.Techniques.size());
    const KEffectPassDesc& pass = effect.Techniques[0].Passes[0];
    EXPECT_EQ(6u, pass.States.size());
    EXPECT_EQ("srcblend", pass.States[1].Name);
    EXPECT_EQ("srcalpha", pass.States[1].Value);
    EXPECT_NE(std::string::npos, pass.VertexCode.find("#version 330 core"));
    EXPECT_NE(std::string::npos, pass.FragmentCode.find("texture(fontSampler, texCoord)"));
    EXPECT_EQ(std::string::npos, pass.FragmentCode.find("\"\"\""));
}

TEST(EffectFile, StructMembersKeepTheirOwnAnnotationsAndTypedAnnotationsRead)
{
    // The struct says "Instance" and its first member "instance", so the check on the member's
    // text tells whose annotation was read.
    std::string text = "struct Light <Scope = \"Instance\"> {\n"
                       "  float4 color <string Scope = \"instance\">\n"
                       "  float intensity <AutoGen = false; Weight = 2.5>\n"
                       "  struct Inner {\n    int count\n  }\n"
                       "}\n" + kPass;
    KEffectDesc effect;
    std::string error;
    ASSERT_TRUE(Parse(text, effect, error)) << error;
    ASSERT_EQ(1u, effect.Params.size());
    const KEffectParamDesc& light = effect.Params[0];
    EXPECT_EQ(KEffectParamType::Struct, light.Type);
    ASSERT_EQ(3u, light.Members.size());
    EXPECT_EQ("instance", light.Members[0].Annotations[0].Text);
    // Without a type word the value decides the kind: false reads as Bool, 2.5 as a number.
    EXPECT_EQ(KEffectAnnotation::Kind::Bool, light.Members[1].Annotations[0].Type);
    EXPECT_FALSE(light.Members[1].Annotations[0].Bool);
    EXPECT_FLOAT_EQ(2.5f, light.Members[1].Annotations[1].Number);
    EXPECT_EQ(KEffectParamType::Int, light.Members[2].Members[0].Type);
}

struct BrokenCase {
    const char* Name;
    std::string Text;
    const char* Reason;
};

TEST(EffectFile, BrokenFilesGiveAnErrorNamingTheLineAndNoEffect)
{
    std::string deep;
    // These structs are never closed either, so the expected error also shows that depth is
    // checked as structs open, before the end of the text is noticed.
    for (int i = 0; i < 10; ++i)
        deep += "struct S" + std::to_string(i) + " {\n";
    const BrokenCase cases[] = {
        {"unknown type", "param double x\n" + kPass, "line 1: unknown parameter type"},
        {"missing name", "param float\n" + kPass, "line 1: a parameter needs"},
        {"bad name", "param float 9x\n" + kPass, "line 1: bad parameter name"},
        {"unclosed annotation", "param float x <Scope = \"Instance\"\n" + kPass, "line 1: annotations are not closed"},
        {"bad annotation value", "param float x <AutoGen = maybe>\n" + kPass, "line 1: bad annotation value"},
        {"unterminated string", "param float x <Scope = \"Inst>\n" + kPass, "line 1: unterminated string"},
        {"unclosed struct", "struct S {\n float a\n", "is not closed"},
        {"deep structs", deep, "structs nest too deep"},
        {"sampler without texture", "sampler s filter=linear\n" + kPass, "names no texture"},
        {"bad wrap", "sampler s texture=t wrap=sideways\n" + kPass, "bad wrap"},
        {"no technique", "param float x\n", "no technique"},
        {"technique without pass", "technique T {\n}\n", "has no pass"},
        {"pass without fragment", "technique T {\n pass P {\n  vertex \"\"\"\n x\n \"\"\"\n }\n}\n", "needs vertex and fragment"},
        {"unknown state", "technique T {\n pass P {\n  blend sometimes\n }\n}\n", "line 3: unknown render state"},
        {"unclosed code", "technique T {\n pass P {\n  vertex \"\"\"\n void main() {}\n", "code block from line 3"},
        {"unknown declaration", "shader x\n" + kPass, "line 1: unknown declaration"},
    };
    for (const BrokenCase& c : cases) {
        KEffectDesc effect;
        std::string error;
        EXPECT_FALSE(Parse(c.Text, effect, error)) << c.Name;
        EXPECT_NE(std::string::npos, error.find(c.Reason)) << c.Name << ": " << error;
        // A failure must not leave what was read so far: in the "no technique" case a valid param
        // comes first, yet Params ends up empty.
        EXPECT_TRUE(effect.Techniques.empty() && effect.Params.empty()) << c.Name;
    }
}

TEST(EffectFile, TheStreamManagersTerminatingZeroEndsTheText)
{
    // The zero is added as a one-character string because a zero in a literal would cut the
    // literal short. The garbage would be an unknown declaration if read, so success shows that
    // parsing stopped at the zero.
    std::string text = kPass + std::string(1, '\0') + "garbage that is not an effect";
    KEffectDesc effect;
    std::string error;
    EXPECT_TRUE(Parse(text, effect, error)) << error;
}

} // namespace
