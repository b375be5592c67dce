// What each quality tier draws of one fixture room: triangles, draw calls, shadows and samples.
#include "engine/animation/Mannequin.h"
#include "engine/content/Assets.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderAssets.h"
#include "tests/engine/render/RenderScenes.h"
#include "tests/support/RenderFixture.h"

#include <nlohmann/json.hpp>

#include <string>

using namespace Engine;
using namespace Engine::Testing;

namespace {

constexpr int WIDTH = 270;
constexpr int HEIGHT = 480;

class QualityRenderTest : public RenderFixture<WIDTH, HEIGHT>
{
protected:
    void TearDown() override
    {
        RenderFixture::TearDown();
        Assets::UnloadAll();
    }

    static std::shared_ptr<Mesh> Described(const std::string& json)
    {
        std::string error;
        std::shared_ptr<Mesh> mesh = RenderAssets::GetMesh(nlohmann::json::parse(json), error);
        EXPECT_TRUE(mesh) << error;
        return mesh;
    }

    // A room as the levels build it: a floor, walls and trim of many sizes, round props, and enemies from
    // 5 to 30 m away, lit by a sun that casts shadows.
    void BuildRoom()
    {
        camera = MakeCamera({0, 1.7f, -6}, {0, 1.0f, 4});
        GameObject* sun = GameObject::Create("Sun");
        sun->transform()->SetRotation(Quaternion::Euler(55, 30, 0));
        sun->AddComponent<Light>()->shadowStrength = 1.0f;
        auto wall = MakeMaterial(Color(0.9f, 0.8f, 0.6f));
        auto trim = MakeMaterial(Color(0.5f, 0.4f, 0.3f));
        auto prop = MakeMaterial(Color(0.3f, 0.6f, 0.9f));
        MakeMeshObject("Floor", Described(R"({"generator": "plane", "width": 12, "depth": 60})"),
                       MakeMaterial(Color(0.85f, 0.75f, 0.55f)), {0, 0, 20});
        for (int i = 0; i < 6; ++i) {
            const float z = i * 8.0f;
            const std::string size =
                "[0.3, " + std::to_string(3 + i * 0.25f) + ", " + std::to_string(6 + i) + "]";
            MakeMeshObject("Left Wall", Described(R"({"generator": "box", "size": )" + size + "}"), wall,
                           {-6, 1.5f, z});
            MakeMeshObject("Right Wall", Described(R"({"generator": "box", "size": )" + size + "}"), wall,
                           {6, 1.5f, z});
            MakeMeshObject(
                "Skirting",
                Described(R"({"generator": "box", "size": [0.35, 0.2, )" + std::to_string(5 + i) + "]}"),
                trim, {-5.8f, 0.1f, z});
            MakeMeshObject("Barrel", Described(R"({"generator": "cylinder", "radius": 0.4, "height": 1.0})"),
                           prop, {-3.5f, 0.5f, z + 2});
            MakeMeshObject("Crate",
                           Described(R"({"generator": "roundedBox", "size": [1, 1, 1], "radius": 0.08})"),
                           prop, {3.5f, 0.5f, z + 3});
        }
        for (int i = 0; i < ENEMIES; ++i) {
            auto built = Mannequin::Build("models/mannequin");
            ASSERT_TRUE(built) << built.error().ToString();
            built.value()->transform()->SetPosition({i % 2 ? 1.5f : -1.5f, 0, 1.0f + i * 5.0f});
            built.value()->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
        }
    }

    FrameStats RenderAt(QualityTier tier, bool reduce, const char* name)
    {
        QualitySettings::reduceGeometry = reduce;
        QualitySettings::Apply(tier);
        renderer->RenderFrame(false);
        Render(name);
        return renderer->stats();
    }

    static constexpr int ENEMIES = 6;
    Camera* camera = nullptr;
};

} // namespace

TEST_F(QualityRenderTest, EachTierDrawsLessThanTheOneAbove)
{
    BuildRoom();
    const FrameStats today = RenderAt(QualityTier::High, false, "tier-today");
    const FrameStats high = RenderAt(QualityTier::High, true, "tier-high");
    const FrameStats medium = RenderAt(QualityTier::Medium, true, "tier-medium");
    const FrameStats low = RenderAt(QualityTier::Low, true, "tier-low");

    // The full look: today's samples and shadow map, walls and floors of every size in shared calls.
    EXPECT_EQ(high.msaaSamples, today.msaaSamples);
    EXPECT_GT(high.shadowDrawCalls, 0);
    EXPECT_EQ(high.blobShadows, 0);
    EXPECT_LT(high.drawCalls, today.drawCalls - 10) << "boxes of many sizes share one call";
    EXPECT_LT(high.shadowTriangles, today.shadowTriangles) << "casters draw coarser into the shadow map";
    EXPECT_LE(high.triangles, today.triangles);

    // Medium: a phone's budget with the shadow map kept.
    EXPECT_LT(medium.triangles, today.triangles / 3) << "today " << today.triangles;
    EXPECT_LT(medium.drawCalls, today.drawCalls - 10);
    EXPECT_GT(medium.shadowDrawCalls, 0);
    EXPECT_LT(medium.msaaSamples, high.msaaSamples);

    // Low: no shadow map, a soft disc under each enemy in view, no multisampling.
    EXPECT_EQ(low.shadowDrawCalls, 0);
    EXPECT_EQ(low.shadowTriangles, 0);
    EXPECT_EQ(low.blobShadows, ENEMIES);
    EXPECT_EQ(low.msaaSamples, 0);
    EXPECT_LT(low.triangles, medium.triangles);
    EXPECT_LT(low.drawCalls, medium.drawCalls);
}

TEST_F(QualityRenderTest, TheLowTierStillDarkensTheFloorUnderAnEnemy)
{
    BuildRoom();
    RenderAt(QualityTier::Low, true, "tier-low-blob");
    // Beside the nearest enemy's feet (on the side away from the camera the body hides), against open floor.
    auto pixelOf = [&](Vector3 world) {
        Vector3 s = camera->WorldToScreenPoint(world);
        return At(static_cast<int>(s.x), static_cast<int>(s.y));
    };
    Pixel underFoot = pixelOf({-1.5f + 0.2f, 0, 1.0f});
    Pixel open = pixelOf({0, 0, 1.0f});
    EXPECT_LT(underFoot.r, open.r * 0.85f) << "under foot " << underFoot << " open floor " << open;
}
