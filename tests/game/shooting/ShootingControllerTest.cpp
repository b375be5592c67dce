/*
 * Drives the first-person shooting controller with injected taps and checks the gun it builds, the
 * way it aims, the kick of the hand and the shots that leave the pool. A shot needs two separate
 * switches, a level being played and shooting turned on, and the tests set them apart to see what
 * each one controls. The second half adds a store over a fresh save and follows how a gun skin
 * selection replaces the gun. There the order of store, controller and first shooting state
 * decides which gun the player ends up holding.
 */
#include "engine/content/Assets.h"

#include "core/save/SaveController.h"
#include "engine/content/Prefab.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "game/shooting/GunSkinBehavior.h"
#include "store/StoreController.h"
#include "tests/game/shooting/ShootingFixture.h"
#include <filesystem>
#include <stdexcept>

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

class ShootingControllerTest : public ShootingFixture
{
protected:
    /// A controller with a gun, a wall 10 m ahead and shooting on, after its first frame.
    ShootingController* Ready(bool play = true)
    {
        // The gun is built on the controller's first frame, so one frame has to pass before play
        // and shooting are turned on. With play false shooting is still switched on, which leaves
        // the hand responsive and the gun silent.
        data = MakeGun(30.0f);
        controller = MakeController(data);
        Box("Wall", {0, 0, 10}, {20, 20, 0.5f});
        StepFrames(1);
        if (play) StartPlay();
        ShootingController::SetShootingState(true);
        StepFrames(1);
        return controller;
    }
    // Valid only after Ready or another step has set the controller.
    Transform* Hand() const { return controller->handContainer.Get(); }

    GunData* data = nullptr;
    ShootingController* controller = nullptr;
};

TEST_F(ShootingControllerTest, FirstFrameBuildsTheDefaultGunUnderTheHolderWithItsPhysicsOff)
{
    Ready();
    GunBehaviour* gun = controller->gunBehaviour.Get();
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->transform()->parent(), controller->gunHolderContainer.Get());
    EXPECT_EQ(gun->transform()->localPosition(), Vector3::zero());
    EXPECT_EQ(gun->gameObject()->layer(), PhysicsHelper::LAYER_INTERACTABLE);
    EXPECT_TRUE(gun->ObjectRigidbody()->isKinematic());
    // With its collider on, the held gun could get in the way of its own shots and of the ray cast
    // for a tap.
    EXPECT_FALSE(gun->ObjectCollider()->enabled());
    EXPECT_EQ(gun->data, data);
    EXPECT_EQ(Count(data->BulletsPool()), GunData::BULLETS_POOL_SIZE);
}

TEST_F(ShootingControllerTest, HoldingTheFingerFiresOnceAndEveryNewPressFiresAgain)
{
    Ready();
    Input::InjectPointerDown(ScreenCentre());
    // Held for a few frames, before the shot can reach the wall.
    StepFrames(3);
    // The press is still held, so a controller that looked at the held state instead of the moment
    // of pressing would have fired on each of these frames.
    EXPECT_EQ(ActiveCount(data->BulletsPool()), 1);
    EXPECT_EQ(Playing(shootClip), 1);
    Input::InjectPointerUp(ScreenCentre());
    StepFrames(1);
    Tap(ScreenCentre());
    // The first shot is still in flight, so the second press shows up as a second active bullet.
    EXPECT_EQ(ActiveCount(data->BulletsPool()), 2);
}

TEST_F(ShootingControllerTest, ATapFiresAtThePointMetAndTurnsTheHandTowardsIt)
{
    Ready();
    // Off to the right: the hand must turn away from straight ahead.
    Tap({900, 960});
    Vector3 aim = controller->targetHandRotation * Vector3::forward();
    EXPECT_GT(aim.x, 0.05f);
    StepFrames(1);
    // One frame after the tap the hand has already reached its target; the turn is not spread over
    // time.
    EXPECT_LT(Quaternion::Angle(Hand()->rotation(), controller->targetHandRotation), 0.01f);
    GameObject* bullet = nullptr;
    for (const auto& o : data->BulletsPool()->PooledObjects())
        if (o->activeSelf()) bullet = o.Get();
    ASSERT_NE(bullet, nullptr);
    Vector3 flight = bullet->GetComponent<ProjectileBehaviour>()->direction;
    // The bullet has to fly to the right as well, not just the hand. The unit length matters
    // because the launch speed multiplies this direction.
    EXPECT_GT(flight.x, 0.05f);
    EXPECT_NEAR(flight.magnitude(), 1.0f, 1e-4f);
}

