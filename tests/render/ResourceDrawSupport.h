/*
 * Lets a test draw one item in a frame and check the resulting pixels. The fixture writes the
 * effect text to the content folder before a material asks for it, then sets up a single pass with
 * one group. During a frame, parameters are filled by the material, except the world matrix, which
 * comes from the object's own source. Textures live in a shared registry that the fixture empties
 * before and after each test, so materials must be gone by the time it is torn down.
 */
#pragma once
// Drawing loaded textures and meshes through a pass: an effect that samples a
// texture (whole, at a chosen mip level, or a cube face by direction) or
// paints a solid colour through an instance-scope world matrix, a material
// that acquires its texture from the registry as the game's materials do,
// and a fixture with one pass into one target.
#include "tests/render/EffectTestSupport.h"

#include "console/KConsole.h"
#include "render/resources/KTextureRegistry.h"

#include <algorithm>

// Parameter names have to match those in the FillParameter methods below. Depth test, culling and
// blending are off in each technique and sampling is by point, so a pixel read back is the texel
// or colour itself. Vertex data arrives at location 0 for positions and 5 for texture coordinates.
// Solid alone moves its vertices, through worldMat; the others take positions as clip space.
inline const char* kResourceEffect = R"(
param texture diffuseMap
param texture mipMap
param cube cubeMap
param float lod
param float4 direction
param float4 color
param float4x4 worldMat <Scope = "Instance">
sampler diffuseSampler texture=diffuseMap filter=point wrap=clamp
sampler mipSampler texture=mipMap filter=point mip=point wrap=clamp
sampler cubeSampler texture=cubeMap filter=point wrap=clamp

technique Textured {
    pass P0 {
        zenable off
        cull none
        blend off
        vertex """
        #version 330 core
        layout(location = 0) in vec3 position;
        layout(location = 5) in vec2 texCoord;
        out vec2 uv;
        void main() { gl_Position = vec4(position, 1.0); uv = texCoord; }
        """
        fragment """
        #version 330 core
        uniform sampler2D diffuseSampler;
        in vec2 uv;
        out vec4 result;
        void main() { result = texture(diffuseSampler, uv); }
        """
    }
}

technique Lod {
    pass P0 {
        zenable off
        cull none
        blend off
        vertex """
        #version 330 core
        layout(location = 0) in vec3 position;
        layout(location = 5) in vec2 texCoord;
        out vec2 uv;
        void main() { gl_Position = vec4(position, 1.0); uv = texCoord; }
        """
        fragment """
        #version 330 core
        uniform sampler2D mipSampler;
        uniform float lod;
        in vec2 uv;
        out vec4 result;
        void main() { result = textureLod(mipSampler, uv, lod); }
        """
    }
}

