/*
 * Checks that PoolGeneric keeps its component list in step with its object list, index by index,
 * while objects are taken, replaced, added and removed. The pools are private to a test and are
 * not registered by name, but they still use the fixture's live PoolManager, which counts and
 * numbers what they create. A pool fills itself on the first take if Initialize was not called
 * before.
 */
#include "tests/core/pool/PoolFixture.h"

#include "engine/base/Random.h"

using namespace Engine;

namespace Lumora::Testing {
namespace {

using PoolGenericTest = PoolFixture;

/// Every component entry belongs to the object at the same index.
template <class T> void ExpectAligned(const PoolGeneric<T>& pool)
{
    // Comes first because the loop uses one index for both lists. A failed ASSERT leaves this
    // helper only; the calling test carries on.
    ASSERT_EQ(pool.PooledComponents().size(), pool.PooledObjects().size());
    for (size_t i = 0; i < pool.PooledObjects().size(); ++i) {
        GameObject* object = pool.PooledObjects()[i].Get();
        ASSERT_NE(object, nullptr) << "index " << i;
        EXPECT_EQ(pool.PooledComponents()[i].Get(), object->GetComponent<T>()) << "index " << i;
    }
}

TEST_F(PoolGenericTest, ReplacedObjectKeepsComponentsAligned)
{
    PoolGeneric<PoolProbe> pool(PoolSettings("Probes", MakeTemplate("Probe", 7), 3, true));
    PoolProbe* first = pool.GetPooledComponent();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, 7);
    EXPECT_EQ(first->gameObject(), pool.PooledObjects()[0].Get());
    ExpectAligned(pool);

    // Slot 0 is in use and slot 1 is now dead, so the next take stops at slot 1 and puts a new
    // object there instead of moving on to the free slot 2.
    Object::DestroyImmediate(pool.PooledObjects()[1].Get());
    PoolProbe* replaced = pool.GetPooledComponent(Vector3(1, 1, 1));
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->gameObject(), pool.PooledObjects()[1].Get());
    EXPECT_EQ(replaced->transform()->position(), Vector3(1, 1, 1));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Destroyed pool object located: Probe"));
    ExpectAligned(pool);

    // A replacement made through the object call stays aligned too.
    Object::DestroyImmediate(pool.PooledObjects()[2].Get());
    GameObject* object = pool.GetPooledObject();
    EXPECT_EQ(object, pool.PooledObjects()[2].Get());
    ExpectAligned(pool);

    // Growth: the component of the object appended last.
    PoolProbe* grown = pool.GetPooledComponent();
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->gameObject(), pool.PooledObjects().back().Get());
    ExpectAligned(pool);

    Object::DestroyImmediate(pool.PooledObjects()[0].Get());
    pool.DeleteAllNullRefsInSpawnedObjects();
    // Four slots after the growth, less the destroyed one. Unlike a take, this call removes the
    // dead slot and the later ones move down.
    EXPECT_EQ(pool.PooledObjects().size(), 3u);
    ExpectAligned(pool);
}

TEST_F(PoolGenericTest, GetPooledComponentsTakesFreeObjectsThenGrows)
{
    // Restarts the running number so that the object names checked below are predictable.
    PoolManager::instance->spawnedObjectAmount = 0;
    PoolGeneric<PoolProbe> pool(PoolSettings("Probes", MakeTemplate("Probe"), 3, false));
    PoolProbe* inUse = pool.GetPooledComponent();

    // Slot 0 is in use, so the four come from free slots 1 and 2 plus two new objects. The first
    // three objects took numbers 1 to 3, which makes the new ones e4 and e5.
    std::vector<PoolProbe*> got = pool.GetPooledComponents(4, false);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], pool.PooledComponents()[1].Get());
    EXPECT_EQ(got[1], pool.PooledComponents()[2].Get());
    EXPECT_EQ(got[2]->gameObject()->name, "Probe e4") << "grows even when the pool may not";
    EXPECT_EQ(got[3]->gameObject()->name, "Probe e5");
    for (PoolProbe* p : got) {
        EXPECT_NE(p, inUse);
        EXPECT_TRUE(p->gameObject()->activeSelf()) << "always activated";
    }
    ExpectAligned(pool);
}

