/*
 * Checks how the parts of a foam blob burst from its centre, grow, get reused and are resized.
 * ExpectBurstAt works out each part's place from the targetTime and targetPosition stored in its
 * own foamCases entry, so the tests hold for whatever values a blob has drawn. Blobs come from
 * LevelController::SpawnFoam, and their animation is then driven by stepping frames.
 */
#include "engine/scene/Time.h"
#include "tests/game/hits/HitsFixture.h"

#include <algorithm>

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

class FoamTest : public HitsFixture
{
protected:
    // Passed as both ends of SpawnFoam's size range, which leaves a single possible size to
    // compare with.
    static constexpr float SIZE = 1.4f;

    // Keeps the order of foamCases, so two equal lists mean that each case has kept its own
    // transform.
    static std::vector<Transform*> Parts(const FoamBehaviour* blob)
    {
        std::vector<Transform*> parts;
        for (const FoamBehaviour::FoamCase& c : blob->foamCases)
            parts.push_back(c.targetTransform.Get());
        return parts;
    }
    /// Every part where the burst puts it at a progress (position linear, scale full at its targetTime).
    static void ExpectBurstAt(const FoamBehaviour* blob, float progress, float size)
    {
        for (const FoamBehaviour::FoamCase& c : blob->foamCases) {
            Transform* t = c.targetTransform.Get();
            // Scale runs ahead of position. With targetTime 0.5, progress 0.25 gives half the size
            // at a quarter of the way out, and progress 0.5 gives full size at half the way.
            float q = std::clamp(progress / c.targetTime, 0.0f, 1.0f);
            EXPECT_NEAR(t->localScale().x, size * q, 1e-4f) << "targetTime " << c.targetTime;
            EXPECT_LT(Vector3::Distance(t->localPosition(), c.targetPosition * std::min(progress, 1.0f)),
                      1e-4f);
        }
    }
};

TEST_F(FoamTest, ABlobBurstsOutAndGrowsToItsSizeWithinScaleTime)
{
    Transform* limb = GameObject::Create("Limb")->transform();
    limb->SetPosition({2, 1, 3});
    FoamBehaviour* blob = LevelController::SpawnFoam({2, 1.2f, 3}, SIZE, SIZE, limb);
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->transform()->parent(), limb);
    EXPECT_EQ(blob->transform()->position(), Vector3(2, 1.2f, 3));
    ASSERT_EQ(static_cast<int>(blob->foamCases.size()), blob->elementsAmount);
    ExpectBurstAt(blob, 0.0f, SIZE);
    for (const FoamBehaviour::FoamCase& c : blob->foamCases) {
        EXPECT_GE(c.targetTime, FoamBehaviour::MIN_TARGET_TIME);
        EXPECT_LE(c.targetTime, FoamBehaviour::MAX_TARGET_TIME);
        EXPECT_LE(c.targetPosition.magnitude(), blob->radius + 1e-5f);
    }

    const int frames = 12; // 0.2 s: parts with an early target time are full while all still move out
    StepFrames(frames);
    ExpectBurstAt(blob, frames * FRAME / FoamBehaviour::SCALE_TIME, SIZE);

    // Steps the rest of the burst and one frame more, so that the routine has taken its last step
    // and ended.
    StepSeconds(FoamBehaviour::SCALE_TIME - frames * FRAME + FRAME);
    EXPECT_FALSE(blob->animationRoutine.IsRunning());
    ExpectBurstAt(blob, 1.0f, SIZE);
}

TEST_F(FoamTest, SpawningAgainReusesTheSamePartsFromTheCentre)
{
    FoamBehaviour* blob = LevelController::SpawnFoam({0, 1, 0}, SIZE, SIZE, nullptr);
    std::vector<Transform*> first = Parts(blob);
    StepSeconds(FoamBehaviour::SCALE_TIME + 0.1f);
    // Called on the blob itself and not through the pool, to see the same object start over. A
    // second set of parts would raise the child count above elementsAmount.
    blob->Spawn(SIZE);
    EXPECT_EQ(Parts(blob), first);
    EXPECT_EQ(blob->transform()->childCount(), blob->elementsAmount);
    ExpectBurstAt(blob, 0.0f, SIZE);
    for (Transform* part : first)
        EXPECT_TRUE(part->gameObject()->activeSelf());
}

TEST_F(FoamTest, TwoQuickResizesGrowTheBlobFromTheFirstsTarget)
{
    FoamBehaviour* blob = LevelController::SpawnFoam({0, 1, 0}, SIZE, SIZE, nullptr);
    StepFrames(5); // still bursting
    blob->Resize(1.2f);
    // The burst is cut short: the next growth starts at its target size.
    for (const FoamBehaviour::FoamCase& c : blob->foamCases)
        EXPECT_NEAR(c.startLocalScale.x, SIZE, 1e-5f);
    StepFrames(2);
    // Arrives two frames into the first growth and builds on its target, not on the scale reached
    // so far: 1.4 * 1.2 = 1.68, then 1.68 * 1.2 = 2.016, which is SIZE * 1.44.
    blob->Resize(1.2f);
    StepSeconds(FoamBehaviour::SCALE_TIME + FRAME);
    for (const FoamBehaviour::FoamCase& c : blob->foamCases)
        EXPECT_NEAR(c.targetTransform->localScale().x, SIZE * 1.44f, 1e-4f);
}

TEST_F(FoamTest, TwoRequestsInOneFrameGetTwoBlobs)
{
    FoamBehaviour* a = LevelController::SpawnFoam({0, 1, 0}, 1.0f, 2.0f, nullptr);
    // No frame passes between the requests, so the first blob has to count as taken from the
    // moment it is spawned.
    FoamBehaviour* b = LevelController::SpawnFoam({1, 1, 0}, 1.0f, 2.0f, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    float size = a->foamCases[0].targetScale.x;
    EXPECT_GE(size, 1.0f);
    EXPECT_LE(size, 2.0f);
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
