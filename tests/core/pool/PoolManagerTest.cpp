/*
 * Covers the PoolManager registry: adding pools, finding them by name and type, destroying them,
 * and finding or replacing the live registry itself. The static calls work through
 * PoolManager::instance, and the registry behind it owns its pools in poolsList, so the pointers
 * handed out are borrowed. Adding a pool also fills it, and its objects draw their numbers from
 * one counter in the registry. That counter and the pools go when the registry's scene is
 * unloaded, which is why several tests depend on exact counts.
 */
#include "tests/core/pool/PoolFixture.h"

#include "engine/content/Prefab.h"
#include "engine/content/Registry.h"

using namespace Engine;

namespace Lumora::Testing {

// Makes the type known by name, so that the prefab JSON further down can ask for a "PoolProbe"
// component.
REGISTER_COMPONENT(PoolProbe);

namespace {

const char* const MISSING_REGISTRY = "[PoolManager]: Please, add PoolManager behaviour at scene.";

using PoolManagerTest = PoolFixture;

/// No registry in the scene at all.
class NoRegistryTest : public Engine::Testing::HeadlessFixture
{
};

TEST_F(NoRegistryTest, OperationsLogAndReturnNone)
{
    GameObject* t = GameObject::CreateIn(SceneManager::templateScene(), "Bullet");
    EXPECT_EQ(PoolManager::AddPool(PoolSettings("Bullets", t, 2, true)), nullptr);
    EXPECT_EQ(PoolManager::GetPoolByName("Bullets"), nullptr);
    EXPECT_EQ(PoolManager::GetPoolByName<PoolProbe>("Bullets"), nullptr);
    EXPECT_FALSE(PoolManager::PoolExists("Bullets"));
    EXPECT_EQ(PoolManager::SpawnedObjectsAmount(), 0);
    // Five calls but three messages: not each of them reports the missing registry. The count is
    // taken before the private pool is tried, so that pool has no part in it.
    EXPECT_EQ(log->Count(MISSING_REGISTRY), 3);

    // A private pool cannot create objects without the registry that counts them.
    Pool pool(PoolSettings("Private", t, 2, true));
    EXPECT_EQ(pool.GetPooledObject(), nullptr);
    EXPECT_TRUE(pool.PooledObjects().empty());
    // Without a registry these two have nothing to work on and must simply return.
    PoolManager::Unload();
    PoolManager::RemoveAllNullObjects();
}

TEST_F(PoolManagerTest, RegistersFillsAndNumbersObjectsThroughTheRegistry)
{
    Pool* bullets = PoolManager::AddPool(PoolSettings("Bullets", MakeTemplate("Bullet"), 2, true));
    ASSERT_NE(bullets, nullptr);
    EXPECT_TRUE(bullets->Inited()) << "registering fills";
    EXPECT_EQ(PoolManager::SpawnedObjectsAmount(), 2);
    EXPECT_TRUE(PoolManager::PoolExists("Bullets"));
    EXPECT_EQ(PoolManager::GetPoolByName("Bullets"), bullets);
    // The registry holds the pool itself; the pointer returned by AddPool refers to that same
    // object.
    EXPECT_EQ(registry->poolsList.back().get(), bullets);

    Pool* shells = PoolManager::AddPool(PoolSettings("Shells", MakeTemplate("Shell"), 1, true));
    // Bullets took 1 and 2 when it was added, so the first shell gets 3.
    EXPECT_EQ(shells->PooledObjects()[0]->name, "Shell 3") << "one running number for all pools";
    EXPECT_EQ(bullets->PooledObjects()[1]->name, "Bullet 2");
}

TEST_F(PoolManagerTest, DuplicateNameLogsAndReturnsTheFirstPool)
{
    Pool* first = PoolManager::AddPool(PoolSettings("Fx", MakeTemplate("A"), 2, true));
    Pool* again = PoolManager::AddPool(PoolSettings("Fx", MakeTemplate("B"), 5, true));
    // The caller gets the existing pool, not null, and the settings of the second call are
    // dropped: the template stays A and the size stays 2, not 5.
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->SinglePoolTemplate()->name, "A");
    EXPECT_EQ(first->PooledObjects().size(), 2u);
    EXPECT_EQ(registry->poolsList.size(), 1u);
    EXPECT_EQ(PoolManager::SpawnedObjectsAmount(), 2) << "nothing was made for the rejected pool";
    const char* DUPLICATE = "[Pool manager] Adding a new pool failed. Name \"Fx\" already exists.";
    EXPECT_EQ(log->Count(DUPLICATE), 1);

