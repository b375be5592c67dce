/*
 * Exercises the object pool through its public calls: requesting objects by free slot, index or
 * random weight, growing, clearing, returning, and reporting missing templates. An object counts
 * as free once its own active flag is off, so the tests give one back with SetActive(false) and
 * watch which object the next request yields. Object names carry a number from a counter on the
 * shared PoolManager instance, which is why tests that check numbered names set it to zero before
 * building a pool. Most tests walk a table of cases and build a new pool for each, so no slots
 * carry over.
 */
#include "tests/core/pool/PoolFixture.h"

#include "engine/base/Random.h"

#include <map>

using namespace Engine;

namespace Lumora::Testing {
namespace {

using PoolTest = PoolFixture;

// Accepts null so that a request that yields nothing can be compared in the same expectation as
// one that yields a named object.
std::string NameOf(const GameObject* object)
{
    return object ? object->name : std::string("<none>");
}

// With size 3, requests one to three take slots 0, 1 and 2 in order. The fourth finds no free
// slot: a growing pool adds an object and hands it out, a fixed one returns null and keeps its
// size.
TEST_F(PoolTest, HandsOutInCreationOrderThenGrowsOrReturnsNone)
{
    struct Case
    {
        bool willGrow;
        const char* fourth;
        int sizeAfter;
    };
    // The three initial objects use up numbers 1 to 3, so the grown one is number 4, and the extra
    // "e" in "Bullet e4" marks an object added after the first fill.
    const Case CASES[] = {{true, "Bullet e4", 4}, {false, "<none>", 3}};
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.willGrow ? "growing" : "fixed");
        // The counter lives on the manager, not on the pool, so without this reset the second case
        // would go on numbering where the first one stopped.
        PoolManager::instance->spawnedObjectAmount = 0;
        Pool pool(PoolSettings("Bullets", MakeTemplate("Bullet"), 3, c.willGrow));
        // The fill is put off until the first request, so a pool that is built but not used
        // creates no objects.
        EXPECT_FALSE(pool.Inited()) << "constructing does not fill";

        GameObject* first = pool.GetPooledObject();
        GameObject* second = pool.GetPooledObject();
        GameObject* third = pool.GetPooledObject();
        ASSERT_EQ(pool.PooledObjects().size(), 3u);
        EXPECT_EQ(first, pool.PooledObjects()[0].Get());
        EXPECT_EQ(second, pool.PooledObjects()[1].Get());
        EXPECT_EQ(third, pool.PooledObjects()[2].Get());
        EXPECT_EQ(NameOf(first), "Bullet 1");
        EXPECT_EQ(NameOf(third), "Bullet 3");
        EXPECT_TRUE(first->activeSelf() && second->activeSelf() && third->activeSelf());

        EXPECT_EQ(NameOf(pool.GetPooledObject()), c.fourth);
        EXPECT_EQ(pool.PooledObjects().size(), static_cast<size_t>(c.sizeAfter));

        // Giving the second one back makes it the next one handed out, not a new one.
        second->SetActive(false);
        // The slot search starts over from the front on each request: slot 0 is still in use, so
        // the freed slot 1 comes first, and a growing pool has no need to add a fifth object.
        EXPECT_EQ(pool.GetPooledObject(), second);
        EXPECT_EQ(pool.PooledObjects().size(), static_cast<size_t>(c.sizeAfter));
    }
}

// The two request methods judge "free" differently. An object whose own flag is on but whose
// parent is off is taken for GetPooledObject and free for GetHierarchyPooledObject.
TEST_F(PoolTest, HierarchyTestCountsObjectsUnderInactiveParentsAsFree)
{
    // One slot and no growth leave a single possible answer, so each request yields either this
    // object or null.
    Pool pool(PoolSettings("Marks", MakeTemplate("Mark"), 1, false));
    GameObject* holder = GameObject::Create("Holder");
    GameObject* mark = pool.GetPooledObject(PooledObjectSettings().SetParrent(holder->transform()));
    ASSERT_NE(mark, nullptr);
    holder->SetActive(false);
    ASSERT_TRUE(mark->activeSelf());
    ASSERT_FALSE(mark->activeInHierarchy());

    EXPECT_EQ(pool.GetPooledObject(), nullptr) << "own flag still on: in use";
    // The object is still parented to the inactive holder here, and the requested position is
    // applied as a world position before it is handed out.
    EXPECT_EQ(pool.GetHierarchyPooledObject(Vector3(0, 5, 0)), mark);
    EXPECT_EQ(mark->transform()->position(), Vector3(0, 5, 0));
}

