/*
 * Links gun definitions to the projectile and splash pools of the current scene and unlinks them
 * when that scene goes. GunsDatabase::Init prepares each definition it lists; GunData::Init enters
 * the definition in a shared list and finds or registers its pools by template name. On a scene
 * unload the releaser walks that list and clears the links, so a definition needs Init again
 * before it can fire in the next scene.
 */
#include "game/shooting/GunData.h"

#include "core/pool/Pool.h"
#include "core/pool/PoolManager.h"
#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/content/Registry.h"
#include "engine/scene/Application.h"
#include "engine/scene/Transform.h"
#include "game/shooting/ProjectileBehaviour.h"

#include <algorithm>

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_DATA_ASSET(GunData);
REGISTER_DATA_ASSET(GunsDatabase);

namespace {
std::vector<GunData*>& Prepared()
{
    // Never destroyed: gun data held by the asset cache outlives a list made at the first use.
    static auto* list = new std::vector<GunData*>();
    return *list;
}

/// Hears every scene unload (and engine reset) and drops the pool links of every prepared definition.
class GunPoolsReleaser final : public EngineSystem
{
public:
    void OnSceneUnloaded() override { GunData::ClearAllPools(); }
};

void ListenForSceneUnloads()
{
    static GunPoolsReleaser releaser;
    // Every GunData::Init comes through here, so the flag keeps the releaser from being added
    // twice and clearing the links more than once per unload.
    static bool added = false;
    if (added) return;
    added = true;
    Application::AddSystem(&releaser);
}
} // namespace

GunData::~GunData()
{
    // Leaves no dead pointer behind for ClearAllPools to walk over. Definitions that were never
    // prepared skip the search.
    if (listed) std::erase(Prepared(), this);
}

void GunData::Fields(FieldVisitor& v)
{
    v("gunTemplate", gunTemplate);
    v("bulletTemplate", bulletTemplate);
    v("bulletSplashTemplate", bulletSplashTemplate);
    v("bulletSpeed", bulletSpeed, {.help = "launch impulse, newton seconds"});
    v("damage", damage);
}

void GunData::Validate(ReadContext& ctx) const
{
    if (!gunTemplate) ctx.Fail("gunTemplate: a gun needs its gun object");
    if (!bulletTemplate) ctx.Fail("bulletTemplate: a gun needs a projectile");
    if (!bulletSplashTemplate) ctx.Fail("bulletSplashTemplate: a gun needs a splash");
    if (!bulletTemplate->GetComponent<ProjectileBehaviour>())
        ctx.Fail("bulletTemplate: the projectile's root has no ProjectileBehaviour");
}

Pool* GunData::BulletsPool() const
{
    // The pool pointer is raw and cannot tell that its pool is gone, so the registry reference
    // decides whether it may be handed out.
    return poolsRegistry ? bulletsPool : nullptr;
}

Pool* GunData::BulletSplashPool() const
{
    return poolsRegistry ? bulletSplashPool : nullptr;
}

Pool* GunData::LinkPool(GameObject* poolTemplate, int size)
{
    // The template name is the whole key: when the pool already exists, neither this template nor
    // the size is looked at. Two different templates must therefore not share a name, or the
    // second gun would fire the first one's projectile.
    if (!poolTemplate) return nullptr;
    // A name nobody registered yet is the usual first preparation in a scene, not an error.
    if (PoolManager::PoolExists(poolTemplate->name)) return PoolManager::GetPoolByName(poolTemplate->name);
    return PoolManager::AddPool(PoolSettings(poolTemplate->name, Ref<GameObject>(poolTemplate), size, true));
}

void GunData::Init()
{
    ListenForSceneUnloads();
    if (!listed) {
        Prepared().push_back(this);
        listed = true;
    }
    // Reported but not fatal: LinkPool returns null for a missing template, and the code that asks
    // for the pool handles null.
    if (!bulletTemplate || !bulletSplashTemplate) {
        Log::Error("[GunData]: a gun definition without its projectile or splash template cannot fire");
    }
    bulletsPool = LinkPool(bulletTemplate, BULLETS_POOL_SIZE);
    bulletSplashPool = LinkPool(bulletSplashTemplate, SPLASH_POOL_SIZE);
    poolsRegistry = PoolManager::instance;
}

void GunData::ResetBullets()
{
    if (Pool* pool = BulletsPool()) pool->ReturnToPoolEverything(true);
    if (Pool* pool = BulletSplashPool()) pool->ReturnToPoolEverything(true);
}

void GunData::ClearPools()
{
    bulletsPool = nullptr;
    bulletSplashPool = nullptr;
    poolsRegistry.Reset();
}

void GunData::ClearAllPools()
{
    // Definitions stay in the list with their listed flag set, so a later Init relinks them
    // without adding a second entry.
    for (GunData* data : Prepared())
        data->ClearPools();
}

void GunsDatabase::Validate(ReadContext& ctx) const
{
    if (guns.empty()) ctx.Fail("guns: the list is empty; the player needs at least one gun");
    for (size_t i = 0; i < guns.size(); ++i)
        if (!guns[i]) ctx.Fail("guns[" + std::to_string(i) + "]: empty entry");
}

void GunsDatabase::Init()
{
    GameObject* container = GameObject::Create(BULLETS_CONTAINER_NAME);
    container->transform()->SetLocalPositionAndRotation(Vector3::zero(), Quaternion::identity());
    container->transform()->SetLocalScale(Vector3::one());
    Object::DontDestroyOnLoad(container);
    bulletsContainerObject = container;
    for (GunData* gun : guns)
        if (gun) gun->Init();
}

} // namespace Lumora::Sudsfire
