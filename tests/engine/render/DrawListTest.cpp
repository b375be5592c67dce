// Culling and grouping of renderers into draw batches, headless.
#include "engine/platform/Screen.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/render/RenderSettings.h"
#include "tests/engine/render/RenderScenes.h"
#include "tests/support/HeadlessFixture.h"

namespace Engine::Testing {
namespace {

// Holds a camera at z -10 and a small sphere mesh with a white material, which the tests place
// many times. Sharing the same mesh and material pointers is what lets objects fall into one
// batch. Tests read a built list together with renderer.items(), because the list refers to items
// by index.
class DrawListTest : public HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        Screen::Override(540, 960);
        camera = MakeCamera({0, 0, -10}, Vector3::zero());
        foam = std::make_shared<Mesh>(MeshBuilder::Sphere(0.1f, 8, 6));
        foamMaterial = MakeMaterial(Color::white());
    }
    // Items are collected anew on each call, so changes made to the scene or the settings between
    // two calls show in the second list. Indices in a list belong to the items of its own call, so
    // read them before building again.
    DrawList Build()
    {
        renderer.CollectItems();
        DrawList list;
        renderer.BuildDrawList(*camera, list);
        return list;
    }

    // Adds up the objects drawn rather than the batches: one instanced batch of 300 counts as 300.
    static int Instances(const std::vector<DrawBatch>& batches)
    {
        int n = 0;
        for (const DrawBatch& b : batches)
            n += b.count;
        return n;
    }

    Camera* camera = nullptr;
    std::shared_ptr<Mesh> foam;
    std::shared_ptr<Material> foamMaterial;
    ForwardRenderer renderer;
};

TEST_F(DrawListTest, IdenticalMeshAndMaterialPairsShareOneInstancedBatch)
{
    // A grid of 20 columns and 15 rows, x from -2 to 1.8 and y from -1.5 to 1.3. It has to stay
    // inside the view, as a culled sphere would change the counts below.
    for (int i = 0; i < 300; ++i)
        MakeMeshObject("Foam", foam, foamMaterial, {(i % 20) * 0.2f - 2, (i / 20) * 0.2f - 1.5f, 0});
    auto red = MakeMaterial(Color::red());
    for (int i = 0; i < 4; ++i)
        MakeMeshObject("Red Foam", foam, red, {i * 0.5f, 2, 0});
    auto box = std::make_shared<Mesh>(MeshBuilder::Box());
    // Shares the material with the spheres but not the mesh, so it needs a batch of its own.
    MakeMeshObject("Box", box, foamMaterial, {-3, 0, 0});

    DrawList list = Build();
    ASSERT_EQ(list.opaque.size(), 3u);
    EXPECT_EQ(Instances(list.opaque), 305);
    std::vector<int> counts;
    for (const DrawBatch& b : list.opaque)
        counts.push_back(b.count);
    // Sorted because the order of the batches is not what is tested here.
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<int>{1, 4, 300}));
    for (const DrawBatch& b : list.opaque) {
        for (int k = 0; k < b.count; ++k) {
            // Two steps lead to an item: first + k is a place in list.order, and the number stored
            // there is the index into items().
            const DrawItem& item = renderer.items()[list.order[b.first + k]];
            EXPECT_EQ(item.mesh, b.mesh);
            EXPECT_EQ(item.material, b.material);
        }
    }

    // Without instancing each object is a batch of its own: 300 + 4 + 1 = 305.
    RenderSettings::instancing = false;
    DrawList separate = Build();
    EXPECT_EQ(separate.opaque.size(), 305u);
}

TEST_F(DrawListTest, PropertyBlocksKeepInstancingAndOverrideTheMaterial)
{
    MeshRenderer* a = MakeMeshObject("A", foam, foamMaterial, {0, 0, 0});
    MeshRenderer* b = MakeMeshObject("B", foam, foamMaterial, {1, 0, 0});
    MaterialPropertyBlock block;
    block.SetColor(ShaderProperty::Color, Color::blue());
    block.SetFloat(ShaderProperty::Grayscale, 1);
    b->SetPropertyBlock(block);
    DrawList list = Build();
    // Colour and grayscale are carried by each item, so a property block does not split the batch
    // as a second material would.
    ASSERT_EQ(list.opaque.size(), 1u);
    EXPECT_EQ(list.opaque[0].count, 2);
    for (const DrawItem& item : renderer.items()) {
        bool overridden = item.renderer == b;
        EXPECT_EQ(item.color, overridden ? Color::blue() : Color::white());
        EXPECT_EQ(item.grayscale, overridden ? 1.0f : 0.0f);
    }
    (void)a;
}

