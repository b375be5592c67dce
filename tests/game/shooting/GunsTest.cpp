/*
 * Checks guns from definition to shot: a GunData holds the templates and the pools, and a
 * GunBehaviour spawned from it takes projectiles out of those pools. Definitions with the same
 * template share a pool, and their links to it are cleared when the pool goes away, because
 * definitions outlive the scene. Shots need play to be started first with StartPlay. The last
 * tests check the gun database that ships with the game and the skin that borrows another skin's
 * gun.
 */
#include "engine/content/Assets.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "game/shooting/GunSkinBehavior.h"
#include "tests/game/shooting/ShootingFixture.h"

#include <set>

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

class GunsTest : public ShootingFixture
{
};

TEST_F(GunsTest, TwoDefinitionsFiringOneProjectileShareOnePoolThatGrowsOnTheFourthShotInFlight)
{
    GameObject* bullet = BulletTemplate("Shared Bullet");
    GameObject* splash = Template("Shared Splash");
    GunData* first = MakeGun(bullet, splash);
    GunData* second = MakeGun(bullet, splash);
    GunBehaviour* a = SpawnGun(first);
    GunBehaviour* b = SpawnGun(second, {2, 0, 0});
    ASSERT_NE(first->BulletsPool(), nullptr);
    EXPECT_EQ(first->BulletsPool(), second->BulletsPool());
    EXPECT_EQ(first->BulletSplashPool(), second->BulletSplashPool());
    // A pool starts with three projectiles, or one splash, however many definitions share it.
    // Separate pools would leave room for six shots.
    EXPECT_EQ(Count(first->BulletsPool()), 3);
    EXPECT_EQ(Count(first->BulletSplashPool()), 1);

    StartPlay();
    a->Shoot(Vector3::forward(), true);
    b->Shoot(Vector3::forward(), true);
    a->Shoot(Vector3::forward(), true);
    // Three shots from two guns use up the shared pool without growing it. The fourth finds no
    // free projectile, so one is added.
    EXPECT_EQ(Count(first->BulletsPool()), 3);
    b->Shoot(Vector3::forward(), true);
    EXPECT_EQ(Count(first->BulletsPool()), 4);
    EXPECT_EQ(ActiveCount(first->BulletsPool()), 4);
}

TEST_F(GunsTest, ATinyDirectionLaunchesTheProjectileWithoutAnImpulse)
{
    GunData* data = MakeGun(30.0f);
    GunBehaviour* gun = SpawnGun(data);
    StartPlay();
    // The direction is about 0.0000064 long, too short to be normalised, and counts as zero. The
    // projectile still leaves the pool and appears at the muzzle, but nothing pushes it.
    gun->Shoot({0.000004f, 0.000005f, 0}, true);
    GameObject* bullet = data->BulletsPool()->PooledObjects()[0].Get();
    ASSERT_TRUE(bullet->activeSelf());
    Vector3 start = bullet->transform()->position();
    StepSeconds(0.2f);
    EXPECT_EQ(bullet->GetComponent<Rigidbody>()->velocity(), Vector3::zero());
    EXPECT_EQ(bullet->transform()->position(), start);
    EXPECT_EQ(start, Vector3(0, 0, MUZZLE_Z));

    // A real direction of any length launches at speed / mass.
    gun->Shoot({0, 0, 25}, true);
    // The first projectile is still in flight, so the second shot takes the next entry of the
    // pool.
    GameObject* second = data->BulletsPool()->PooledObjects()[1].Get();
    StepFrames(2);
    // The direction's length of 25 drops out. The impulse is the speed of 30, and the template's
    // mass of 0.5 turns it into a velocity of 60.
    EXPECT_NEAR(second->GetComponent<Rigidbody>()->velocity().z, 30.0f / 0.5f, 1e-3f);
}

TEST_F(GunsTest, ShotsOutsidePlayFireNothing)
{
    GunData* data = MakeGun();
    GunBehaviour* gun = SpawnGun(data);
    // Play has not started, so the call must neither take a projectile nor play the sound.
    gun->Shoot(Vector3::forward(), true);
    EXPECT_EQ(ActiveCount(data->BulletsPool()), 0);
    EXPECT_EQ(Playing(shootClip), 0);
    StartPlay();
    gun->Shoot(Vector3::forward(), true);
    EXPECT_EQ(ActiveCount(data->BulletsPool()), 1);
    EXPECT_EQ(Playing(shootClip), 1);
}