// The setters record what to apply and the pool applies it in a fixed sequence: parent, world
// position, then local position. The order in which the setters are chained makes no difference,
// as the third case shows by chaining them the other way round.
TEST_F(PoolTest, PlacementStepsApplyInOrder)
{
    GameObject* holder = GameObject::Create("Holder");
    holder->transform()->SetPosition(Vector3(10, 0, 0));
    holder->transform()->SetLocalScale(Vector3(2, 2, 2));
    Transform* parent = holder->transform();

    struct Case
    {
        const char* what;
        PooledObjectSettings settings;
        Vector3 world;
        Vector3 local;
        Vector3 scale; // re-parenting keeps the world scale
        bool active;
    };
    // The holder sits at (10, 0, 0) with scale 2. Local (1, 0, 0) therefore lands at 10 + 1 * 2 =
    // 12, and world (1, 2, 3) becomes local (-9 / 2, 2 / 2, 3 / 2) = (-4.5, 1, 1.5). An item left
    // at the world origin gets local x -10 / 2 = -5. Re-parenting turns a local scale of 1 into 1
    // / 2 = 0.5, unless a local scale is set afterwards.
    const Case CASES[] = {
        // The local position is relative to the new parent: re-parenting came first.
        {"parent then local position",
         PooledObjectSettings().SetParrent(parent).SetLocalPosition(Vector3(1, 0, 0)), Vector3(12, 0, 0),
         Vector3(1, 0, 0), Vector3(0.5f, 0.5f, 0.5f), true},
        // The world position set after re-parenting holds.
        {"parent then world position",
         PooledObjectSettings(false).SetParrent(parent).SetPosition(Vector3(1, 2, 3)), Vector3(1, 2, 3),
         Vector3(-4.5f, 1, 1.5f), Vector3(0.5f, 0.5f, 0.5f), false},
        // Local position comes after the world position.
        {"world then local position",
         PooledObjectSettings().SetLocalPosition(Vector3(0, 0, 7)).SetPosition(Vector3(4, 4, 4)),
         Vector3(0, 0, 7), Vector3(0, 0, 7), Vector3(1, 1, 1), true},
        {"uniform local scale", PooledObjectSettings().SetParrent(parent).SetLocalScale(3.0f),
         Vector3(0, 0, 0), Vector3(-5, 0, 0), Vector3(3, 3, 3), true},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        // A single slot without growth makes the last check of the loop decisive: a second request
        // can return this same item or null, nothing else.
        Pool pool(PoolSettings("Items", MakeTemplate("Item"), 1, false));
        GameObject* item = pool.GetPooledObject(c.settings);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->transform()->position(), c.world);
        EXPECT_EQ(item->transform()->localPosition(), c.local);
        EXPECT_EQ(item->transform()->localScale(), c.scale);
        EXPECT_EQ(item->activeSelf(), c.active);
        // A case that sets no parent must leave the item at the root, since this pool has no
        // container either.
        EXPECT_EQ(item->transform()->parent(), c.settings.ApplyParrent() ? parent : nullptr);
        // Left inactive means still free: the next request hands out the same object.
        EXPECT_EQ(pool.GetPooledObject() == item, !c.active);
    }
}