TEST_F(DrawListTest, CullingDropsWhatTheCameraCannotSee)
{
    MakeMeshObject("Visible", foam, foamMaterial, {0, 0, 0});
    MakeMeshObject("Behind", foam, foamMaterial, {0, 0, -20});
    MakeMeshObject("Far Left", foam, foamMaterial, {-40, 0, 0});
    MeshRenderer* hiddenLayer = MakeMeshObject("Other Layer", foam, foamMaterial, {0.5f, 0, 0});
    hiddenLayer->gameObject()->SetLayer(5);
    MeshRenderer* disabled = MakeMeshObject("Disabled", foam, foamMaterial, {0.2f, 0, 0});
    disabled->SetEnabled(false);
    MeshRenderer* inactive = MakeMeshObject("Inactive", foam, foamMaterial, {0.3f, 0, 0});
    inactive->gameObject()->SetActive(false);
    // Clears bit 5, the layer the fourth object was moved to.
    camera->cullingMask = ~(1 << 5);

    DrawList list = Build();
    EXPECT_EQ(Instances(list.opaque), 1);
    // The three are the sphere behind the camera, the one far to the left and the one on the
    // masked layer. Disabled and inactive renderers are not counted as culled.
    EXPECT_EQ(list.culled, 3);
    EXPECT_EQ(renderer.items()[list.order[0]].renderer->gameObject()->name, "Visible");
    EXPECT_TRUE(renderer.items()[list.order[0]].renderer->isVisible());

    camera->cullingMask = ~0;
    // With the mask full again, the object on layer 5 joins the visible one.
    EXPECT_EQ(Instances(Build().opaque), 2);
}

TEST_F(DrawListTest, SkinnedBodiesDrawOneByOneAndTransparentPartsBackToFront)
{
    auto body = MakeMaterial(Color::white());
    // Both bodies use one material, yet each skinned body must stay a batch of one.
    MakeHumanoid("Enemy 1", {-1, -1, 0}, body);
    MakeHumanoid("Enemy 2", {1, -1, 0}, body);
    auto glass = MakeMaterial(Color(1, 1, 1, 0.5f));
    glass->blendMode = BlendMode::Transparent;
    // Seen from z -10, the depths are 8, 15 and 11. They are created out of order, so the expected
    // order can't come from creation.
    MakeMeshObject("Near", foam, glass, {0, 0, -2});
    MakeMeshObject("Far", foam, glass, {0, 0, 5});
    MakeMeshObject("Middle", foam, glass, {0, 0, 1});

    DrawList list = Build();
    ASSERT_EQ(list.opaque.size(), 2u);
    for (const DrawBatch& b : list.opaque) {
        EXPECT_TRUE(b.skinned);
        EXPECT_EQ(b.count, 1);
    }
    ASSERT_EQ(Instances(list.transparent), 3);
    std::vector<std::string> names;
    // Transparent entries follow the opaque ones in list.order, so reading from the first
    // transparent batch to the end covers them in drawing order.
    for (size_t i = list.transparent[0].first; i < list.order.size(); ++i) {
        names.push_back(renderer.items()[list.order[i]].renderer->gameObject()->name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Far", "Middle", "Near"}));
}

TEST_F(DrawListTest, SubMeshesUseTheirOwnMaterials)
{
    MeshBuilder b;
    b.AddMesh(MeshBuilder::Box(), Matrix4x4::identity());
    // Geometry added after this call goes into the second sub-mesh.
    b.BeginSubMesh();
    b.AddMesh(MeshBuilder::Sphere(), Matrix4x4::Translate({0, 1, 0}));
    auto mesh = std::make_shared<Mesh>(b.Build("Gun"));
    ASSERT_EQ(mesh->subMeshCount(), 2);
    MeshRenderer* r = MakeMeshObject("Gun", mesh, foamMaterial, Vector3::zero());
    auto second = MakeMaterial(Color::red());
    // Materials are matched to sub-meshes by position, so the pushed one belongs to sub-mesh 1.
    // One renderer then gives two items.
    r->sharedMaterials.push_back(second);
    Build();
    ASSERT_EQ(renderer.items().size(), 2u);
    EXPECT_EQ(renderer.items()[0].material, foamMaterial.get());
    EXPECT_EQ(renderer.items()[1].material, second.get());
}

} // namespace
} // namespace Engine::Testing

namespace Engine::Testing {
namespace {

using RenderEnvironmentTest = HeadlessFixture;

TEST_F(RenderEnvironmentTest, AnAuthoredEnvironmentSetsTheLookWhenItBecomesActive)
{
    GameObject* go = GameObject::Create("Environment");
    // Made inactive before the component is added, so that its fields can be filled in before they
    // are applied.
    go->SetActive(false);
    RenderEnvironment* env = go->AddComponent<RenderEnvironment>();
    env->fogColor = Color::red();
    env->fogStartDistance = 10;
    env->fogEndDistance = 5; // wrong way round: the end is kept at the start
    env->shadowDistance = -3;
    EXPECT_NE(RenderSettings::fogColor, Color::red()) << "nothing changes while inactive";
    go->SetActive(true);
    EXPECT_EQ(RenderSettings::fogColor, Color::red());
    EXPECT_EQ(RenderSettings::fogEndDistance, 10.0f);
    // A negative shadow distance is raised to 0.
    EXPECT_EQ(RenderSettings::shadowDistance, 0.0f);
}

} // namespace
} // namespace Engine::Testing
