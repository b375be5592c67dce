#include "game/shooting/ShootingController.h"

#include "game/enemies/BodyHitPoint.h"
#include "game/enemies/CharacterEnemy.h"

#include "core/tween/TransformTweens.h"
#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/content/Registry.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/EventSystem.h"
#include "game/session/PhysicsHelper.h"
#include "game/shooting/GunBehaviour.h"
#include "game/shooting/GunData.h"
#include "game/shooting/GunSkinBehavior.h"
#include "store/StoreController.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(ShootingController);

void ShootingController::Fields(FieldVisitor& v)
{
    v("fpsCamera", fpsCamera);
    v("gunHolderContainer", gunHolderContainer);
    v("handContainer", handContainer);
    v("gunsDatabase", gunsDatabase, {.help = "the guns; the first one is held until the store chooses"});
}

void ShootingController::Awake()
{
    shootingController = this;
    PhysicsHelper::Init();
}

void ShootingController::OnDestroy()
{
    if (shootingController.raw() == this) shootingController.Reset();
}

void ShootingController::Start()
{
    // The store's class-wide selection belongs to the scene whose store built it. The player may start
    // before the session initialises the store: then the first gun is held until the store's selection is
    // known, so a saved gun is in the hand from the first scene of a run on.
    Store::ProductData* product = Store::StoreController::IsInitialised()
                                      ? Store::StoreController::GetSelectedProductData(Store::TabType::GunSkin)
                                      : nullptr;
    if (product && product->Template()) {
        InitGun(*product);
    } else {
        if (!gunsDatabase) gunsDatabase = Assets::Get<GunsDatabase>(GunsDatabase::ASSET_NAME);
        GunData* gun = gunsDatabase ? gunsDatabase->DefaultGun() : nullptr;
        if (gun)
            InitGun(gun);
        else
            Log::Error("[ShootingController]: no gun to hold: no store selection and no guns database");
    }
    Ref<ShootingController> self(this);
    if (Store::StoreController::instance && !Store::StoreController::IsInitialised()) {
        storeInitialisedToken = Store::StoreController::OnInitialised.Add([self] {
            ShootingController* controller = self.Get();
            if (!controller) return;
            Store::StoreController::OnInitialised.Remove(controller->storeInitialisedToken);
            controller->storeInitialisedToken = 0;
            Store::ProductData* selected =
                Store::StoreController::GetSelectedProductData(Store::TabType::GunSkin);
            if (controller->IsListeningToStore() && selected && selected->Template()) controller->InitGun(*selected);
        });
    }
    productSelectedToken = Store::StoreController::OnProductSelected.Add(
        [self](Store::TabType tab, Store::ProductData& product) {
            if (ShootingController* controller = self.Get()) controller->OnProductSelected(tab, product);
        });
}

void ShootingController::OnDisable()
{
    StopListeningToStore();
}

void ShootingController::StopListeningToStore()
{
    if (storeInitialisedToken != 0) Store::StoreController::OnInitialised.Remove(storeInitialisedToken);
    storeInitialisedToken = 0;
    if (productSelectedToken == 0) return;
    Store::StoreController::OnProductSelected.Remove(productSelectedToken);
    productSelectedToken = 0;
}

void ShootingController::InitGun(Store::ProductData& gunProduct)
{
    InitGunFromSkin(gunProduct.Template());
}

void ShootingController::OnProductSelected(Store::TabType tab, Store::ProductData&)
{
    if (tab != Store::TabType::GunSkin) return;
    if (Store::ProductData* selected =
            Store::StoreController::GetSelectedProductData(Store::TabType::GunSkin))
        InitGun(*selected);
}

void ShootingController::SetShootingState(bool state)
{
    if (state && !isShootingActive) shootingSwitchedOnFrame = Time::frameCount;
    isShootingActive = state;
    // From the first stage on, store selections wait for the next scene.
    if (state)
        if (ShootingController* controller = shootingController.Get()) controller->StopListeningToStore();
}

void ShootingController::ResetGunRotation()
{
    if (ShootingController* controller = shootingController.Get())
        controller->targetHandRotation = controller->transform()->rotation();
}

void ShootingController::Update()
{
    if (!isShootingActive || !Input::GetPointerDown()) return;
    if (Time::frameCount == shootingSwitchedOnFrame) return;
    if (EventSystem::IsPointerDownTakenByUI()) return;
    // The UI may have switched shooting on (or off) just now, while it handled this press.
    if (!isShootingActive || Time::frameCount == shootingSwitchedOnFrame) return;
    OnTap(Input::pointerPosition());
}

void ShootingController::LateUpdate()
{
    if (!isShootingActive) return;
    if (Transform* hand = handContainer.Get()) hand->SetRotation(targetHandRotation);
}