// Each case tilts by 30 degrees under a parent turned by 90. A local rotation is combined with the
// parent's, a world rotation stands as given, and the Euler setters must agree with the quaternion
// ones.
TEST_F(PoolTest, LocalRotationIsRelativeToTheParentWorldRotationIsNot)
{
    GameObject* holder = GameObject::Create("Holder");
    holder->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    Transform* parent = holder->transform();
    const Quaternion tilt = Quaternion::Euler(30, 0, 0);

    struct Case
    {
        const char* what;
        PooledObjectSettings settings;
        Quaternion world;
    };
    // The parent's rotation goes on the left of the product: quaternion multiplication is not
    // commutative, so tilt * parent would describe another orientation.
    const Case CASES[] = {
        {"local euler", PooledObjectSettings().SetParrent(parent).SetLocalEulerRotation(Vector3(30, 0, 0)),
         parent->rotation() * tilt},
        {"world euler", PooledObjectSettings().SetParrent(parent).SetEulerRotation(Vector3(30, 0, 0)), tilt},
        {"local quaternion", PooledObjectSettings().SetParrent(parent).SetLocalRotation(tilt),
         parent->rotation() * tilt},
        {"world quaternion", PooledObjectSettings().SetParrent(parent).SetRotation(tilt), tilt},
        // The local rotation step runs after the world one and wins.
        {"world then local",
         PooledObjectSettings().SetParrent(parent).SetLocalRotation(tilt).SetRotation(tilt),
         parent->rotation() * tilt},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        Pool pool(PoolSettings("Items", MakeTemplate("Item"), 1, false));
        GameObject* item = pool.GetPooledObject(c.settings);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->transform()->rotation(), c.world);
    }
}

/// Template names handed out by `picks` random requests (each object given back at once).
std::map<std::string, int> CountPicks(Pool& pool, int picks)
{
    std::map<std::string, int> counts;
    for (int i = 0; i < picks; ++i) {
        // Passing settings, even empty ones, selects the overload that the multi-template pools in
        // this file are asked through.
        GameObject* object = pool.GetPooledObject(PooledObjectSettings());
        // Requests that yield nothing are counted too, so the counts add up to the number of picks
        // whatever the pool does.
        if (!object) {
            ++counts["<none>"];
            continue;
        }
        // Names look like "A 1" or "A e5", so cutting at the first space leaves the template name
        // "A".
        ++counts[object->name.substr(0, object->name.find(' '))];
        // Giving the object back before the next pick keeps one object in use at a time, so the
        // pool has no reason to grow.
        object->SetActive(false);
    }
    return counts;
}

TEST_F(PoolTest, RandomPickFollowsWeights)
{
    // A fixed seed makes the sequence of picks repeat, so the tolerance check below gives the same
    // result on each run.
    Random::InitState(2024);
    Pool pool(
        PoolSettings("Splashes", {{MakeTemplate("A"), 70, false}, {MakeTemplate("B"), 30, false}}, 2, true));
    std::map<std::string, int> counts = CountPicks(pool, 10000);
    // For 10000 picks at 70 percent the standard deviation is about 46 (the root of 10000 * 0.7 *
    // 0.3), so a margin of 250 is more than five deviations wide.
    EXPECT_NEAR(counts["A"], 7000, 250);
    EXPECT_NEAR(counts["B"], 3000, 250);
    // The sum also shows that no request came back empty.
    EXPECT_EQ(counts["A"] + counts["B"], 10000);
    EXPECT_EQ(pool.MultiPooledObjects()[0].size(), 2u) << "objects given back are reused";

    struct Case
    {
        int weightA, weightB, weightC;
    };
    // The zero weight takes the first, middle and last place in turn, because an off-by-one error
    // in walking the running sum would show at just one of these borders.
    const Case ZERO_CASES[] = {{0, 50, 50}, {50, 0, 50}, {50, 50, 0}};
    for (const Case& c : ZERO_CASES) {
        Pool weighted(PoolSettings("W",
                                   {{MakeTemplate("A"), c.weightA, false},
                                    {MakeTemplate("B"), c.weightB, false},
                                    {MakeTemplate("C"), c.weightC, false}},
                                   1, true));
        std::map<std::string, int> picked = CountPicks(weighted, 600);
        // The comparison works both ways: a template with weight 0 must not be picked, and one
        // with weight 50 must turn up at least once in 600 picks.
        EXPECT_EQ(picked["A"] == 0, c.weightA == 0);
        EXPECT_EQ(picked["B"] == 0, c.weightB == 0);
        EXPECT_EQ(picked["C"] == 0, c.weightC == 0);
    }
}

