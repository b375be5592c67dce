#pragma once

#include <functional>

namespace Lumora::Sudsfire {

class IHittable;

/// Called with what a projectile hit.
using OnTargetHittedCallback = std::function<void(IHittable&)>;

/// The small value a projectile carries and hands to whatever it hits.
struct BulletData
{
    int damage = 0;
    OnTargetHittedCallback onTagetHitted; // guns always pass none

    BulletData() = default;
    BulletData(int damage, OnTargetHittedCallback onTagetHitted)
        : damage(damage), onTagetHitted(std::move(onTagetHitted))
    {}

    int Damage() const { return damage; }
    const OnTargetHittedCallback& OnTargetHitted() const { return onTagetHitted; }
};

} // namespace Lumora::Sudsfire