TEST_F(ShootingControllerTest, TwoQuickTapsRestartTheKickFromWhereTheHandIsAndEndAtRest)
{
    Ready();
    Tap(ScreenCentre());
    // Lands in the middle of the kick, with the hand pulled back but not yet returned.
    StepSeconds(0.07f);
    float midKick = Hand()->localPosition().z;
    EXPECT_LT(midKick, -0.05f);
    Tap(ScreenCentre());
    // The second kick starts from the hand's offset, not from rest.
    EXPECT_LT(Hand()->localPosition().z, ShootingController::REST_Z - 0.05f);
    EXPECT_EQ(ActiveCount(data->BulletsPool()), 2);
    // Long enough for the second kick to finish. The hand must come back exactly to rest, or
    // repeated taps would push it further back each time.
    StepSeconds(0.5f);
    EXPECT_NEAR(Hand()->localPosition().z, ShootingController::REST_Z, 1e-5f);
}

TEST_F(ShootingControllerTest, WithoutALevelBeingPlayedATapTurnsAndKicksTheHandButFiresNothing)
{
    Ready(/*play*/ false);
    Tap({900, 960});
    EXPECT_GT((controller->targetHandRotation * Vector3::forward()).x, 0.05f);
    StepSeconds(0.05f);
    EXPECT_LT(Hand()->localPosition().z, 0.0f);
    EXPECT_EQ(ActiveCount(data->BulletsPool()), 0);
    // The sound belongs to the shot and not to the kick, so the hand may move while nothing is
    // heard.
    EXPECT_EQ(Playing(shootClip), 0);
}

TEST_F(ShootingControllerTest, TapsDoNothingWhileShootingIsOff)
{
    Ready();
    ShootingController::SetShootingState(false);
    Tap(ScreenCentre());
    EXPECT_EQ(ActiveCount(data->BulletsPool()), 0);
    // Compared exactly, since a tap that is ignored must not start the kick at all.
    EXPECT_EQ(Hand()->localPosition().z, ShootingController::REST_Z);
}

TEST_F(ShootingControllerTest, OnlyEnemiesDrawATapThatMissesThem)
{
    Ready();
    // A thin post 0.8 m beside the centre ray, nothing else in reach: the shot goes where the tap points.
    camera->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
    GameObject* post = Box("Post", {0.8f, 0, -8}, {0.1f, 3, 0.1f});
    // The post is 0.1 m wide, so its edge is 0.75 m from the ray. An enemy that close could draw
    // the aim; a plain box must not, and leaves both fields empty.
    ShootingController::TapAim aim = controller->AimTap(ScreenCentre());
    EXPECT_FALSE(aim.collider);
    EXPECT_FALSE(aim.enemy);
    Tap(ScreenCentre());
    EXPECT_EQ(ActiveCount(data->BulletsPool()), 1);
    // The same tap right on the post aims at it.
    Vector3 onPost = camera->WorldToScreenPoint(post->transform()->position());
    // The direct hit shows that the post can be found by the tap, so the empty result above comes
    // from the distance and not from a collider that is overlooked.
    aim = controller->AimTap({onPost.x, onPost.y});
    EXPECT_EQ(aim.collider.Get(), post->GetComponent<BoxCollider>());
}

TEST_F(ShootingControllerTest, ProjectilesInFlightAreNotMetByTheTap)
{
    Ready();
    camera->transform()->SetRotation(Quaternion::Euler(0, 180, 0)); // away from the wall
    // A plain copy of the template that was never shot, so it hangs in the line of the tap 3 m
    // away.
    GameObject* hovering = Object::Instantiate(data->BulletTemplate());
    hovering->transform()->SetPosition({0, 0, -3});
    StepFrames(1);
    ShootingController::TapAim aim = controller->AimTap(ScreenCentre());
    EXPECT_FALSE(aim.collider);
    // With nothing met, the aim point lies at the far end of the cast, and the 1 m of slack allows
    // for where the camera stands.
    EXPECT_LT(aim.point.z, -ShootingController::CAST_DISTANCE + 1.0f) << "it flies on past the projectile";
}

