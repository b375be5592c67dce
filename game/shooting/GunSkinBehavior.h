#pragma once

#include "engine/scene/Component.h"

namespace Lumora::Sudsfire {

struct GunData;

/// The root component of a gun-skin object (a store product's template): it names the gun definition the
/// product gives. The player's gun copies the template, calls Init and builds the gun from GunData().
class GunSkinBehavior : public Engine::Behaviour
{
public:
    ::Lumora::Sudsfire::GunData* data = nullptr; // the gun definition (a data asset)

    ::Lumora::Sudsfire::GunData* GunData() const { return data; }

    void Fields(Engine::FieldVisitor& v) override;
    /// Prepares the definition's projectile and splash pools.
    virtual void Init();
};

/// A gun skin that, when Init runs, takes the gun object of a random unlocked gun skin of the store while
/// keeping its own projectile, splash, speed and damage. The definition is a shared data asset, so the
/// borrowed gun object stays until the next pick, across scene reloads.
class RandomGunSkinBehavior : public GunSkinBehavior
{
public:
    /// Takes over from a random unlocked, non-placeholder gun-skin product of the store; with none (no
    /// store, or nothing unlocked) the definition keeps its gun object.
    void Init() override;
    /// Takes over the gun object of the skin on a copy of `productTemplate` (the copy stays in the scene
    /// without its skin component), then prepares the definition.
    void InitFrom(Engine::GameObject* productTemplate);
};

} // namespace Lumora::Sudsfire