// When the weights add up to zero no template can match the drawn number. The pool then logs an
// error naming the number and the pool, and falls back to template 0 instead of returning null.
TEST_F(PoolTest, WeightsAddingUpToZeroLogAndUseTheFirstTemplate)
{
    Pool pool(PoolSettings("Zero", {{MakeTemplate("A"), 0, false}, {MakeTemplate("B"), 0, false}}, 1, true));
    GameObject* object = pool.GetPooledObject(PooledObjectSettings());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object, pool.MultiPooledObjects()[0][0].Get());
    EXPECT_TRUE(log->Contains(
        LogLevel::Error, "[Pool Manager] Random value(1) is out of weights sum range at pool: \"Zero\""));
}

// The first request fills the lists of both templates, even though it asks for index 1 alone. The
// numbers run through the templates in order: A 1, A 2, B 3, B 4. The third request for B finds
// both in use and adds "B e5" to that list, leaving A's list at 2.
TEST_F(PoolTest, MultiPoolByIndexFillsEveryTemplateAndGrowsThatTemplate)
{
    PoolManager::instance->spawnedObjectAmount = 0;
    Pool pool(PoolSettings("Fx", {{MakeTemplate("A"), 50, false}, {MakeTemplate("B"), 50, false}}, 2, true));
    GameObject* b1 = pool.GetMultiPooledObjectByIndex(1, PooledObjectSettings());
    GameObject* b2 = pool.GetMultiPooledObjectByIndex(1, PooledObjectSettings());
    GameObject* b3 = pool.GetMultiPooledObjectByIndex(1, PooledObjectSettings());
    EXPECT_EQ(NameOf(b1), "B 3") << "A's two objects were made first";
    EXPECT_EQ(NameOf(b2), "B 4");
    EXPECT_EQ(NameOf(b3), "B e5");
    EXPECT_EQ(pool.MultiPooledObjects()[0].size(), 2u);
    EXPECT_EQ(pool.MultiPooledObjects()[1].size(), 3u);

    // Two templates give the valid indices 0 and 1, so 2 is the first one past the end. It is
    // logged and answered with null.
    EXPECT_EQ(pool.GetMultiPooledObjectByIndex(2, PooledObjectSettings()), nullptr);
    EXPECT_TRUE(log->ContainsFragment("Template index 2 is out of range at pool: \"Fx\""));

    // Destroyed objects of a multi-type pool are not replaced.
    Object::DestroyImmediate(pool.MultiPooledObjects()[0][0].Get());
    // The result is of no interest here; what matters is that a request for this template leaves
    // the destroyed slot empty, unlike in a single-type pool.
    pool.GetMultiPooledObjectByIndex(0, PooledObjectSettings());
    EXPECT_FALSE(pool.MultiPooledObjects()[0][0]);
}

// Weights share out 100. Locked entries keep theirs, and the unlocked ones split the rest evenly
// whatever they held before.
TEST_F(PoolTest, RecalculateWeightsSharesWhatTheLockedLeave)
{
    struct Case
    {
        std::vector<std::pair<int, bool>> before; // weight, locked
        std::vector<int> after;
    };
    // With 30 locked, 70 is split three ways: 23 each, and the left-over 1 goes to the first
    // unlocked entry, giving 24. Two locked entries adding up to 50 stay as they are. Locked
    // weights of 130 leave nothing to share, so the unlocked entry gets 0 and not a negative
    // number. An empty list must pass without a division by zero.
    const Case CASES[] = {
        {{{30, true}, {10, false}, {10, false}, {10, false}}, {30, 24, 23, 23}},
        {{{10, false}, {90, true}, {0, false}}, {5, 90, 5}},
        {{{20, true}, {30, true}}, {20, 30}},
        {{{70, true}, {60, true}, {5, false}}, {70, 60, 0}},
        {{}, {}},
    };
    for (const Case& c : CASES) {
        std::vector<MultiPoolTemplate> list;
        for (auto [weight, locked] : c.before)
            list.emplace_back(nullptr, weight, locked);
        // The settings and the pool each have their own RecalculateWeights. Both start from the
        // same list, so the two must stay in step.
        PoolSettings settings("W", list, 1, true);
        settings.RecalculateWeights();
        Pool pool(PoolSettings("W", list, 1, true));
        pool.RecalculateWeights();
        ASSERT_EQ(settings.multiPoolTemplatesList.size(), c.after.size());
        for (size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_EQ(settings.multiPoolTemplatesList[i].weight, c.after[i]) << "settings entry " << i;
            EXPECT_EQ(pool.MultiPoolTemplateByIndex(static_cast<int>(i)).weight, c.after[i])
                << "pool entry " << i;
            EXPECT_EQ(settings.multiPoolTemplatesList[i].isWeightLocked, c.before[i].second);
        }
    }
}

