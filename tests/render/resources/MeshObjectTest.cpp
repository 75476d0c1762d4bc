// Mesh objects: ".m3d" files loaded through the stream manager and the
// procedural meshes, made into render objects and drawn through a pass.
#include "tests/render/ResourceDrawSupport.h"

#include "math/KMatrix.h"
#include "render/resources/KMesh.h"
#include "render/resources/KMeshBuilders.h"
#include "tests/render/ResourceFileWriters.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

class MeshObjectTest : public ResourceDrawTest {
protected:
    uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) const
    {
        return pixels[size_t(y) * size_t(Target->Width) + size_t(x)];
    }
    static int CountLit(const std::vector<uint32_t>& pixels)
    {
        return int(std::count(pixels.begin(), pixels.end(), kWhite));
    }
    // Draws the object in white through the world matrix and reads the picture back.
    std::vector<uint32_t> DrawSolid(KRenderObject& object, const KMatrix& world = KMatrix())
    {
        ResourceMaterial material("Solid");
        WorldSource source;
        source.World = world;
        object.Material = &material;
        object.Delegate = &source;
        DrawOnly(object);
        object.Material = nullptr;
        object.Delegate = nullptr;
        return Pixels();
    }
    static std::vector<int> Hints(const KRenderObject& object)
    {
        std::vector<int> hints;
        for (int32_t i = 0; i < object.StreamSet->GetStreamCount(); ++i)
            hints.push_back(object.StreamSet->GetUsageHint(i));
        return hints;
    }
};

// A square from -0.5 to 0.5 in x and y with normals and texture
// coordinates; version 2.1, so it may ask for tangents.
KTestMesh SquareFile(bool tangents)
{
    KTestMesh mesh;
    mesh.VertexCount = 4;
    mesh.GenerateTangents = tangents;
    mesh.Indices = {0, 1, 2, 0, 2, 3};
    mesh.Streams.push_back({KUsagePosition, KTestFloats({-0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                                                         -0.5f, 0.5f, 0.5f})});
    mesh.Streams.push_back({KUsageNormal, KTestFloats({0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1})});
    mesh.Streams.push_back({KUsageTexCoord0, KTestFloats({0, 1, 1, 1, 1, 0, 0, 0})});
    return mesh;
}

} // namespace

TEST_F(MeshObjectTest, ProceduralMeshesHaveTheBuildersCounts)
{
    const struct {
        const char* Name;
        std::unique_ptr<KMesh> Mesh;
        int Vertices;
        int Indices;
        std::vector<int> Hints;
        int32_t Mode;
    } cases[] = {
        {"sphere 32 x 16", KMesh::Sphere(32, 16, 1.0f), 561, 3072, {0, 1, 2, 5}, KRenderObject::TriangleList},
        {"torus 24 x 12", KMesh::Torus(24, 12, 0.61f, 1.0f), 325, 1728, {0, 1, 2, 5}, KRenderObject::TriangleList},
        {"line grid", KMesh::LineGrid(), 516, 516, {0, 5}, KRenderObject::LineList},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.Mesh, nullptr) << c.Name;
        EXPECT_EQ(c.Vertices, c.Mesh->StreamSet->GetVertexCount()) << c.Name;
        EXPECT_EQ(c.Indices, c.Mesh->IndexBuffer->GetIndexCount()) << c.Name;
        EXPECT_EQ(c.Hints, Hints(*c.Mesh)) << c.Name;
        EXPECT_EQ(c.Mode, c.Mesh->PrimitiveMode) << c.Name;
    }
    // Sizes the builders refuse make no mesh.
    EXPECT_EQ(nullptr, KMesh::Sphere(0, 16, 1.0f));
    EXPECT_EQ(nullptr, KMesh::Torus(400, 400, 0.5f, 1.0f));
}

// A sphere of radius 0.5 covers the middle of the target and leaves the corners.
TEST_F(MeshObjectTest, SphereDrawsADisc)
{
    auto sphere = KMesh::Sphere(32, 16, 0.5f);
    ASSERT_NE(sphere, nullptr);
    KMatrix world;
    KMatrixScaling(world, KVector3{1.0f, 1.0f, 0.5f});
    world.m[3][2] = 0.5f; // keep every vertex inside the 0..1 depth range
    const std::vector<uint32_t> pixels = DrawSolid(*sphere, world);
    EXPECT_EQ(kWhite, At(pixels, 32, 24));
    EXPECT_EQ(kWhite, At(pixels, 20, 24));
    EXPECT_EQ(kClear, At(pixels, 2, 2));
    EXPECT_EQ(kClear, At(pixels, 60, 45));
    // About pi r^2 of the 64 x 48 target: r = 16 x 12 pixels.
    EXPECT_NEAR(3.1415927 * 16 * 12, CountLit(pixels), 40);
}

// Drawn as triangles the grid's collinear index pairs would show nothing.
TEST_F(MeshObjectTest, LineGridDrawsAsLines)
{
    auto grid = KMesh::LineGrid();
    ASSERT_NE(grid, nullptr);
    KMatrix world;
    KMatrixScaling(world, KVector3{0.5f, 0.5f, 1.0f});
    const std::vector<uint32_t> pixels = DrawSolid(*grid, world);
    EXPECT_EQ(kWhite, At(pixels, 32, 24));
    EXPECT_EQ(kClear, At(pixels, 2, 2));
    EXPECT_NEAR(32 * 24, CountLit(pixels), 64);
}

