// Effects: loading, classifying parameters, sharing by name, broken files.
#include "tests/render/EffectTestSupport.h"

namespace {

// Lists names in the order stored, so comparing with a vector checks the order as well as the
// contents.
std::vector<std::string> Names(const std::vector<std::unique_ptr<KShaderParam>>& list)
{
    std::vector<std::string> names;
    for (const auto& param : list)
        names.push_back(KNameText(param->GetName()));
    return names;
}

// The order within a scope matters too, since other tests pick parameters by index: tint is
// material parameter 0, intensity 1 and tex renderable parameter 1.
TEST_F(EffectTest, ParametersAreSortedIntoTheirScopesByTheirOwnAnnotations)
{
    KShader* shader = KShaderRegistry::Instance().Acquire("Test Shader", "test.fxo");
    ASSERT_NE(nullptr, shader);
    ASSERT_TRUE(shader->HasEffect());
    EXPECT_EQ((std::vector<std::string>{"tint", "intensity"}), Names(shader->GetMaterialParams()));
    EXPECT_EQ((std::vector<std::string>{"renderableColor", "tex"}), Names(shader->GetRenderableParams()));
    // "untouched" has AutoGen false; the struct member is classified by its own Scope.
    EXPECT_EQ((std::vector<std::string>{"instanceColor", "lightColor"}), Names(shader->GetInstanceParams()));
    // A struct member goes by its short name, while its uniform keeps the struct's name in front.
    EXPECT_EQ("Light.lightColor", shader->GetInstanceParams()[1]->GetUniform());
    // The technique is found although the case differs from "Red".
    EXPECT_NE(nullptr, shader->FindTechnique(KName("red")));
    EXPECT_EQ(nullptr, shader->FindTechnique(KName("Blue")));
    EXPECT_TRUE(Boxes.empty());
}

// The count is per name. It goes from 2 to 1 with the first material gone, and the shader must
// still be found; the last release removes it.
TEST_F(EffectTest, MaterialsAcquiringOneShaderNameShareItUntilTheLastRelease)
{
    auto first = std::make_unique<TestMaterial>("Red");
    auto second = std::make_unique<TestMaterial>("Green");
    EXPECT_EQ(first->GetShader(), second->GetShader());
    EXPECT_EQ(2, KShaderRegistry::Instance().GetReferenceCount(KName("Test Shader")));
    first.reset();
    EXPECT_NE(nullptr, KShaderRegistry::Instance().Find(KName("Test Shader")));
    second.reset();
    EXPECT_EQ(nullptr, KShaderRegistry::Instance().Find(KName("Test Shader")));
}

// An override that names a technique the shader lacks is passed over in favour of the default. If
// the default is missing too, the answer is null, so callers must be ready for that.
TEST_F(EffectTest, TechniquesArePickedPerPassWithTheDefaultOtherwise)
{
    TestMaterial material("Red");
    material.SetPassTechnique("Second Pass", "Green");
    material.SetPassTechnique("Third Pass", "Missing");
    KShader* shader = material.GetShader();
    EXPECT_EQ(shader->FindTechnique(KName("Green")), material.GetTechniqueForPass(KName("Second Pass")));
    EXPECT_EQ(shader->FindTechnique(KName("Red")), material.GetTechniqueForPass(KName("Third Pass")));
    TestMaterial noDefault("Missing");
    EXPECT_EQ(nullptr, noDefault.GetTechniqueForPass(KName("Any")));
}

// Keeping the failed shader registered is what stops the message from coming up again: the second
// Acquire returns the same object and the box count stays at 1.
TEST_F(EffectTest, ABrokenEffectShowsTheCompilerTextAndStaysRegisteredWithoutAnEffect)
{
    KShader* shader = KShaderRegistry::Instance().Acquire("Broken Shader", "broken.fxo");
    ASSERT_NE(nullptr, shader);
    EXPECT_FALSE(shader->HasEffect());
    EXPECT_TRUE(shader->GetMaterialParams().empty());
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_EQ(0u, Boxes[0].find("Shader Compilation Error: T/P:"));
    EXPECT_EQ(shader, KShaderRegistry::Instance().Acquire("Broken Shader", "broken.fxo"));
    EXPECT_EQ(1u, Boxes.size()); // loaded once
}

TEST_F(EffectTest, AMissingEffectFileSaysErrorLoadingEffectFile)
{
    KShader* shader = KShaderRegistry::Instance().Acquire("Nothing", "nothing.fxo");
    ASSERT_NE(nullptr, shader);
    EXPECT_FALSE(shader->HasEffect());
    ASSERT_FALSE(Boxes.empty());
    EXPECT_EQ("Shader Compilation Error: Error loading effect file", Boxes.back());
    // A null file name gives no shader at all, unlike a missing file, which gives one without an
    // effect.
    EXPECT_EQ(nullptr, KShaderRegistry::Instance().Acquire("Null", nullptr));
}

TEST_F(EffectTest, ResettingAllParametersUnbindsEveryTexture)
{
    TestMaterial material("Textured");
    KShader* shader = material.GetShader();
    // Index 1 is tex; index 0 is the renderable's colour.
    KShaderParam* texture = shader->GetRenderableParams()[1].get();
    texture->SetTexture(KName("Some Texture"));
    shader->GetMaterialParams()[0]->SetVector(1, 2, 3, 4);
    // Reaches plain values as well as textures: the vector's y goes from 2 back to 0, and no
    // effect is current afterwards.
    KShaderRegistry::Instance().ResetAllParameters();
    EXPECT_EQ(KNullName(), texture->GetTexture());
    EXPECT_FLOAT_EQ(0.0f, shader->GetMaterialParams()[0]->GetVector().y);
    EXPECT_EQ(nullptr, KRenderer::Instance().GetCurrentEffect());
}

// A setter of the wrong type is ignored and a getter of the wrong type gives a neutral value: 0
// for numbers, identity for a matrix.
TEST_F(EffectTest, ParameterKindsAnswerOnlyTheirOwnType)
{
    KShader* shader = KShaderRegistry::Instance().Acquire("Test Shader", "test.fxo");
    KShaderParam& vector = *shader->GetMaterialParams()[0];
    KShaderParam& scalar = *shader->GetMaterialParams()[1];
    // Each parameter gets a call of the wrong type before the right one, so a mix-up would show in
    // the values read below.
    vector.SetFloat(5.0f);
    vector.SetVector(1, 2, 3, 4);
    scalar.SetVector(9, 9, 9, 9);
    scalar.SetFloat(0.5f);
    EXPECT_FLOAT_EQ(0.0f, vector.GetFloat());
    EXPECT_FLOAT_EQ(4.0f, vector.GetVector().w);
    EXPECT_FLOAT_EQ(0.0f, scalar.GetVector().x);
    EXPECT_FLOAT_EQ(0.5f, scalar.GetFloat());
    EXPECT_FLOAT_EQ(1.0f, scalar.GetMatrix().m[3][3]); // the base answers identity
    // The clone has its own value: it keeps 0.5 when the source is reset to 0.
    std::unique_ptr<KShaderParam> copy = scalar.Clone();
    scalar.Reset();
    EXPECT_FLOAT_EQ(0.5f, copy->GetFloat());
    EXPECT_FLOAT_EQ(0.0f, scalar.GetFloat());
}

} // namespace