// Slot 0 is in use, so the search reaches the destroyed slot 1 and refills it on the spot. This
// works in a fixed pool because the size stays 3, and the name has no "e" since this is a
// replacement, not growth.
TEST_F(PoolTest, DestroyedSingleEntryIsReplacedAtItsIndex)
{
    PoolManager::instance->spawnedObjectAmount = 0;
    Pool pool(PoolSettings("Bullets", MakeTemplate("Bullet"), 3, false));
    pool.Initialize();
    GameObject* first = pool.GetPooledObject();
    Object::DestroyImmediate(pool.PooledObjects()[1].Get());

    GameObject* next = pool.GetPooledObject();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next, pool.PooledObjects()[1].Get());
    EXPECT_EQ(next->name, "Bullet 4");
    EXPECT_EQ(pool.PooledObjects()[0].Get(), first);
    EXPECT_EQ(pool.PooledObjects().size(), 3u);
}

// Clear empties the lists but leaves the pool initialised. The next request therefore does not
// fill it to its configured size again; it finds no free slot and takes the growth path, which
// adds a single object.
TEST_F(PoolTest, ClearedPoolGrowsOneObjectAtATime)
{
    PoolManager::instance->spawnedObjectAmount = 0;
    Pool growing(PoolSettings("Bullets", MakeTemplate("Bullet"), 3, true));
    growing.Initialize();
    // A Ref can be tested after its object has been destroyed, which a raw pointer does not allow.
    Ref<GameObject> old(growing.PooledObjects()[0].Get());
    growing.Clear();
    EXPECT_TRUE(growing.Inited());
    EXPECT_TRUE(growing.PooledObjects().empty());
    GameObject* fresh = growing.GetPooledObject();
    // Three objects were made before the clear and the counter is not set back, so the next number
    // is 4.
    EXPECT_EQ(NameOf(fresh), "Bullet e4");
    EXPECT_EQ(growing.PooledObjects().size(), 1u);
    StepFrames(1);
    EXPECT_FALSE(old) << "cleared objects are destroyed";

    Pool fixed(PoolSettings("Fixed", MakeTemplate("Shell"), 2, false));
    fixed.Initialize();
    fixed.Clear();
    // Without growth a cleared pool has no way to gain an object, so it stays empty.
    EXPECT_EQ(fixed.GetPooledObject(), nullptr);

    Pool multi(
        PoolSettings("Multi", {{MakeTemplate("A"), 50, false}, {MakeTemplate("B"), 50, false}}, 2, true));
    multi.Initialize();
    multi.Clear();
    // The outer list keeps one entry per template, so requests by index stay valid after a clear.
    ASSERT_EQ(multi.MultiPooledObjects().size(), 2u);
    EXPECT_TRUE(multi.MultiPooledObjects()[0].empty() && multi.MultiPooledObjects()[1].empty());
    ASSERT_NE(multi.GetMultiPooledObjectByIndex(1, PooledObjectSettings()), nullptr);
    EXPECT_EQ(multi.MultiPooledObjects()[1].size(), 1u);
}

