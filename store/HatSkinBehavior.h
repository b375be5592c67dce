#pragma once

#include "engine/base/Vector.h"
#include "engine/scene/Component.h"

#include <vector>

namespace Engine {
class GameObject;
}

namespace Lumora::Store {

/// The root component of a hat-skin object (a store product's template): the hat models the product gives
/// and where a hat sits on the head. An enemy's hat slot copies the template, calls Init, then creates one
/// of the hats at HatOffset under its hat holder.
class HatSkinBehavior : public Engine::Behaviour
{
public:
    std::vector<Engine::GameObject*> hatTemplates;
    Engine::Vector3 hatOffset; // local position on the head

    void Fields(Engine::FieldVisitor& v) override;
    virtual void Init() {}

    Engine::Vector3 HatOffset() const { return hatOffset; }
    /// One of the hats, drawn uniformly; none for an empty list.
    Engine::GameObject* GetHatTemplate() const;
};

/// A hat skin that, when Init runs, takes one hat and the offset of a random unlocked hat product.
class RandomHatSkinBehavior : public HatSkinBehavior
{
public:
    /// Picks among the unlocked, non-placeholder hat products that are not random skins themselves; with
    /// none the skin keeps what it has.
    void Init() override;
    /// Takes one hat and the offset of the skin on `productTemplate`. The copy made to read it is
    /// destroyed. False when the template carries no usable hat skin.
    bool InitFrom(const Engine::GameObject* productTemplate);
};

} // namespace Lumora::Store
