#pragma once

#include "game/hits/HitPoint.h"

namespace Lumora::Sudsfire {

/// A loose prop (crate, barrel) on the "Interactable" layer with a simulated rigid body. A shot foams it
/// where it was authored to carry foam (a blob that grows with every further shot) and knocks it along the
/// shot; a shock wave pushes it like any interactable body. It belongs to no enemy and never counts for a
/// stage.
class InteractablePropBehaviour : public HitPoint
{
public:
    float hitImpulse = 4.0f; // newton-seconds along the shot's direction, at the point it struck

    void Fields(Engine::FieldVisitor& v) override;
    /// Finds its body and collider.
    void Awake() override;
    void OnObjectHitted(Engine::Vector3 direction, Engine::Vector3 hitPosition,
                        const BulletData& bulletData) override;
};

} // namespace Lumora::Sudsfire
