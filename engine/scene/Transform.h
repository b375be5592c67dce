#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"

#include <string_view>
#include <vector>

namespace Engine {

enum class Space { World, Self };

/// Position, rotation and scale of a game object, and its place in the hierarchy. Every game object has
/// exactly one. World values are computed from the parent chain and cached until something above changes.
class Transform : public Component
{
public:
    ~Transform() override;

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalPosition(Vector3 p);
    void SetLocalRotation(Quaternion r);
    void SetLocalScale(Vector3 s);
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }
    void SetLocalPositionAndRotation(Vector3 p, Quaternion r);

    Vector3 position() const { return localToWorldMatrix().GetPosition(); }
    Quaternion rotation() const
    {
        if (dirty_) UpdateWorld();
        return worldRotation_;
    }
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    /// World scale as seen along the object's own axes (exact without skew).
    Vector3 lossyScale() const;
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion r);
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(Vector3 p, Quaternion r);

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    /// Turns so that forward points at the target and up is close to worldUp.
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }
    void Translate(Vector3 translation, Space relativeTo = Space::Self);
    void Rotate(Vector3 eulers, Space relativeTo = Space::Self);
    void RotateAround(Vector3 point, Vector3 axis, float degrees);

    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const;
    /// Rotation only (length kept).
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    /// Rotation and scale.
    Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }
    Vector3 InverseTransformVector(Vector3 v) const { return worldToLocalMatrix().MultiplyVector(v); }
    const Matrix4x4& localToWorldMatrix() const
    {
        if (dirty_) UpdateWorld();
        return world_;
    }
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

    Transform* parent() const { return parent_; }
    /// Re-parents (nullptr: to the root of the scene). With worldPositionStays the world pose is kept,
    /// otherwise the local values are. Parenting to itself or to a descendant is refused with an error.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    /// A direct child by name, or a path of names separated by '/'. Null when not found.
    Transform* Find(std::string_view path) const;
    /// A descendant at any depth with this name (depth-first), or null.
    Transform* FindDeep(std::string_view name) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    bool IsChildOf(const Transform* other) const;
    /// The path from the root of this object's tree down to it ("Root/Rig/Left Hand").
    std::string GetPath(const Transform* relativeTo = nullptr) const;

    /// Set whenever the world pose changes; the engine never clears it.
    bool hasChanged = true;

protected:
    /// Called when this transform's world pose (or a parent's) changed.
    virtual void OnWorldChanged() {}

private:
    friend class GameObject;
    friend class Internal::World;
    void MarkDirty();
    void UpdateWorld() const;
    /// After a change of the local position only, with this world matrix and the parent's up to date.
    void FollowOrigin();
    void RemoveChild(Transform* child);

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable Matrix4x4 world_;
    mutable Quaternion worldRotation_;
    mutable bool dirty_ = true;
};

} // namespace Engine