int ShootingController::CastLayerMask()
{
    static int projectileLayer = -1;
    if (projectileLayer < 0) {
        projectileLayer = LayerMask::NameToLayer(PROJECTILE_LAYER_NAME);
        if (projectileLayer < 0) {
            Log::Error(std::string("[ShootingController]: the physics layer '") + PROJECTILE_LAYER_NAME +
                       "' is not defined: taps can meet projectiles in flight");
            return Physics::DEFAULT_RAYCAST_LAYERS;
        }
    }
    return Physics::DEFAULT_RAYCAST_LAYERS & ~(1 << projectileLayer);
}

void ShootingController::OnTap(Vector2 screenPoint)
{
    Camera* camera = fpsCamera.Get();
    if (!camera) return;
    Ray ray = camera->ScreenPointToRay(Vector3(screenPoint, 0.0f));
    RaycastHit hit;
    if (!Physics::SphereCast(ray, CAST_RADIUS, hit, CAST_DISTANCE, CastLayerMask())) return;
    if (Collider* met = hit.collider.Get(); met && met->CompareTag(PhysicsHelper::TAG_ENEMY) &&
                                            met->gameObject()->layer() == PhysicsHelper::LAYER_ENEMY) {
        if (BodyHitPoint* part = met->GetComponent<BodyHitPoint>())
            if (CharacterEnemy* enemy = part->CharacterEnemy()) enemy->OnEnemyClicked();
    }

    Vector3 target = hit.point;
    Camera* mainCamera = Camera::main();
    Vector3 eye = (mainCamera ? mainCamera : camera)->transform()->position();
    if ((target - eye).sqrMagnitude() > 0.0f)
        targetHandRotation = Quaternion::LookRotation(target - eye, Vector3::up());

    if (GunBehaviour* gun = gunBehaviour.Get()) {
        Transform* muzzle = gun->ShootPoint() ? gun->ShootPoint() : gun->transform();
        gun->Shoot(target - muzzle->position(), true);
    }
    StartRecoil();
}

void ShootingController::StartRecoil()
{
    if (gunMovementTweenCase && !gunMovementTweenCase->isCompleted) gunMovementTweenCase->Kill();
    Transform* hand = handContainer.Get();
    if (!hand) return;
    Ref<ShootingController> self(this);
    gunMovementTweenCase = DOLocalMoveZ(hand, RECOIL_Z, RECOIL_TIME)->OnComplete([self] {
        ShootingController* controller = self.Get();
        if (!controller || !controller->handContainer) return;
        controller->gunMovementTweenCase = DOLocalMoveZ(controller->handContainer.Get(), REST_Z, RETURN_TIME);
    });
}

void ShootingController::DestroyGun()
{
    if (gunBehaviour) Object::Destroy(gunBehaviour->gameObject());
    gunBehaviour.Reset();
    // The skin copy only served to build that gun.
    if (gunSkinCopy) Object::Destroy(gunSkinCopy.Get());
    gunSkinCopy.Reset();
}

void ShootingController::InitGun(GunData* data)
{
    DestroyGun();
    if (!data) {
        Log::Error("[ShootingController]: InitGun needs a gun definition");
        return;
    }
    data->Init();
    BuildGun(data);
}

void ShootingController::InitGunFromSkin(GameObject* gunSkinTemplate)
{
    DestroyGun();
    if (!gunSkinTemplate) {
        Log::Error("[ShootingController]: InitGunFromSkin needs a gun-skin template");
        return;
    }
    GameObject* copy = Object::Instantiate(gunSkinTemplate);
    gunSkinCopy = copy;
    GunSkinBehavior* skin = copy->GetComponent<GunSkinBehavior>();
    if (!skin) {
        Log::Error("[ShootingController]: the gun-skin template '" + gunSkinTemplate->name +
                   "' has no GunSkinBehavior on its root");
        return;
    }
    skin->Init();
    BuildGun(skin->GunData());
}

void ShootingController::BuildGun(GunData* data)
{
    GameObject* gunTemplate = data ? data->GetGunTemplate() : nullptr;
    if (!gunTemplate) {
        Log::Error("[ShootingController]: the gun definition has no gun template");
        return;
    }
    GameObject* gunObject = Object::Instantiate(gunTemplate);
    GunBehaviour* gun = gunObject->GetComponent<GunBehaviour>();
    if (!gun) {
        Log::Error("[ShootingController]: the gun template '" + gunTemplate->name + "' has no GunBehaviour");
        Object::Destroy(gunObject);
        return;
    }
    gunBehaviour = gun;
    Transform* t = gunObject->transform();
    if (!gunHolderContainer)
        Log::Error("[ShootingController]: no gun holder is set; the gun is held by the controller's object");
    t->SetParent(gunHolderContainer ? gunHolderContainer.Get() : transform(), false);
    t->SetLocalPositionAndRotation(Vector3::zero(), Quaternion::identity());
    t->SetLocalScale(Vector3::one());
    gun->Init(data, PhysicsHelper::LAYER_INTERACTABLE);
}

} // namespace Lumora::Sudsfire
