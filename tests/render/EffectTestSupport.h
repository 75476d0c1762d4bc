/*
 * Feeds a small effect from three sides: the material answers the tint, the quad its own colour
 * and texture name, and the instance owner the instance colour, while each counts by name what it
 * was asked for. The fixture writes the effect into a temporary content folder and mounts it, so a
 * TestMaterial made after SetUp can name it by file. Tests then make targets, draw a frame and
 * read single pixels back.
 */
#pragma once
// Shared pieces of the effect and pass tests: a device fixture with a content
// folder mounted, a test effect, and a draw item that covers its target.
#include "tests/render/RendererTestFixture.h"

#include "content/KStreamMgr.h"
#include "platform/KPlatformDialogs.h"
#include "render/KDrawItem.h"
#include "render/effects/KMaterial.h"
#include "render/KRenderInstance.h"
#include "render/resources/KRenderTarget.h"
#include "render/effects/KShader.h"
#include "tests/support/KTestSupport.h"

#include <map>
#include <string>
#include <vector>

// Techniques that paint a fixed colour, one that paints its parameters and one
// that samples a texture; parameters at every scope and of the skipped kinds.
inline const char* kTestEffect = R"(
param float4 tint
param float4 renderableColor <Scope = "Renderable">
param float4 instanceColor <Scope = "Instance">
param float4 untouched <AutoGen = false; Scope = "Instance">
param bool flag
param string label
struct Light {
    float4 lightColor <Scope = "Instance">
    float intensity
}
param texture tex <Scope = "Renderable">
sampler texSampler texture=tex filter=point wrap=clamp

technique Red {
    pass P0 {
        zenable off
        cull none
        vertex """
        #version 330 core
        layout(location = 0) in vec3 position;
        void main() { gl_Position = vec4(position, 1.0); }
        """
        fragment """
        #version 330 core
        out vec4 color;
        void main() { color = vec4(1.0, 0.0, 0.0, 1.0); }
        """
    }
}

technique Green {
    pass P0 {
        zenable off
        cull none
        vertex """
        #version 330 core
        layout(location = 0) in vec3 position;
        void main() { gl_Position = vec4(position, 1.0); }
        """
        fragment """
        #version 330 core
        out vec4 color;
        void main() { color = vec4(0.0, 1.0, 0.0, 1.0); }
        """
    }
}

technique Params {
    pass P0 {
        zenable off
        cull none
        blend off
        vertex """
        #version 330 core
        layout(location = 0) in vec3 position;
        void main() { gl_Position = vec4(position, 1.0); }
        """
        fragment """
        #version 330 core
        uniform vec4 tint;
        uniform vec4 renderableColor;
        uniform vec4 instanceColor;
        out vec4 color;
        void main() { color = tint + renderableColor + instanceColor; }
        """
    }
}

technique Textured {
    pass P0 {
        zenable off
        cull none
        vertex """
        #version 330 core
        layout(location = 0) in vec3 position;
        out vec2 uv;
        void main() { gl_Position = vec4(position, 1.0); uv = position.xy * 0.25 + 0.5; }
        """
        fragment """
        #version 330 core
        uniform sampler2D texSampler;
        in vec2 uv;
        out vec4 color;
        void main() { color = texture(texSampler, uv); }
        """
    }
}
)";

// Counts the parameters it is asked to fill and answers "tint".
class TestMaterial : public KMaterial {
public:
    // With the default of zero the tint adds nothing in the Params technique, which sums tint,
    // renderableColor and instanceColor, so a test can see one source by itself.
    TestMaterial(const char* technique, KVector4 tint = {0.0f, 0.0f, 0.0f, 0.0f})
        : KMaterial("Test Shader", "test.fxo", technique), Tint(tint)
    {
    }
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override
    {
        // Counted before the name is looked at, so requests passed on to the base class show up
        // too.
        ++Fills[KNameText(param.GetName())];
        static const KFixedName tint("tint");
        if (param.GetName() == tint) {
            param.SetVector(Tint.x, Tint.y, Tint.z, Tint.w);
            return true;
        }
        return KMaterial::FillParameter(param, passName, caller);
    }
    KVector4 Tint;
    std::map<std::string, int> Fills;
};

// A quad that covers any target (twice its size, so no edge rule matters).
class CoverQuad : public KDrawItem {
public:
    // The renderer needs its device by now, as the vertex buffer is created here; the material is
    // only pointed to and has to outlive the quad's drawing.
    explicit CoverQuad(KMaterial* material) : Material(material)
    {
        // Four corners in strip order. Only -1 to 1 is visible, so the Textured technique, with uv
        // = position * 0.25 + 0.5, shows the middle of the texture: position -1 gives 0.25 and 1
        // gives 0.75.
        const float positions[] = {-2, -2, 0, 2, -2, 0, -2, 2, 0, 2, 2, 0};
        Buffer = KRenderer::Instance().GetDevice()->CreateBuffer(KGpuBufferKind::Vertex, sizeof(positions), false,
                                                                  positions);
    }
    KMaterial* GetMaterial() override { return Material; }
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override
    {
        ++Fills[KNameText(param.GetName())];
        static const KFixedName colour("renderableColor"), texture("tex");
        if (param.GetName() == colour) {
            param.SetVector(Colour.x, Colour.y, Colour.z, Colour.w);
            return true;
        }
        if (param.GetName() == texture) {
            param.SetTexture(Texture);
            return true;
        }
        return KDrawItem::FillParameter(param, passName, caller);
    }
    void Draw(KRenderer& renderer, KRenderInstance* instance) override
    {
        KGpuVertexStream stream;
        stream.Buffer = Buffer.get();
        stream.Location = 0;
        stream.Components = 3;
        renderer.GetDevice()->SetVertexStreams(&stream, 1);
        renderer.GetDevice()->Draw(KGpuPrimitive::TriangleStrip, 0, 4);
        Draws.push_back(instance);
    }