    // The component variant answers through the typed lookup.
    auto* probes = PoolManager::AddPool<PoolProbe>(PoolSettings("Probes", MakeTemplate("P"), 1, true));
    // The name is taken by a pool of the same component type, so the typed lookup finds it and
    // returns it.
    EXPECT_EQ(PoolManager::AddPool<PoolProbe>(PoolSettings("Probes", MakeTemplate("Q"), 1, true)), probes);
    // This name belongs to a plain pool, which the typed lookup cannot return as a PoolProbe pool,
    // so the answer is null.
    EXPECT_EQ(PoolManager::AddPool<PoolProbe>(PoolSettings("Fx", MakeTemplate("Q"), 1, true)), nullptr);
    // Counts the message for "Fx" alone. The clash over "Probes" has another name in its text, so
    // the total goes from 1 to 2.
    EXPECT_EQ(log->Count(DUPLICATE), 2);

    // A pool built elsewhere under a taken name is refused.
    EXPECT_EQ(PoolManager::AddPool(std::make_unique<Pool>(PoolSettings("Fx", MakeTemplate("C"), 1, true))),
              nullptr);
    // The overload taking a finished pool answers a clash with null, where the one taking settings
    // returned the first pool.
    EXPECT_EQ(log->Count(DUPLICATE), 3);
    auto own = std::make_unique<Pool>(PoolSettings("Own", MakeTemplate("C"), 1, true));
    // Kept before the move, which leaves the unique_ptr empty.
    Pool* raw = own.get();
    EXPECT_EQ(PoolManager::AddPool(std::move(own)), raw);
    EXPECT_TRUE(raw->Inited());
}

TEST_F(PoolManagerTest, LookupsReportWhatIsMissing)
{
    PoolManager::AddPool(PoolSettings("Plain", MakeTemplate("A"), 1, true));
    auto* probes = PoolManager::AddPool<PoolProbe>(PoolSettings("Probes", MakeTemplate("P"), 1, true));
    ASSERT_NE(probes, nullptr);
    // Drops what the setup logged, since the cases below compare against an otherwise empty log.
    log->Clear();

    // One typed lookup and its expected log. The level is read only when there is a message; a
    // null message means that nothing at all may be logged.
    struct Case
    {
        const char* name;
        bool found;
        const char* message; // exact log line, or null for none
        LogLevel level;
    };
    // "Plain" exists but is not a component pool: the lookup returns null without a word, unlike
    // an unknown name, which is an error.
    const Case CASES[] = {
        {"Probes", true, nullptr, LogLevel::Info},
        {"Nope", false, "[PoolManager] Not found generic pool with name: 'Nope'", LogLevel::Error},
        {"Plain", false, nullptr, LogLevel::Info},
    };
    for (const Case& c : CASES) {
        log->Clear();
        EXPECT_EQ(PoolManager::GetPoolByName<PoolProbe>(c.name) != nullptr, c.found) << c.name;
        if (c.message)
            EXPECT_TRUE(log->Contains(c.level, c.message)) << c.name;
        else
            EXPECT_TRUE(log->entries().empty()) << c.name;
    }
    EXPECT_EQ(PoolManager::GetPoolByName<PoolProbe>("Probes"), probes);

    log->Clear();
    // Here the pool is a component pool of another type. That gives null too, but with an Info
    // line naming the type asked for.
    EXPECT_EQ(PoolManager::GetPoolByName<PoolOtherProbe>("Probes"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Info, "[PoolManager] Could not convert pool with name Probes to "
                                              "Lumora::Testing::PoolOtherProbe"));
    EXPECT_EQ(PoolManager::GetPoolByName("Missing"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "[PoolManager] Not found pool with name: 'Missing'"));
}

TEST_F(PoolManagerTest, DestroyPoolClearsAndForgetsIt)
{
    Pool* pool = PoolManager::AddPool(PoolSettings("Fx", MakeTemplate("A"), 2, true));
    // Taken while the pool still exists, since its object list must not be read after DestroyPool.
    // A Ref turns false once its object is destroyed, so it can be checked later.
    Ref<GameObject> object(pool->PooledObjects()[0].Get());
    PoolManager::DestroyPool(pool);
    EXPECT_FALSE(PoolManager::PoolExists("Fx"));
    EXPECT_TRUE(registry->poolsList.empty());
    // The objects are given one frame to go, so DestroyPool need not remove them on the spot.
    StepFrames(1);
    EXPECT_FALSE(object);
    // The name is free again.
    EXPECT_NE(PoolManager::AddPool(PoolSettings("Fx", MakeTemplate("B"), 1, true)), nullptr);
}

TEST_F(PoolManagerTest, UnloadAndRemoveAllNullObjectsReachEveryPool)
{
    GameObject* holder = GameObject::Create("Holder");
    Pool* a = PoolManager::AddPool(PoolSettings("A", MakeTemplate("A"), 2, true));
    Pool* b = PoolManager::AddPool(PoolSettings("B", MakeTemplate("B"), 2, true));
    // Parents the object outside the pool, so that the return to the scene root after Unload can
    // be seen.
    GameObject* fromA = a->GetPooledObject(PooledObjectSettings().SetParrent(holder->transform()));
    GameObject* fromB = b->GetPooledObject(PooledObjectSettings().SetParrent(holder->transform()));
    PoolManager::Unload();
    for (GameObject* o : {fromA, fromB}) {
        EXPECT_FALSE(o->activeSelf());
        EXPECT_EQ(o->transform()->parent(), nullptr) << "back at the scene root";
    }

    // A different slot dies in each pool, so the cleanup has to search both lists and not just one
    // end.
    Object::DestroyImmediate(a->PooledObjects()[1].Get());
    Object::DestroyImmediate(b->PooledObjects()[0].Get());
    PoolManager::RemoveAllNullObjects();
    // Two slots less the dead one, with one log line for each pool below.
    EXPECT_EQ(a->PooledObjects().size(), 1u);
    EXPECT_EQ(b->PooledObjects().size(), 1u);
    EXPECT_EQ(log->Count("Found null ref in pool: A"), 1);
    EXPECT_EQ(log->Count("Found null ref in pool: B"), 1);
}

TEST_F(PoolManagerTest, RegistryIsFoundInTheSceneWhenNoneIsLive)
{
    // Clears the static reference only; the component stays in the scene, where the calls below
    // have to find it again.
    PoolManager::instance.Reset();
    EXPECT_EQ(PoolManager::SpawnedObjectsAmount(), 0);
    ASSERT_NE(PoolManager::AddPool(PoolSettings("Fx", MakeTemplate("A"), 1, true)), nullptr);
    EXPECT_EQ(PoolManager::instance.Get(), registry);
    EXPECT_FALSE(log->Contains(MISSING_REGISTRY));
}

TEST_F(PoolManagerTest, AuthoredPoolsAreReadCopiedAndFilled)
{
    // Built inactive in the template scene, then copied into the game scene like any prefab.
    PoolManager::instance.Reset();
    // Removes the fixture's registry so that the copied one can become the live one. The fixture's
    // registry pointer must not be used after this.
    Object::DestroyImmediate(registry->gameObject());
    // Sparks asks for two objects of a single template. Fx is a Multi pool with size 1, which
    // counts per template, so its two templates give two objects as well. Templates and containers
    // are given as paths below the prefab's root.
    nlohmann::json prefab = R"({
        "name": "Pools",
        "components": [{"type": "PoolManager", "poolsList": [
            {"name": "Sparks", "singlePoolTemplate": "Templates/Spark", "size": 2, "objectsContainer": "Sparks"},
            {"name": "Fx", "type": "Multi", "size": 1, "autoSizeIncrement": false,
             "multiPoolTemplatesList": [{"template": "Templates/Spark", "weight": 60},
                                        {"template": "Templates/Puff", "weight": 40, "isWeightLocked": true}]}
        ]}],
        "children": [{"name": "Templates", "active": false,
                      "children": [{"name": "Spark", "components": [{"type": "PoolProbe", "value": 3}]},
                                   {"name": "Puff"}]},
                     {"name": "Sparks"}]
    })"_json;
    auto built = Prefab::Build(prefab, SceneManager::templateScene(), nullptr, "pools");
    ASSERT_TRUE(built) << built.error().ToString();
    // The copy goes into the active scene, where its PoolManager wakes, becomes the live registry
    // and fills its pools.
    GameObject* pools = Object::Instantiate(built.value());
    auto* live = pools->GetComponent<PoolManager>();
    ASSERT_EQ(PoolManager::instance.Get(), live);

    Pool* sparks = PoolManager::GetPoolByName("Sparks");
    ASSERT_NE(sparks, nullptr);
    EXPECT_TRUE(sparks->Inited());
    ASSERT_EQ(sparks->PooledObjects().size(), 2u);
    // The new registry starts its own count, so numbering begins at 1 again.
    EXPECT_EQ(sparks->PooledObjects()[0]->name, "Spark 1");
    EXPECT_EQ(ProbeValue(sparks->PooledObjects()[0].Get()), 3);
    EXPECT_EQ(sparks->ObjectsContainer(), pools->transform()->Find("Sparks"))
        << "reference remapped to the copy";

    Pool* fx = PoolManager::GetPoolByName("Fx");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->Type(), PoolType::Multi);
    EXPECT_FALSE(fx->AutoSizeIncrement());
    EXPECT_EQ(fx->MultiPoolTemplateByIndex(1).weight, 40);
    EXPECT_TRUE(fx->MultiPoolTemplateByIndex(1).isWeightLocked);
    // The template reference points into the copy as well, not back at the prefab it was made
    // from.
    EXPECT_EQ(fx->MultiPoolTemplateByIndex(1).poolTemplate.Get(),
              pools->transform()->Find("Templates/Puff")->gameObject());
    // Two from Sparks and one for each of the two templates of Fx.
    EXPECT_EQ(PoolManager::SpawnedObjectsAmount(), 4);

    // The template's own registry never ran: its pools stay unfilled.
    EXPECT_FALSE(built.value()->GetComponent<PoolManager>()->poolsList[0]->Inited());
}