technique Cube {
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
        uniform samplerCube cubeSampler;
        uniform vec4 direction;
        out vec4 result;
        void main() { result = texture(cubeSampler, direction.xyz); }
        """
    }
}

technique Solid {
    pass P0 {
        zenable off
        cull none
        blend off
        vertex """
        #version 330 core
        layout(location = 0) in vec3 position;
        uniform mat4 worldMat;
        void main() { gl_Position = worldMat * vec4(position, 1.0); }
        """
        fragment """
        #version 330 core
        uniform vec4 color;
        out vec4 result;
        void main() { result = color; }
        """
    }
}
)";

// Acquires its texture (when given a file) and releases it when it goes.
class ResourceMaterial : public KMaterial {
public:
    // Without a file nothing is acquired, but the name is still kept, so the material can draw a
    // texture or target that something else has registered. Without a name the texture parameters
    // are given the null name.
    ResourceMaterial(const char* technique, const char* textureName = nullptr, const char* file = nullptr)
        : KMaterial("Resource Shader", "resource.fxo", technique),
          TextureName(textureName ? KName(textureName) : KNullName())
    {
        if (file)
            Texture = KTextureRegistry::Instance().Acquire(TextureName, file);
    }
    ~ResourceMaterial() override
    {
        // Releases only what the constructor acquired. After a failed load, or with no file,
        // Texture is null and the registry's count is left alone.
        if (Texture)
            KTextureRegistry::Instance().Release(TextureName);
    }
    // Returns true once the value is set and leaves names it does not know to the base class. The
    // three texture parameters share one name, since a technique samples only one of them.
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override
    {
        // Static, so the names are built on the first call only and later comparisons are cheap.
        static const KFixedName diffuse("diffuseMap"), mip("mipMap"), cube("cubeMap"), lod("lod"),
            direction("direction"), color("color");
        const KNameId name = param.GetName();
        if (name == diffuse || name == mip || name == cube)
            param.SetTexture(TextureName);
        else if (name == lod)
            param.SetFloat(Lod);
        else if (name == direction)
            param.SetVector(Direction.x, Direction.y, Direction.z, 0.0f);
        else if (name == color)
            param.SetVector(Color.x, Color.y, Color.z, Color.w);
        else
            return KMaterial::FillParameter(param, passName, caller);
        return true;
    }

    KNameId TextureName;
    // Not owned: the registry keeps the texture, and this pointer only tells whether there is a
    // reference to give back.
    KTexture* Texture = nullptr;
    // The level given to textureLod. Mip filtering is by point, so 1.0 shows exactly the second
    // level, with no mixing.
    float Lod = 0.0f;
    // The cube technique looks up the face this points at, +X by default. Its w is not passed on;
    // the parameter gets 0 there.
    KVector4 Direction{1.0f, 0.0f, 0.0f, 0.0f};
    KVector4 Color{1.0f, 1.0f, 1.0f, 1.0f};
};

// An entity's side of a drawn object: its world matrix.
class WorldSource : public KParamSource {
public:
    // Answers for worldMat alone. False for other names tells the caller that nothing was set, and
    // such requests do not raise Fills.
    bool FillParameter(KShaderParam& param, KNameId, KParamSource*) override
    {
        static const KFixedName world("worldMat");
        if (param.GetName() != world)
            return false;
        param.SetMatrix(World);
        ++Fills;
        return true;
    }
    KMatrix World;
    int Fills = 0;
};

class ResourceDrawTest : public EffectTest {
protected:
    static constexpr uint32_t kClear = 0xFF202020u;

    void SetUp() override
    {
        // The base class goes first because the content folder and the renderer are used below.
        EffectTest::SetUp();
        // Drops textures left by earlier tests, so that a load here is a real one and not a hit on
        // an old name.
        KTextureRegistry::Destroy();
        KWriteFileText(Content.GetPath() / "resource.fxo", kResourceEffect);
        KStreamMgr::Instance().AddFolder(KILN_FIXTURES_DIR "/dds/");
        KConsole::SetEcho(false);
        // ConsoleMentions searches the recent lines, so older ones are removed to keep a message
        // from another test from matching.
        KConsole::ClearLines();
        Target = MakeTarget("Resource Target");
        KRenderer& renderer = KRenderer::Instance();
        KRenderPass& pass = *renderer.CreatePass(KName("Resource Pass"));
        renderer.AppendTarget(pass, Target);
        pass.ClearColorOn = true;
        pass.ClearColor = kClear;
        renderer.AttachGroup(pass, *renderer.CreateGroup(KName("Resource Group")));
    }
    void TearDown() override
    {
        // The reverse of the set-up: passes and groups go while the renderer is still there, and
        // the base class comes last.
        KRenderer::Instance().ClearAllPasses();
        KRenderer::Instance().ClearAllGroups();
        KTextureRegistry::Destroy();
        KConsole::SetEcho(true);
        EffectTest::TearDown();
    }

    // Draws one frame with item as the group's only item.
    void DrawOnly(KDrawItem& item)
    {
        // Entries a test has added itself are dropped first. The group must exist, which SetUp
        // sees to.
        KRenderer::Instance().FindGroup(KName("Resource Group"))->Items.clear();
        KRenderer::Instance().AddItem(&item, KName("Resource Group"));
        DrawFrame();
        // Taken out again so the group does not keep a pointer to an item that may be a local of
        // the caller.
        KRenderer::Instance().RemoveItem(&item, KName("Resource Group"));
    }

    // Four bytes per pixel, row after row: the pixel at (x, y) is element y * Width + x, to be
    // compared with values such as kClear.
    std::vector<uint32_t> Pixels()
    {
        std::vector<uint32_t> pixels(size_t(Target->Width) * size_t(Target->Height));
        KRenderer::Instance().ReadBack(Target->Target.get(), KNullName(), pixels.data(), pixels.size() * 4);
        return pixels;
    }

    // Matches any part of a line, so a test can look for the telling words without the full
    // message.
    static bool ConsoleMentions(const std::string& text)
    {
        const std::vector<std::string> lines = KConsole::RecentLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    void WriteContent(const char* name, const std::vector<uint8_t>& bytes)
    {
        // The string is built from a range and so keeps zero bytes, which binary files are full
        // of.
        KWriteFileText(Content.GetPath() / name, std::string(bytes.begin(), bytes.end()));
    }

    // Set anew by SetUp for each test and not deleted here.
    KRenderTargetDesc* Target = nullptr;
};