TEST_F(ShootingControllerTest, ResetGunRotationGivesTheHandTheControllersOrientation)
{
    Ready();
    Tap({900, 960});
    // The tap has left the hand turned to the right. Turning the view as well shows that the reset
    // follows the present orientation and does not go back to the one at the start.
    camera->transform()->SetRotation(Quaternion::Euler(0, 30, 0));
    ShootingController::ResetGunRotation();
    StepFrames(1);
    EXPECT_LT(Quaternion::Angle(Hand()->rotation(), Quaternion::Euler(0, 30, 0)), 0.01f);
}

// ---- presses that are not the game's ----

/// Starts play on a pointer-down, as the menu's touch area and the level controller do together.
class PlayStarter : public Behaviour
{
public:
    int starts = 0;
    void Update() override
    {
        // Ignores presses once play is on, so starts stays at one however many taps follow.
        if (!Input::GetPointerDown() || GameController::IsGameActive()) return;
        ++starts;
        GameController::OnTapToShoot();
        ShootingController::SetShootingState(true);
    }
};

TEST_F(ShootingControllerTest, TheTapThatStartsPlayDoesNotFireWhicheverRunsFirst)
{
    for (bool starterFirst : {true, false}) {
        SCOPED_TRACE(starterFirst ? "starter before the controller" : "controller before the starter");
        PlayStarter* starter = nullptr;
        // The objects are created in a different order on each pass, so that the starter updates
        // before the controller in one and after it in the other. In the first order both switches
        // are already on when the controller sees the same press, and it must still hold its fire.
        if (starterFirst) starter = GameObject::Create("Menu")->AddComponent<PlayStarter>();
        GunData* gun = MakeGun(30.0f);
        MakeController(gun);
        if (!starterFirst) starter = GameObject::Create("Menu")->AddComponent<PlayStarter>();
        Box("Wall", {0, 0, 10}, {20, 20, 0.5f});
        StepFrames(1);

        Tap(ScreenCentre());
        EXPECT_EQ(starter->starts, 1);
        EXPECT_TRUE(ShootingController::IsShootingActive());
        EXPECT_EQ(ActiveCount(gun->BulletsPool()), 0);
        // Proves that the first tap only started play and did not leave shooting blocked.
        Tap(ScreenCentre());
        EXPECT_EQ(ActiveCount(gun->BulletsPool()), 1);

        // Rebuilds the scene so that the second order starts with play and shooting off again. The
        // SetUp here is matched by the TearDown that the framework runs after the test.
        TearDown();
        SetUp();
    }
}

TEST_F(ShootingControllerTest, APressTheUiTookDoesNotFire)
{
    Ready();
    // A pause button in the top right corner of the screen.
    GameObject* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<CanvasScaler>();
    canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<GraphicRaycaster>();
    GameObject* button = GameObject::Create("Pause", canvasObject->transform());
    auto* rect = button->AddComponent<RectTransform>();
    // Pins a 200 by 200 rectangle to the top right corner, the region the first tap falls into.
    rect->Set({1, 1}, {1, 1}, {1, 1}, {0, 0}, {200, 200});
    button->AddComponent<Image>();
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    // Gives the canvas and the event system a frame to take up the new button before it is
    // pressed.
    StepFrames(1);

    Tap({1000, 1850});
    EXPECT_EQ(ActiveCount(data->BulletsPool()), 0);
    EXPECT_EQ(Hand()->localPosition().z, ShootingController::REST_Z);
    // A tap outside the button still fires, so it is the button that took the first press and not
    // the mere presence of a canvas.
    Tap(ScreenCentre());
    EXPECT_EQ(ActiveCount(data->BulletsPool()), 1);
}

// ---- the gun object ----