TEST_F(MeshObjectTest, MeshFileLoadsThroughTheStreamManagerAndDraws)
{
    WriteContent("Meshes/Square.m3d", SquareFile(true).Bytes());
    auto square = KMesh::Load("Meshes\\Square.m3d");
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(4, square->StreamSet->GetVertexCount());
    EXPECT_EQ(6, square->IndexBuffer->GetIndexCount());
    // The tangents the file asked for follow its own streams.
    EXPECT_EQ((std::vector<int>{0, 1, 5, 2}), Hints(*square));
    const std::vector<uint32_t> pixels = DrawSolid(*square);
    EXPECT_EQ(kWhite, At(pixels, 32, 24));
    EXPECT_EQ(kClear, At(pixels, 5, 5));
    EXPECT_EQ(32 * 24, CountLit(pixels));

    WriteContent("Plain.m3d", SquareFile(false).Bytes());
    auto plain = KMesh::Load("Plain.m3d");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ((std::vector<int>{0, 1, 5}), Hints(*plain));
    EXPECT_TRUE(KConsole::RecentLines().empty());
}

// A textured mesh file: its texture coordinates reach the effect at their hint.
TEST_F(MeshObjectTest, MeshFileTextureCoordinatesSampleTheTexture)
{
    WriteContent("Square.m3d", SquareFile(false).Bytes());
    auto square = KMesh::Load("Square.m3d");
    ASSERT_NE(square, nullptr);
    ResourceMaterial material("Textured", "Red", "red_none.dds");
    square->Material = &material;
    DrawOnly(*square);
    EXPECT_EQ(0xFFFF0000u, At(Pixels(), 32, 24));
    EXPECT_EQ(kClear, At(Pixels(), 5, 5));
}

// Files a mod could ship broken or hostile: no mesh, a console line naming
// the file, and an object given one keeps what it had.
TEST_F(MeshObjectTest, HostileMeshFilesGiveNoObjectAndAConsoleLine)
{
    struct Case {
        const char* File;
        std::vector<uint8_t> Bytes;
    };
    std::vector<Case> cases;
    auto with = [](void (*change)(KTestMesh&)) {
        KTestMesh mesh = SquareFile(true);
        change(mesh);
        return mesh.Bytes();
    };
    cases.push_back({"index_past_vertices.m3d", with([](KTestMesh& m) { m.Indices[4] = 4; })});
    cases.push_back({"index_size_4.m3d", with([](KTestMesh& m) { m.IndexSize = 4; })});
    cases.push_back({"blend_hint.m3d", with([](KTestMesh& m) { m.Streams[2].UsageHint = 13; })});
    cases.push_back({"huge_counts.m3d", with([](KTestMesh& m) { m.VertexCount = 0x7FFFFFFF; })});
    cases.push_back({"negative_indices.m3d", with([](KTestMesh& m) { m.IndexCount = -6; })});
    cases.push_back({"many_streams.m3d", with([](KTestMesh& m) { m.StreamCount = 16; })});
    cases.push_back({"tangents_without_uv.m3d", with([](KTestMesh& m) { m.Streams.pop_back(); })});
    std::vector<uint8_t> cut = SquareFile(false).Bytes();
    cut.resize(cut.size() - 1);
    cases.push_back({"cut.m3d", cut});
    cases.push_back({"empty.m3d", {}});
    for (const Case& c : cases)
        WriteContent(c.File, c.Bytes);
    cases.push_back({"missing.m3d", {}});

    auto kept = KMesh::Sphere(8, 4, 1.0f);
    ASSERT_NE(kept, nullptr);
    const KStreamSet* streams = kept->StreamSet.get();
    for (const Case& c : cases) {
        KConsole::ClearLines();
        EXPECT_EQ(nullptr, KMesh::Load(c.File)) << c.File;
        EXPECT_TRUE(ConsoleMentions(std::string("Mesh \"") + c.File + "\" not loaded")) << c.File;
        EXPECT_FALSE(KMesh::LoadFile(*kept, c.File)) << c.File;
        EXPECT_EQ(streams, kept->StreamSet.get()) << c.File;
    }
    EXPECT_EQ(kWhite, At(DrawSolid(*kept), 32, 24));
}

// Instances of one mesh, each at its own world matrix from its own source.
TEST_F(MeshObjectTest, InstancesOfOneMeshDrawAtTheirOwnWorldMatrices)
{
    auto sphere = KMesh::Sphere(16, 8, 0.25f);
    ASSERT_NE(sphere, nullptr);
    ResourceMaterial material("Solid");
    sphere->Material = &material;
    WorldSource left, right;
    KMatrixTranslation(left.World, KVector3{-0.5f, 0.0f, 0.5f});
    KMatrixTranslation(right.World, KVector3{0.5f, 0.0f, 0.5f});
    KRenderInstance a(sphere.get()), b(sphere.get());
    a.Delegate = &left;
    b.Delegate = &right;
    KRenderer::Instance().AddItem(&a, KName("Resource Group"));
    KRenderer::Instance().AddItem(&b, KName("Resource Group"));
    const uint64_t draws = KRenderer::Instance().GetDevice()->GetDrawCount();
    DrawFrame();
    EXPECT_EQ(2u, KRenderer::Instance().GetDevice()->GetDrawCount() - draws);
    EXPECT_EQ(1, left.Fills);
    EXPECT_EQ(1, right.Fills);
    const std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(kWhite, At(pixels, 16, 24));
    EXPECT_EQ(kWhite, At(pixels, 48, 24));
    EXPECT_EQ(kClear, At(pixels, 32, 24));
    KRenderer::Instance().RemoveItem(&a, KName("Resource Group"));
    KRenderer::Instance().RemoveItem(&b, KName("Resource Group"));
}
