#pragma once
// Drawing scene objects and particles through a pass in the tests: an effect
// with a solid technique placed by "wvpMat" and a particle technique that
// spreads each quad's corners around its particle by "ParticleSize" in clip
// space, a material for both, a camera the drawables use instead of the
// application's, and a fixture with one pass into one target.
#include "tests/render/EffectTestSupport.h"

#include "base/KTickRegistry.h"
#include "entity/KCamera.h"
#include "render/scene/KParticleSystem.h"
#include "render/scene/KSceneObject.h"

inline const char* kSceneEffect = R"(
param float4x4 wvpMat <Scope = "Renderable">
param float4 color
param float ParticleSize

technique Solid {
    pass P0 {
        zenable off
        cull none
        blend off
        vertex """
        #version 330 core
        layout(location = 0) in vec3 position;
        uniform mat4 wvpMat;
        void main() { gl_Position = wvpMat * vec4(position, 1.0); }
        """
        fragment """
        #version 330 core
        uniform vec4 color;
        out vec4 result;
        void main() { result = color; }
        """
    }
}

technique Particles {
    pass P0 {
        zenable off
        cull none
        blend off
        vertex """
        #version 330 core
        layout(location = 0) in vec3 position;
        layout(location = 4) in vec4 colour;
        layout(location = 6) in vec2 offset;
        uniform mat4 wvpMat;
        uniform float ParticleSize;
        out vec4 tint;
        void main()
        {
            vec4 centre = wvpMat * vec4(position, 1.0);
            gl_Position = centre + vec4(offset * ParticleSize * centre.w, 0.0, 0.0);
            tint = colour;
        }
        """
        fragment """
        #version 330 core
        in vec4 tint;
        out vec4 result;
        void main() { result = tint; }
        """
    }
}
)";

class SceneMaterial : public KMaterial {
public:
    explicit SceneMaterial(const char* technique) : KMaterial("Scene Shader", "scene.fxo", technique) {}
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override
    {
        static const KFixedName colour("color"), size("ParticleSize");
        if (param.GetName() == colour)
            param.SetVector(Colour.x, Colour.y, Colour.z, Colour.w);
        else if (param.GetName() == size)
            param.SetFloat(ParticleSize);
        else
            return KMaterial::FillParameter(param, passName, caller);
        return true;
    }
    KVector4 Colour{1.0f, 0.0f, 0.0f, 1.0f};
    float ParticleSize = 0.25f;
};

// A camera at the origin looking along +x, +y to its left and +z up.
inline KCamera& SceneTestCamera()
{
    static KCamera camera(90.0f, 64.0f / 48.0f, 0.1f, 100.0f);
    return camera;
}

class TestSceneObject : public KSceneObject {
public:
    KCamera* GetCamera() override { return WithCamera ? &SceneTestCamera() : nullptr; }
    bool WithCamera = true;
};

class TestParticleSystem : public KParticleSystem {
public:
    KCamera* GetCamera() override { return &SceneTestCamera(); }
};

class SceneDrawTest : public EffectTest {
protected:
    static constexpr uint32_t kClear = 0xFF202020u;

    void SetUp() override
    {
        EffectTest::SetUp();
        KWriteFileText(Content.GetPath() / "scene.fxo", kSceneEffect);
        Group = KName("Scene Group");
        SceneTestCamera() = KCamera(90.0f, 64.0f / 48.0f, 0.1f, 100.0f);
        KRenderer& renderer = KRenderer::Instance();
        Target = MakeTarget("Scene Target");
        KRenderPass& pass = *renderer.CreatePass(KName("Scene Pass"));
        renderer.AppendTarget(pass, Target);
        pass.ClearColorOn = true;
        pass.ClearColor = kClear;
        renderer.AttachGroup(pass, *renderer.CreateGroup(Group));
    }
    void TearDown() override
    {
        KRenderer::Instance().ClearAllPasses();
        KRenderer::Instance().ClearAllGroups();
        EffectTest::TearDown();
        KTickRegistry::Destroy();
    }

    // The pixel a world point lands on.
    uint32_t PixelAt(const KVector3& world)
    {
        const KVector3 ndc = SceneTestCamera().Project(world);
        const int x = int((ndc.x + 1.0f) * 0.5f * float(Target->Width));
        const int y = int((1.0f - ndc.y) * 0.5f * float(Target->Height));
        return Pixel(*Target, x, y);
    }

    KNameId Group;
    KRenderTargetDesc* Target = nullptr;
};