/// A store over a fresh save with one hat and two gun skins, each skin naming its own gun definition.
class ShootingStoreTest : public ShootingControllerTest
{
protected:
    void SetUp() override
    {
        ShootingControllerTest::SetUp();
        SaveController::Unload();
        // The old save is unloaded first and its file removed, so that Initialise starts with
        // nothing unlocked or selected. Removing a file that doesn't exist is not an error here.
        std::filesystem::remove(DataFolder::Path() + "/" + SaveController::SAVE_FILE_NAME);
        SaveController::Initialise(false, false, 0.0f);
        firstGun = MakeGun(30.0f);
        secondGun = MakeGun(12.0f);
        database.tabs = {Tab(Store::TabType::HatSkin, "Hats"), Tab(Store::TabType::GunSkin, "Guns")};
        AddProduct("cap", 0, Template("Cap Skin"));
        AddProduct("bowler", 0, Template("Bowler Skin"));
        AddProduct("first", 1, Skin("First Skin", firstGun));
        AddProduct("second", 1, Skin("Second Skin", secondGun));
        GameObject* store = GameObject::Create("Store");
        // Inactive while the component is added, so that its database is already set when the
        // object is switched on.
        store->SetActive(false);
        store->AddComponent<Store::StoreController>()->database = &database;
        store->SetActive(true);
        if (initStore) Store::StoreController::Init();
    }
    void TearDown() override
    {
        ShootingControllerTest::TearDown();
        // The event is static and outlives the scene, so listeners left in it would be called
        // during the next test.
        Store::StoreController::OnProductSelected.Clear();
        SaveController::Unload();
    }
    static Store::TabData Tab(Store::TabType type, const char* name)
    {
        Store::TabData t;
        t.type = type;
        t.name = name;
        return t;
    }
    GameObject* Skin(const char* name, GunData* data)
    {
        GameObject* skin = Template(name);
        skin->AddComponent<GunSkinBehavior>()->data = data;
        return skin;
    }
    void AddProduct(const std::string& id, int tab, GameObject* productTemplate)
    {
        Store::ProductData p;
        p.uniqueId = id;
        p.tabId = tab;
        p.productTemplate = productTemplate;
        database.products.push_back(p);
    }
    // Returns a reference into the products vector, which a later AddProduct may invalidate. An
    // unknown id throws, so a typing mistake ends the test with a clear message.
    Store::ProductData& Product(const std::string& id)
    {
        for (Store::ProductData& p : database.products)
            if (p.uniqueId == id) return p;
        throw std::runtime_error("no product " + id);
    }
    // Looks only at the roots of the active scene and compares the whole name, so a copy placed
    // under another object is not counted.
    static int CopiesOf(const char* name)
    {
        int n = 0;
        for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects())
            if (root->name == name) ++n;
        return n;
    }

    Store::StoreDatabase database;
    GunData* firstGun = nullptr;
    GunData* secondGun = nullptr;
    bool initStore = true; // SetUp initialises the store, as a scene whose session already started
};

/// A first scene of a run: the store is there but the session has not initialised it yet.
class ShootingStoreFirstSceneTest : public ShootingStoreTest
{
protected:
    // Set in the constructor because the framework calls SetUp only afterwards, and SetUp reads
    // the flag.
    ShootingStoreFirstSceneTest() { initStore = false; }
};

TEST_F(ShootingStoreTest, TheGunFollowsTheStoresGunSkinSelectionUntilShootingIsFirstOn)
{
    gunsDatabase.guns = {MakeGun(5.0f)}; // what the store's selection overrides
    controller = MakeController(gunsDatabase.guns[0]);
    StepFrames(1);
    ASSERT_TRUE(controller->gunBehaviour);
    EXPECT_EQ(controller->gunBehaviour->data, firstGun) << "the store's default gun skin";
    EXPECT_EQ(CopiesOf("First Skin"), 1);
    // A Ref turns false once its object is destroyed, which lets the test notice a rebuilt gun
    // without touching a dangling pointer.
    Ref<GameObject> firstObject(controller->gunBehaviour->gameObject());

    // A hat leaves the gun alone.
    ASSERT_TRUE(Store::StoreController::BuyProduct(Product("bowler"), true, true));
    StepFrames(1);
    EXPECT_TRUE(firstObject);

    ASSERT_TRUE(Store::StoreController::BuyProduct(Product("second"), true, true));
    StepFrames(1);
    EXPECT_FALSE(firstObject);
    EXPECT_EQ(controller->gunBehaviour->data, secondGun);
    EXPECT_EQ(controller->gunBehaviour->transform()->parent(), controller->gunHolderContainer.Get());
    EXPECT_EQ(CopiesOf("First Skin"), 0) << "the old skin copy went with its gun";
    EXPECT_EQ(CopiesOf("Second Skin"), 1);
    EXPECT_NE(secondGun->BulletsPool(), nullptr);

    // From the first stage on, selections wait for the next scene.
    ShootingController::SetShootingState(true);
    // Turning shooting off again does not bring the subscription back, which is why the selection
    // made next changes nothing.
    EXPECT_FALSE(controller->IsListeningToStore());
    ShootingController::SetShootingState(false);
    ASSERT_TRUE(Store::StoreController::SelectProduct(Product("first")));
    StepFrames(1);
    EXPECT_EQ(controller->gunBehaviour->data, secondGun);
    EXPECT_EQ(CopiesOf("First Skin"), 0);
}