TEST_F(GunsTest, InitPutsTheGunAndItsDirectChildrenOnTheLayerButNotDeeperOnes)
{
    GameObject* gunObject = GunTemplate("Layered Gun");
    GameObject* child = GameObject::CreateIn(SceneManager::templateScene(), "Child", gunObject->transform());
    // The gun has two levels below it, so the test can tell a change to the direct children from
    // one to the whole hierarchy. The grandchild keeps layer 0.
    GameObject::CreateIn(SceneManager::templateScene(), "Grandchild", child->transform());
    GunData* data = MakeGun(BulletTemplate("B"), Template("S"), 10.0f, gunObject);
    GunBehaviour* gun = SpawnGun(data);
    EXPECT_EQ(gun->gameObject()->layer(), PhysicsHelper::LAYER_INTERACTABLE);
    EXPECT_EQ(gun->transform()->Find("Child")->gameObject()->layer(), PhysicsHelper::LAYER_INTERACTABLE);
    EXPECT_EQ(gun->transform()->Find("Child/Grandchild")->gameObject()->layer(), 0);

    // Dropped: the gun falls.
    gun->SetPhysicsState(true);
    EXPECT_FALSE(gun->ObjectRigidbody()->isKinematic());
    EXPECT_TRUE(gun->ObjectCollider()->enabled());
    Vector3 before = gun->transform()->position();
    StepSeconds(0.3f);
    EXPECT_LT(gun->transform()->position().y, before.y - 0.1f);
}

TEST_F(GunsTest, PoolLinksAreDroppedWhenTheSceneUnloadsSoNoShotReachesADestroyedPool)
{
    int next =
        AddScene("Next", [](Scene&) { GameObject::Create("Pool Manager")->AddComponent<PoolManager>(); });
    GunData* data = MakeGun();
    GunBehaviour* gun = SpawnGun(data);
    StartPlay();
    gun->Shoot(Vector3::forward(), true);
    ASSERT_NE(data->BulletsPool(), nullptr);

    SceneManager::LoadScene(next);
    // The definition is not part of the scene and lives on after the unload, so its links have to
    // be cleared or they would point at destroyed pools.
    StepFrames(1);
    EXPECT_EQ(data->BulletsPool(), nullptr);
    EXPECT_EQ(data->BulletSplashPool(), nullptr);
    data->ResetBullets(); // nothing to reach, nothing to crash on

    // Prepared again in the new scene, the definition gets fresh pools of its own.
    data->Init();
    ASSERT_NE(data->BulletsPool(), nullptr);
    EXPECT_EQ(ActiveCount(data->BulletsPool()), 0);
    EXPECT_EQ(Count(data->BulletsPool()), 3);
}

TEST_F(GunsTest, AGunWhoseDefinitionLostItsPoolsRefusesToFireWithAnError)
{
    GunData* data = MakeGun();
    GunBehaviour* gun = SpawnGun(data);
    StartPlay();
    // Destroying the registry takes the pools with it while the gun and its definition stay. The
    // link must read as null at once, with no frame in between.
    Object::DestroyImmediate(registry->gameObject());
    EXPECT_EQ(data->BulletsPool(), nullptr);
    // The gun has to notice the missing pool and log an error instead of reaching through a null
    // pointer.
    gun->Shoot(Vector3::forward(), true);
    EXPECT_TRUE(log->ContainsFragment("has no projectile pool"));
    data->ResetBullets();
}

TEST_F(GunsTest, ResetBulletsTakesEveryShotAndSplashBack)
{
    GunData* data = MakeGun();
    GunBehaviour* gun = SpawnGun(data);
    StartPlay();
    gun->Shoot(Vector3::forward(), true);
    gun->Shoot(Vector3::forward(), true);
    // A splash is taken out by hand, since no projectile hits anything here and the splash pool
    // would have nothing to take back.
    data->BulletSplashPool()->GetPooledObject(true);
    data->ResetBullets();
    EXPECT_EQ(ActiveCount(data->BulletsPool()), 0);
    EXPECT_EQ(ActiveCount(data->BulletSplashPool()), 0);
}

