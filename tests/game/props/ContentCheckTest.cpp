// Obstacles content must give what they index: a barrier its spots, a fluid obstacle its spouts.
#include "engine/content/Prefab.h"
#include "engine/scene/Scene.h"
#include "tests/game/props/PropsFixture.h"

#include <nlohmann/json.hpp>

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

// Feeds small prefab texts to the loader and compares the refusal, which names the component by
// its path in the JSON as well as the reason.
class ObstacleContentTest : public PropsFixture
{
protected:
    /// Builds a prefab from JSON text into the template scene; the error text, or "" when it loaded.
    static std::string Build(const std::string& text)
    {
        // The name given here opens the error texts expected below. A syntax error in the JSON
        // itself throws from parse instead of coming back as an error text.
        auto r =
            Prefab::Build(nlohmann::json::parse(text), SceneManager::templateScene(), nullptr, "test.json");
        return r ? std::string() : r.error().ToString();
    }
};

TEST_F(ObstacleContentTest, ObstaclesWithoutSpotsAreRefusedWithWhereAndWhy)
{
    // Reused inside the larger texts below, so that an accepted row and its refused neighbour
    // share the same spot or spout.
    const std::string spot =
        R"({"name": "Spot", "components": [{"type": "BoxCollider"}, {"type": "HitPoint"}]})";
    const std::string spout = R"({"name": "Spout", "components": [{"type": "FluidHitPoint"}]})";
    struct Case
    {
        const char* what;
        std::string json;
        // A fragment of the message is enough, which is why some rows leave out the file name at
        // the front.
        const char* error; // "" when it loads
    };
    // Indexes count from zero in the order of the JSON list: in the wave without a body the
    // behaviour is the second component, hence components[1]. The spout under "Pipe" is a
    // grandchild of the fluid obstacle and does not count, since only direct children do.
    const Case CASES[] = {
        {"a barrier with a spot",
         R"({"name": "Barrier", "components": [{"type": "BarrierObstacle", "hitPoints": ["Spot"]}], "children": [)" +
             spot + "]}",
         ""},
        {"a barrier without spots", R"({"name": "Barrier", "components": [{"type": "BarrierObstacle"}]})",
         "test.json: components[0]: hitPoints: a barrier needs at least one spot"},
        {"a barrier below the root",
         R"({"name": "Stage", "children": [{"name": "Gate", "components": [{"type": "BarrierObstacle", "hitPoints": []}]}]})",
         "test.json: children[0].components[0]: hitPoints"},
        {"a fluid obstacle with a spout",
         R"({"name": "Leak", "components": [{"type": "FluidObstacle"}], "children": [)" + spout + "]}", ""},
        {"a fluid obstacle whose spout is too deep",
         R"({"name": "Leak", "components": [{"type": "FluidObstacle"}], "children": [{"name": "Pipe", "children": [)" +
             spout + "]}]}",
         "components[0]: a fluid obstacle needs at least one child with a FluidHitPoint"},
        {"a shock wave with its trigger and kinematic body",
         R"({"name": "Wave", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "Rigidbody", "isKinematic": true}, {"type": "ShockWaveBehaviour"}]})",
         ""},
        {"a shock wave without a body",
         R"({"name": "Wave", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "ShockWaveBehaviour"}]})",
         "components[1]: the wave's object needs a Rigidbody"},
        {"a shock wave without a collider",
         R"({"name": "Wave", "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "ShockWaveBehaviour"}]})",
         "components[1]: the wave's object needs a trigger collider"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        std::string error = Build(c.json);
        // An empty expected text needs its own branch: find("") matches at position 0 in whatever
        // error came back, so a refused prefab would pass.
        if (*c.error == '\0')
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