TEST_F(ShootingStoreFirstSceneTest, ASavedGunSkinIsHeldWhenThePlayerStartsBeforeTheStore)
{
    // Saved by an earlier run: the second gun skin bought and selected.
    SaveController::GetSaveObject<Store::StoreItemSave>("Store Product:second")->isUnlocked = true;
    // Both entries must be in the save before Init, and the keys have to match the store's own
    // letter for letter: the type key has a space after its colon, the product key has none.
    SaveController::GetSaveObject<SimpleStringSave>("Store Type: GunSkin")->SetValue("second");
    gunsDatabase.guns = {MakeGun(5.0f)};
    controller = MakeController(gunsDatabase.guns[0]);
    StepFrames(1);
    ASSERT_TRUE(controller->gunBehaviour);
    EXPECT_EQ(controller->gunBehaviour->data, gunsDatabase.guns[0]) << "held until the store knows";

    Store::StoreController::Init();
    ASSERT_TRUE(controller->gunBehaviour);
    // Checked without stepping a frame, so the gun must be swapped during Init itself.
    EXPECT_EQ(controller->gunBehaviour->data, secondGun) << "the saved selection is the player's gun";
    EXPECT_EQ(CopiesOf("Second Skin"), 1);
    EXPECT_EQ(CopiesOf("First Skin"), 0);
}

TEST_F(ShootingStoreTest, ARandomSkinPicksAnUnlockedGunSkinOfTheStore)
{
    GunData* own =
        MakeGun(BulletTemplate("Own Bullet"), Template("Own Splash"), 7.0f, GunTemplate("Own Gun"));
    GameObject* randomSkin = Template("Random Skin");
    randomSkin->AddComponent<RandomGunSkinBehavior>()->data = own;
    // Only the first gun skin is unlocked on a fresh save.
    Object::Instantiate(randomSkin)->GetComponent<RandomGunSkinBehavior>()->Init();
    EXPECT_EQ(own->GetGunTemplate(), firstGun->GetGunTemplate());
    // Only the look is borrowed from the store's gun; the bullets stay those of the skin's own
    // definition.
    EXPECT_EQ(own->BulletTemplate()->name, "Own Bullet");
}

TEST_F(ShootingControllerTest, ThePlayerPrefabHoldsTheFirstGunOfTheGunsDatabaseInTheLowerRightOfTheView)
{
    GameObject* player = Prefab::Spawn("prefabs/player");
    ASSERT_NE(player, nullptr);
    StepFrames(1);
    auto* shooting = player->GetComponentInChildren<ShootingController>();
    ASSERT_NE(shooting, nullptr);
    ASSERT_TRUE(shooting->gunBehaviour);
    EXPECT_EQ(shooting->handContainer->localPosition().z, ShootingController::REST_Z);
    Camera* view = shooting->fpsCamera.Get();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Camera::main(), view);
    Vector3 onScreen = view->WorldToViewportPoint(shooting->gunBehaviour->ShootPoint()->position());
    // Viewport coordinates run from 0 to 1 from the lower left, so the muzzle has to lie in the
    // right half and the lower half. The depth check makes sure it is in front of the near plane
    // and not cut away.
    EXPECT_GT(onScreen.x, 0.5f);
    EXPECT_LT(onScreen.x, 1.0f);
    EXPECT_LT(onScreen.y, 0.5f);
    EXPECT_GT(onScreen.y, 0.0f);
    EXPECT_GT(onScreen.z, view->nearClipPlane);
    const GunsDatabase* database = Assets::Get<GunsDatabase>(GunsDatabase::ASSET_NAME);
    ASSERT_NE(database, nullptr);
    // No store exists in this test, so nothing overrides the first gun of the database.
    EXPECT_EQ(shooting->gunBehaviour->data, database->DefaultGun());
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
