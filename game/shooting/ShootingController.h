#pragma once

#include "core/tween/TweenCase.h"
#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "store/StoreDatabase.h"

namespace Engine {
class Camera;
class Transform;
} // namespace Engine

namespace Lumora::Sudsfire {

class GunBehaviour;
struct GunData;
struct GunsDatabase;

/// Turns the player's taps into shots and owns the player's gun. Whether taps fire is decided elsewhere:
/// the level controller switches shooting on at stages and off while loading and travelling, the player's
/// death switches it off.
///
/// While shooting is on, every new press of the primary pointer casts a sphere of radius CAST_RADIUS from
/// the tapped point up to CAST_DISTANCE into the level (projectiles in flight are not met); on a hit the
/// hand turns towards the point met, the gun fires at it and the hand kicks back (RECOIL_Z over
/// RECOIL_TIME, then back to REST_Z over RETURN_TIME; a new shot cuts a running kick short). After every
/// frame, while shooting is on, the hand is given `targetHandRotation`.
///
/// The gun is built from the store's selected gun skin before the first frame (from the guns database's
/// first gun while the store has no selection), and rebuilt on every gun-skin selection until shooting is
/// first switched on in the scene.
///
/// Presses that are not taps for the game: one the UI took (a button over the view), and the press in
/// the frame shooting was switched on, which belongs to whatever switched it on (the menu's tap that
/// starts play), whichever of the two was called first in that frame.
class ShootingController : public Engine::Behaviour
{
public:
    static constexpr float CAST_RADIUS = 1.0f;     // metres
    static constexpr float CAST_DISTANCE = 200.0f; // metres
    static constexpr float RECOIL_Z = -0.13f;      // hand's local z at the height of the kick
    static constexpr float RECOIL_TIME = 0.1f;     // seconds
    static constexpr float REST_Z = 0.03f;         // hand's local z at rest
    static constexpr float RETURN_TIME = 0.05f;    // seconds
    /// The physics layer of projectiles, left out of the tap's cast.
    static constexpr const char* PROJECTILE_LAYER_NAME = "Projectile";

    Engine::Ref<Engine::Camera> fpsCamera;             // taps become rays through it; set in the scene
    Engine::Ref<Engine::Transform> gunHolderContainer; // the gun object's parent; set in the scene
    Engine::Ref<Engine::Transform> handContainer;      // turned towards the target, kicked along its local z
    /// The guns; its first entry is the player's gun while the store has no gun-skin selection. None falls
    /// back to "databases/guns".
    const GunsDatabase* gunsDatabase = nullptr;
    Engine::Ref<GunBehaviour> gunBehaviour; // the current gun object's component
    TweenCaseRef<> gunMovementTweenCase;    // the running recoil phase
    /// World rotation given to the hand after every frame while shooting is on.
    Engine::Quaternion targetHandRotation = Engine::Quaternion::identity();

    static inline Engine::Ref<ShootingController> shootingController;

    void Fields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Builds the player's gun from a store product: its template is a gun skin (see InitGunFromSkin).
    void InitGun(Store::ProductData& gunProduct);
    /// The store's selection changed: a gun-skin selection rebuilds the gun from the store's selected gun
    /// skin (not the event's product); hats are ignored.
    void OnProductSelected(Store::TabType tab, Store::ProductData& product);

    /// Builds the player's gun from a definition, replacing the current one: the definition's pools are
    /// prepared, its gun template copied under the gun holder (local placement reset) and bound on the
    /// Interactable layer with its physics off.
    void InitGun(GunData* data);
    /// The same from a gun-skin template: the template is copied at the scene root, its GunSkinBehavior
    /// prepared, and its definition used. The copy goes with the gun it built when the gun is replaced.
    void InitGunFromSkin(Engine::GameObject* gunSkinTemplate);
    /// Whether store selections still rebuild the gun (until shooting is first switched on).
    bool IsListeningToStore() const { return productSelectedToken != 0; }

    static void SetShootingState(bool state);
    /// The hand's aim goes back to rest: the controller object's own orientation.
    static void ResetGunRotation();
    static bool IsShootingActive() { return isShootingActive; }

    /// One tap at a screen point, as a new press while shooting is on: cast, aim, fire, kick. Taps that
    /// meet nothing in reach do nothing.
    void OnTap(Engine::Vector2 screenPoint);

private:
    void StartRecoil();
    void DestroyGun();
    void BuildGun(GunData* data);
    static int CastLayerMask();

    void StopListeningToStore();

    Engine::Ref<Engine::GameObject> gunSkinCopy; // the skin copy the current gun was built from
    Engine::Event<Store::TabType, Store::ProductData&>::Token productSelectedToken = 0;
    Engine::Event<>::Token storeInitialisedToken = 0; // waiting for this scene's store selection

    static inline bool isShootingActive = false;
    static inline int shootingSwitchedOnFrame = -1; // Time::frameCount of the last switch from off to on
};

} // namespace Lumora::Sudsfire