    KMaterial* Material;
    KVector4 Colour{0.0f, 0.0f, 0.0f, 0.0f};
    KNameId Texture = KNullName();
    // A derived quad may put another buffer here, as LeftHalf does, provided it keeps four
    // vertices of three floats in strip order.
    std::unique_ptr<KGpuBuffer> Buffer;
    std::map<std::string, int> Fills;
    std::vector<KRenderInstance*> Draws;
};

// An entity's side of an instance: fills "instanceColor" and counts.
class InstanceOwner : public KParamSource {
public:
    bool FillParameter(KShaderParam& param, KNameId, KParamSource*) override
    {
        ++Fills[KNameText(param.GetName())];
        static const KFixedName colour("instanceColor");
        if (param.GetName() == colour) {
            param.SetVector(Colour.x, Colour.y, Colour.z, Colour.w);
            return true;
        }
        // No base class is asked here: a name other than instanceColor is reported as not filled,
        // though it has been counted.
        return false;
    }
    KVector4 Colour{0.0f, 0.0f, 0.0f, 0.0f};
    std::map<std::string, int> Fills;
};

class EffectTest : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        // Dropping both singletons keeps shaders and mounted folders of an earlier test out of
        // this one; Instance() below then starts a fresh stream manager.
        KShaderRegistry::Destroy();
        KStreamMgr::Destroy();
        KWriteFileText(Content.GetPath() / "test.fxo", kTestEffect);
        // The technique and pass are well formed, but the vertex text is no GLSL, so what fails is
        // the shader's compile.
        KWriteFileText(Content.GetPath() / "broken.fxo", "technique T {\n pass P {\n  vertex \"\"\"\n  not glsl\n  \"\"\"\n"
                                                          "  fragment \"\"\"\n  void main() {}\n  \"\"\"\n }\n}\n");
        KStreamMgr::Instance().AddFolder((Content.Str() + "/").c_str());
        // The lambda holds this fixture, so TearDown has to remove it before the fixture goes
        // away.
        KPlatform::SetMessageBoxObserver([this](const std::string& title, const std::string& text) {
            Boxes.push_back(title + ": " + text);
        });
    }
    void TearDown() override
    {
        // Targets are released while the renderer still exists and before their descriptions are
        // freed, since ReleaseRenderTarget takes the description by reference.
        for (auto& target : Targets)
            KRenderer::Instance().ReleaseRenderTarget(*target, false);
        Targets.clear();
        KPlatform::SetMessageBoxObserver(nullptr);
        KShaderRegistry::Destroy();
        KStreamMgr::Destroy();
        RendererTest::TearDown();
    }

    // An A8R8G8B8 target of the device's size; the fixture releases it.
    KRenderTargetDesc* MakeTarget(const char* name)
    {
        // The vector holds pointers, so a description stays at its address when later targets make
        // the vector grow, and pointers returned earlier remain valid until TearDown.
        auto desc = std::make_unique<KRenderTargetDesc>();
        desc->Width = 64;
        desc->Height = 48;
        desc->FormatKind = KFormatA8R8G8B8;
        EXPECT_TRUE(KRenderer::Instance().CreateRenderTarget(*desc, false, KName(name)));
        Targets.push_back(std::move(desc));
        return Targets.back().get();
    }

    // The pixel at (x, y) as 0xAARRGGBB.
    uint32_t Pixel(KRenderTargetDesc& desc, int x, int y)
    {
        std::vector<uint8_t> bytes(size_t(desc.Width) * size_t(desc.Height) * 4);
        KRenderer::Instance().ReadBack(desc.Target.get(), KNullName(), bytes.data(), bytes.size());
        // Rows follow one another without padding: in a 64-wide target, (10, 24) starts at byte
        // (24 * 64 + 10) * 4 = 6184. Coordinates are not checked and must lie inside the target.
        const uint8_t* p = &bytes[(size_t(y) * size_t(desc.Width) + size_t(x)) * 4];
        // Bytes come as blue, green, red, alpha; opaque red is 0, 0, 255, 255 and gives
        // 0xFFFF0000.
        return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }

    void DrawFrame() { KRenderer::Instance().RenderFrame(false); }

    KTempFolder Content;
    std::vector<std::string> Boxes;
    std::vector<std::unique_ptr<KRenderTargetDesc>> Targets;
};