TEST_F(PoolTest, ReturnToPoolEverythingAndResetParrents)
{
    GameObject* container = GameObject::Create("Container");
    GameObject* holder = GameObject::Create("Holder");
    struct Case
    {
        Transform* container;
        bool resetParrent;
        Transform* parentAfter;
    };
    // With no reset the items stay under the holder. With a reset they go to the pool's container,
    // or to the root when the pool has none.
    const Case CASES[] = {
        {nullptr, false, holder->transform()},
        {nullptr, true, nullptr},
        {container->transform(), true, container->transform()},
    };
    for (const Case& c : CASES) {
        Pool pool(PoolSettings("Items", MakeTemplate("Item"), 2, false, c.container));
        GameObject* a = pool.GetPooledObject(PooledObjectSettings().SetParrent(holder->transform()));
        GameObject* b = pool.GetPooledObject(PooledObjectSettings().SetParrent(holder->transform()));
        pool.ReturnToPoolEverything(c.resetParrent);
        for (GameObject* o : {a, b}) {
            EXPECT_FALSE(o->activeSelf());
            EXPECT_EQ(o->transform()->parent(), c.parentAfter);
        }
    }

    Pool pool(PoolSettings("Items", MakeTemplate("Item"), 2, false, container->transform()));
    GameObject* a = pool.GetPooledObject(PooledObjectSettings().SetParrent(holder->transform()));
    // This is the re-parenting half of the return alone: it covers items in use without switching
    // them off.
    pool.ResetParrents();
    EXPECT_EQ(a->transform()->parent(), container->transform());
    EXPECT_TRUE(a->activeSelf()) << "active states unchanged";
    EXPECT_FALSE(pool.PooledObjects()[1]->activeSelf());
}

// Entries 2 and 3 are neighbours, so a removal loop that steps over the element after an erased
// one would miss one of them. One log line is expected for each of the three.
TEST_F(PoolTest, DeleteAllNullRefsDropsDestroyedEntries)
{
    Pool pool(PoolSettings("Bullets", MakeTemplate("Bullet"), 4, false));
    pool.Initialize();
    // The survivor moves from index 1 to index 0, so it is remembered by reference and not by
    // index.
    Ref<GameObject> kept(pool.PooledObjects()[1].Get());
    Object::DestroyImmediate(pool.PooledObjects()[0].Get());
    Object::DestroyImmediate(pool.PooledObjects()[2].Get());
    Object::DestroyImmediate(pool.PooledObjects()[3].Get());
    pool.DeleteAllNullRefsInSpawnedObjects();
    ASSERT_EQ(pool.PooledObjects().size(), 1u);
    EXPECT_EQ(pool.PooledObjects()[0], kept);
    EXPECT_EQ(log->Count("Found null ref in pool: Bullets"), 3);
}

// A pool without a template cannot fill, so it stays uninitialised and each request tries again
// and logs again.
TEST_F(PoolTest, MissingTemplatesAreReported)
{
    Pool single(PoolSettings("Empty", nullptr, 3, true));
    EXPECT_EQ(single.GetPooledObject(), nullptr);
    EXPECT_EQ(single.GetPooledObject(), nullptr);
    EXPECT_FALSE(single.Inited());
    EXPECT_EQ(log->Count("[PoolManager] There's no attached prefab at pool: \"Empty\""), 2)
        << "once per request";
    EXPECT_EQ(PoolManager::SpawnedObjectsAmount(), 0);

    // In a multi-type pool the missing template costs just its own list. That list stays empty,
    // and a request for its index returns null even though the pool may grow.
    Pool multi(PoolSettings("Half", {{nullptr, 50, false}, {MakeTemplate("B"), 50, false}}, 2, true));
    multi.Initialize();
    EXPECT_TRUE(multi.Inited()) << "one template is enough";
    // The multi-type message reads "not attached" where the single-type one reads "no attached",
    // so each count matches its own wording.
    EXPECT_EQ(log->Count("[PoolManager] There's not attached prefab at pool: \"Half\""), 1);
    EXPECT_EQ(multi.MultiPooledObjects()[0].size(), 0u);
    EXPECT_EQ(multi.MultiPooledObjects()[1].size(), 2u);
    EXPECT_EQ(multi.GetMultiPooledObjectByIndex(0, PooledObjectSettings()), nullptr);
}