TEST_F(GunsTest, TheGunsDatabaseListsAtLeastFourGunsWithTheirOwnSilhouettes)
{
    const GunsDatabase* database = Assets::Get<GunsDatabase>(GunsDatabase::ASSET_NAME);
    ASSERT_NE(database, nullptr);
    ASSERT_GE(database->Guns().size(), 4u);
    // Meshes are compared by address and by vertex count. Two guns with separate meshes built from
    // the same parts would pass the first comparison and fail the second.
    std::set<const void*> meshes, templates;
    std::set<int> vertexCounts;
    for (GunData* gun : database->Guns()) {
        ASSERT_NE(gun, nullptr);
        GameObject* gunObject = gun->GetGunTemplate();
        ASSERT_NE(gunObject, nullptr);
        EXPECT_NE(gunObject->GetComponent<GunBehaviour>(), nullptr) << gunObject->name;
        auto* renderer = gunObject->GetComponent<MeshRenderer>();
        ASSERT_NE(renderer, nullptr) << gunObject->name;
        ASSERT_TRUE(renderer->mesh) << gunObject->name;
        meshes.insert(renderer->mesh.get());
        vertexCounts.insert(static_cast<int>(renderer->mesh->vertices.size()));
        GameObject* bullet = gun->BulletTemplate();
        ASSERT_NE(bullet, nullptr);
        // Shots of their own layer, swept so that thin limbs are not skipped.
        EXPECT_EQ(bullet->layer(), projectileLayer) << bullet->name;
        auto* body = bullet->GetComponent<Rigidbody>();
        ASSERT_NE(body, nullptr);
        // With discrete detection a fast projectile could pass through a thin collider between two
        // physics steps.
        EXPECT_EQ(body->collisionDetectionMode(), CollisionDetectionMode::Continuous) << bullet->name;
        EXPECT_TRUE(bullet->GetComponent<Collider>()->isTrigger()) << bullet->name;
    }
    EXPECT_EQ(meshes.size(), database->Guns().size());
    EXPECT_EQ(vertexCounts.size(), database->Guns().size()) << "two guns are built from the same parts";
    // Projectiles ignore their own layer, so shots in flight do not hit each other.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(projectileLayer, projectileLayer));
}

TEST_F(GunsTest, ARandomSkinTakesThePickedSkinsGunObjectAndKeepsItsOwnShots)
{
    // The two definitions differ in every template and in speed, so each check below can tell
    // which of them a value came from.
    GunData* own =
        MakeGun(BulletTemplate("Own Bullet"), Template("Own Splash"), 7.0f, GunTemplate("Own Gun"));
    GunData* picked =
        MakeGun(BulletTemplate("Other Bullet"), Template("Other Splash"), 9.0f, GunTemplate("Picked Gun"));
    GameObject* pickedSkin = Template("Picked Skin");
    pickedSkin->AddComponent<GunSkinBehavior>()->data = picked;
    GameObject* randomSkin = Template("Random Skin");
    randomSkin->AddComponent<RandomGunSkinBehavior>()->data = own;

    // The copy still points to the same definition, so what InitFrom changes through it can be
    // read back from own.
    GameObject* copy = Object::Instantiate(randomSkin);
    auto* skin = copy->GetComponent<RandomGunSkinBehavior>();
    // Only the gun template is taken over from the picked skin. The pools are prepared in the same
    // call, from the definition's own projectile.
    skin->InitFrom(pickedSkin);

    EXPECT_EQ(own->GetGunTemplate(), picked->GetGunTemplate());
    EXPECT_EQ(own->BulletTemplate()->name, "Own Bullet");
    EXPECT_EQ(own->BulletSpeed(), 7.0f);
    ASSERT_NE(own->BulletsPool(), nullptr);
    EXPECT_EQ(own->BulletsPool()->Name(), "Own Bullet");
    // The copy made to read the picked skin is gone.
    int pickedCopies = 0;
    for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects())
        pickedCopies += root->name == "Picked Skin";
    EXPECT_EQ(pickedCopies, 0);
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