TEST_F(PoolGenericTest, ObjectWithoutTheComponentIsReportedAndKeepsItsSlot)
{
    // The template carries a PoolProbe, so the lookup of PoolOtherProbe fails once for each of the
    // two objects.
    PoolGeneric<PoolOtherProbe> pool(PoolSettings("Wrong", MakeTemplate("Probe"), 2, true));
    pool.Initialize();
    EXPECT_EQ(
        log->Count("There's no attached component of type: Lumora::Testing::PoolOtherProbe on prefab at pool "
                   "called: Wrong"),
        2);
    ASSERT_EQ(pool.PooledComponents().size(), 2u);
    // Null here does not mean that nothing was taken: slot 0 is activated all the same, and its
    // component entry is simply empty.
    EXPECT_EQ(pool.GetPooledComponent(), nullptr);
    EXPECT_TRUE(pool.PooledObjects()[0]->activeSelf()) << "the object itself was handed out";
}

TEST_F(PoolGenericTest, MultiTypePickUsesOneToHundred)
{
    // A fixed seed makes the sequence of picks repeatable.
    Random::InitState(99);
    // Weights of 10 and 10: values above 20 fall outside and go to the first template.
    PoolGeneric<PoolProbe> pool(
        PoolSettings("Fx", {{MakeTemplate("A", 1), 10, false}, {MakeTemplate("B", 2), 10, false}}, 1, true));
    int firsts = 0;
    const int PICKS = 2000;
    for (int i = 0; i < PICKS; ++i) {
        PoolProbe* p = pool.GetPooledComponent(PooledObjectSettings());
        ASSERT_NE(p, nullptr);
        if (p->value == 1) ++firsts;
        // Makes the object free again, so that the next pick can reuse it.
        p->gameObject()->SetActive(false);
    }
    // The pick is a number from 1 to 100. The first template gets 1 to 10 by weight and 21 to 100
    // by fallback, 90 in all, so about 1800 of 2000 picks, give or take 60.
    EXPECT_NEAR(firsts, PICKS * 0.9, PICKS * 0.03);
    EXPECT_TRUE(log->ContainsFragment(") is out of weights sum range at pool: \"Fx\""));

    // Names the template by index, so the weights play no part.
    PoolProbe* b = pool.GetMultiPooledComponentByIndex(1, PooledObjectSettings());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->value, 2);
    for (int t = 0; t < 2; ++t) {
        ASSERT_EQ(pool.MultiPooledComponents()[t].size(), pool.MultiPooledObjects()[t].size());
        for (size_t i = 0; i < pool.MultiPooledObjects()[t].size(); ++i) {
            EXPECT_EQ(pool.MultiPooledComponents()[t][i].Get(),
                      pool.MultiPooledObjects()[t][i]->GetComponent<PoolProbe>());
        }
    }
}

TEST_F(PoolGenericTest, ForEachVisitsInOrderAndClearEmptiesComponents)
{
    PoolGeneric<PoolProbe> pool(PoolSettings("Probes", MakeTemplate("Probe"), 3, true));
    pool.Initialize();
    std::vector<PoolProbe*> seen;
    pool.ForEach([&](PoolProbe& p) { seen.push_back(&p); });
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(seen[i], pool.PooledComponents()[i].Get());

    pool.Clear();
    EXPECT_TRUE(pool.PooledComponents().empty());
    PoolProbe* fresh = pool.GetPooledComponent();
    ASSERT_NE(fresh, nullptr);
    // Component entries left over from before Clear would show up here as a longer list or as
    // wrong pairs.
    ExpectAligned(pool);
}

} // namespace
} // namespace Lumora::Testing