TEST_F(PoolManagerTest, SceneReloadMakesTheNextRegistryLive)
{
    // Static so that the scene callback can use it without a capture. It is assigned on its own
    // line because a static initialiser runs just once, even if the test is repeated.
    static GameObject* sparkTemplate = nullptr;
    sparkTemplate = MakeTemplate("Spark");
    // An id is kept instead of the pointer, because loading the scene destroys the fixture's
    // registry.
    const int fixtureRegistry = registry->GetInstanceID();
    AddScene("Game", [](Scene& scene) {
        // The scene's authored list: in place before the registry wakes and fills it.
        GameObject* object = GameObject::CreateIn(scene, "Pools");
        // Adding the component to an active object would wake the registry while its list is still
        // empty. Switching the object on after the push lets it find the pool and fill it.
        object->SetActive(false);
        auto* manager = object->AddComponent<PoolManager>();
        manager->poolsList.push_back(
            std::make_unique<Pool>(PoolSettings("Authored", sparkTemplate, 2, true)));
        object->SetActive(true);
    });
    SceneManager::LoadScene("Game");
    StepFrames(1);
    Ref<PoolManager> first = PoolManager::instance;
    ASSERT_EQ(PoolManager::SpawnedObjectsAmount(), 2) << "the authored pool was filled on wake";
    ASSERT_TRUE(first);
    ASSERT_NE(first->GetInstanceID(), fixtureRegistry);
    PoolManager::AddPool(PoolSettings("Runtime", MakeTemplate("Puff"), 1, true));
    // Belongs to this test and not to the registry, so the reload destroys its objects but leaves
    // the pool and its slots.
    Pool privatePool(PoolSettings("Private", MakeTemplate("Shell"), 2, true));
    GameObject* before = privatePool.GetPooledObject();
    ASSERT_NE(before, nullptr);
    // Two authored, one from Runtime and two from the private pool, which fills itself on its
    // first take.
    EXPECT_EQ(PoolManager::SpawnedObjectsAmount(), 5);

    SceneManager::LoadScene("Game");
    StepFrames(1);
    ASSERT_TRUE(PoolManager::instance);
    EXPECT_FALSE(first) << "the old registry went with its scene";
    EXPECT_TRUE(PoolManager::PoolExists("Authored"));
    EXPECT_FALSE(PoolManager::PoolExists("Runtime")) << "run-time pools do not survive the reload";
    // The new registry has counted its own authored pool and nothing from before the reload.
    EXPECT_EQ(PoolManager::SpawnedObjectsAmount(), 2);

    // The private pool outlived its objects: they are replaced, counted by the new registry.
    ASSERT_FALSE(privatePool.PooledObjects()[0]);
    GameObject* after = privatePool.GetPooledObject();
    ASSERT_NE(after, nullptr);
    // The authored pool used numbers 1 and 2 of the new count, so the replacement gets 3.
    EXPECT_EQ(after->name, "Shell 3");
    EXPECT_EQ(after->scene(), &SceneManager::GetActiveScene());
    // The new object went into the dead slot 0, so the list did not grow.
    EXPECT_EQ(privatePool.PooledObjects().size(), 2u);
}

} // namespace
} // namespace Lumora::Testing
