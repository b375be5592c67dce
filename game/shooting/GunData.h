#pragma once

#include "engine/content/FieldVisitor.h"
#include "engine/scene/GameObject.h"

#include <string>
#include <vector>

namespace Lumora {
class Pool;
class PoolManager;
} // namespace Lumora

namespace Lumora::Sudsfire {

/// One gun kind (a data asset, "databases/guns/NAME"): the gun object to show, the projectile it fires, the
/// splash a projectile leaves, the launch impulse and the damage value. Shared by every gun object of its
/// kind and kept across scene reloads.
///
/// At run time the definition links to two pools of the scene's pool registry, one of projectiles and one
/// of splashes, found or created by the templates' names in `Init`, so every definition that fires the same
/// projectile template shares one pool. The links belong to the scene: they are dropped when the scene
/// unloads (and read as none once their registry is gone), so no shot can reach a destroyed pool.
struct GunData
{
    static constexpr int BULLETS_POOL_SIZE = 3;
    static constexpr int SPLASH_POOL_SIZE = 1;

    Engine::GameObject* gunTemplate = nullptr;    // the gun object (carries a GunBehaviour)
    Engine::GameObject* bulletTemplate = nullptr; // the projectile (ProjectileBehaviour, body, trigger)
    Engine::GameObject* bulletSplashTemplate =
        nullptr;            // the splash where a projectile ends (particle effect)
    float bulletSpeed = 20; // launch impulse, newton seconds
    int damage = 1;         // put into every projectile's BulletData

    GunData() = default;
    ~GunData();
    GunData(const GunData&) = delete;
    GunData& operator=(const GunData&) = delete;

    Engine::GameObject* BulletTemplate() const { return bulletTemplate; }
    Engine::GameObject* BulletSplashTemplate() const { return bulletSplashTemplate; }
    float BulletSpeed() const { return bulletSpeed; }
    int Damage() const { return damage; }
    /// The scene's projectile and splash pools; none before Init in this scene.
    Pool* BulletsPool() const;
    Pool* BulletSplashPool() const;
    Engine::GameObject* GetGunTemplate() const { return gunTemplate; }
    /// Replaces the gun object (a random gun skin takes over another skin's look).
    void SetGunData(Engine::GameObject* newGunTemplate) { gunTemplate = newGunTemplate; }

    /// Links the projectile and splash pools of the scene's registry by the templates' names, registering
    /// the ones that do not exist yet (projectiles: 3, splashes: 1, both growing, no container).
    void Init();
    /// Every projectile and splash back into its pool (deactivated, re-parented to the scene root).
    void ResetBullets();
    /// Drops the pool links (the scene that owns them is going away).
    void ClearPools();
    /// ClearPools on every definition that has been prepared. Runs by itself whenever a scene unloads.
    static void ClearAllPools();

    void Fields(Engine::FieldVisitor& v);
    /// Refuses a definition that cannot fire: a missing template or a projectile without its component.
    void Validate(Engine::ReadContext& ctx) const;

private:
    static Pool* LinkPool(Engine::GameObject* poolTemplate, int size);

    Pool* bulletsPool = nullptr;
    Pool* bulletSplashPool = nullptr;
    // The registry that owns both pools; the links count as none once it is destroyed.
    Engine::Ref<PoolManager> poolsRegistry;
    bool listed = false; // in the list ClearAllPools walks
};

/// Every gun kind of the game ("databases/guns"). The player's gun is built from its first entry until the
/// store's gun-skin selection takes over; the enemies and the skins name their definitions directly.
struct GunsDatabase
{
    static constexpr const char* ASSET_NAME = "databases/guns";
    static constexpr const char* BULLETS_CONTAINER_NAME = "[BULLETS CONTAINER]";

    std::vector<GunData*> guns;
    /// Run time: the empty object Init creates (kept across scene loads); pools do not use it.
    Engine::Ref<Engine::GameObject> bulletsContainerObject;

    const std::vector<GunData*>& Guns() const { return guns; }
    /// The gun the player holds before any store selection: the first entry (none when the list is empty).
    GunData* DefaultGun() const { return guns.empty() ? nullptr : guns.front(); }

    /// Creates "[BULLETS CONTAINER]" (survives scene loads), then prepares every definition in order.
    void Init();

    void Fields(Engine::FieldVisitor& v) { v("guns", guns); }
    /// Refuses an empty list and empty entries.
    void Validate(Engine::ReadContext& ctx) const;
};

} // namespace Lumora::Sudsfire