TEST_F(PoolTest, IsAllTemplatesAssigned)
{
    GameObject* t = MakeTemplate("T");
    struct Case
    {
        PoolSettings settings;
        bool assigned;
    };
    // An empty template list counts as fully assigned, since no entry in it is missing. The vector
    // type is spelled out there because bare braces could also stand for a null template pointer.
    // A single null among several entries is enough for a false result.
    const Case CASES[] = {
        {PoolSettings("S", t, 1, true), true},
        {PoolSettings("S", nullptr, 1, true), false},
        {PoolSettings("M", std::vector<MultiPoolTemplate>{}, 1, true), true},
        {PoolSettings("M", {{t, 50, false}, {t, 50, false}}, 1, true), true},
        {PoolSettings("M", {{t, 50, false}, {nullptr, 50, false}}, 1, true), false},
    };
    for (const Case& c : CASES) {
        EXPECT_EQ(Pool(c.settings).IsAllTemplatesAssigned(), c.assigned) << c.settings.name;
    }
}

// The requested count replaces the configured size of 2, even in a pool that may not grow. The
// argument is a target total, so asking for 3 when 5 exist neither adds nor removes objects.
TEST_F(PoolTest, CreatePoolObjectsTopsUpToACount)
{
    Pool pool(PoolSettings("Bullets", MakeTemplate("Bullet"), 2, false));
    pool.CreatePoolObjects(5);
    EXPECT_TRUE(pool.Inited());
    ASSERT_EQ(pool.PooledObjects().size(), 5u);
    for (const Ref<GameObject>& o : pool.PooledObjects())
        EXPECT_FALSE(o->activeSelf());
    pool.CreatePoolObjects(3);
    EXPECT_EQ(pool.PooledObjects().size(), 5u);
}

// The template's local position (0, 1, 0) is kept under the container at (5, 0, 0), which gives
// the world position (5, 1, 0). The probe value 42 shows that component data is copied along with
// the transform.
TEST_F(PoolTest, ObjectsAreCreatedUnderTheContainerWithTheTemplatePlacement)
{
    GameObject* t = MakeTemplate("Item", 42);
    t->transform()->SetLocalPosition(Vector3(0, 1, 0));
    GameObject* container = GameObject::Create("Container");
    container->transform()->SetPosition(Vector3(5, 0, 0));
    Pool pool(PoolSettings(t, 1, false, container->transform()));
    EXPECT_EQ(pool.Name(), "Item") << "named after the template";
    GameObject* item = pool.GetPooledObject();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->transform()->parent(), container->transform());
    EXPECT_EQ(item->transform()->position(), Vector3(5, 1, 0));
    EXPECT_EQ(ProbeValue(item), 42);
}

// Recalculating the copy gives B 100 - 10 = 90 because A is locked at 10. The pool it came from
// must still hold 10 for B, which shows that the template list was copied and not shared.
TEST_F(PoolTest, SettingsCopiedFromAPoolAreIndependent)
{
    Pool origin(
        PoolSettings("Fx", {{MakeTemplate("A"), 10, true}, {MakeTemplate("B"), 10, false}}, 4, false));
    PoolSettings copy(origin);
    copy.RecalculateWeights();
    EXPECT_EQ(copy.name, "Fx");
    EXPECT_EQ(copy.type, PoolType::Multi);
    EXPECT_EQ(copy.size, 4);
    EXPECT_FALSE(copy.autoSizeIncrement);
    EXPECT_EQ(copy.multiPoolTemplatesList[1].weight, 90);
    EXPECT_EQ(origin.MultiPoolTemplateByIndex(1).weight, 10);

    // After a reset the size is 10 and growth is on, both different from the 4 and false copied
    // from the pool, so a field that was missed would show.
    copy.Reset();
    EXPECT_TRUE(copy.name.empty());
    EXPECT_EQ(copy.type, PoolType::Single);
    EXPECT_TRUE(copy.multiPoolTemplatesList.empty());
    EXPECT_EQ(copy.size, 10);
    EXPECT_TRUE(copy.autoSizeIncrement);
}

} // namespace
} // namespace Lumora::Testing
