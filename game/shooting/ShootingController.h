#pragma once

#include "core/tween/TweenCase.h"
#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "store/StoreDatabase.h"

namespace Engine {
class Camera;
class Collider;
class Rigidbody;
struct RaycastHit;
class Transform;
} // namespace Engine

namespace Lumora::Sudsfire {

class CharacterEnemy;
class GunBehaviour;
struct GunData;
struct GunsDatabase;

/// Turns the player's taps into shots and owns the player's gun. Whether taps fire is decided elsewhere:
/// the level controller switches shooting on at stages and off while loading and travelling, the player's
/// death switches it off.
///
/// While shooting is on, every new press of the primary pointer fires one shot (see AimTap for where): the
/// hand turns towards the point aimed at, the gun fires at it and the hand kicks back (RECOIL_Z over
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
    /// Radius of the thick ray taps were once cast with; the tap benchmark keeps it as its baseline.
    static constexpr float CAST_RADIUS = 1.0f;     // metres
    static constexpr float CAST_DISTANCE = 200.0f; // metres: a tap's reach, and where a shot at open sky goes
    /// How far from the tapped point a fingertip still covers an enemy, millimetres on the glass.
    static constexpr float FINGER_REACH_MM = 8.0f;
    /// The most the finger's reach may be, as a share of the screen's shorter side (a display that reports a
    /// wrong density must not turn every tap into an enemy tap).
    static constexpr float FINGER_REACH_MAX_SHARE = 0.15f;
    static constexpr float RECOIL_Z = -0.13f;   // hand's local z at the height of the kick
    static constexpr float RECOIL_TIME = 0.1f;  // seconds
    static constexpr float REST_Z = 0.03f;      // hand's local z at rest
    static constexpr float RETURN_TIME = 0.05f; // seconds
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

    /// Where a tap sends its shot.
    struct TapAim
    {
        Engine::Vector3 point;                  // world point the shot is fired at
        Engine::Ref<Engine::Collider> collider; // what the shot is meant to meet there; none for open sky
        Engine::Ref<CharacterEnemy> enemy;      // the living enemy aimed at, if any
        bool assisted = false;                  // that enemy lay within a finger's reach, not under the tap
    };

    /// The finger's reach on this screen, in pixels: FINGER_REACH_MM at the screen's density, at most
    /// FINGER_REACH_MAX_SHARE of its shorter side.
    static float FingerReachPixels();

    /// Where a tap at a screen point is aimed. A living enemy whose body shows under the tap, or within the
    /// finger's reach of it, is the target: the point aimed at is one of its points the camera sees there,
    /// chosen so that the shot's flight from the muzzle is not cut off by something in front of it (when
    /// the nearest one is, another visible point of the enemy that the shot can reach). Anything else is
    /// aimed at where a thin ray through the tapped pixel meets it; open sky at CAST_DISTANCE along that
    /// ray. Projectiles in flight, sticky foam and the player's own colliders are looked through.
    TapAim AimTap(Engine::Vector2 screenPoint) const;

    /// Where shots leave from, for aiming a tap without a gun object (tools that model taps).
    struct Muzzle
    {
        Engine::Vector3 position;
        float shotRadius = 0.1f;                    // metres: the projectile's trigger sphere
        const Engine::Rigidbody* gunBody = nullptr; // the gun's own body, which shots do not meet
    };
    /// AimTap through any camera, for a shot from `muzzle` (none: the flight is not checked).
    static TapAim AimTapThrough(const Engine::Camera& camera, Engine::Vector2 screenPoint,
                                const Muzzle* muzzle);
    /// The held gun's muzzle; false without a gun.
    bool GunMuzzle(Muzzle& out) const;
    /// The first collider a shot from `muzzle` at `point` meets on its way, as AimTap checks a flight: a
    /// sphere a little wider than the shot (and the shot's own, for what lies within that margin of the
    /// muzzle), what shots pass through left out. None: nothing before the point.
    static Engine::Collider* FirstInFlight(const Muzzle& muzzle, Engine::Vector3 point);
    /// The first collider a thin ray through a pixel meets, as a tap sees it (what taps look through left
    /// out); false for open sky within CAST_DISTANCE.
    static bool SightThrough(const Engine::Camera& camera, Engine::Vector2 pixel, Engine::RaycastHit& hit);

    /// One tap at a screen point, as a new press while shooting is on: aim (AimTap), fire, kick. A tapped
    /// enemy is told it was clicked before the shot is fired.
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
