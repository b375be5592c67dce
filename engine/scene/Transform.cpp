/*
 * Keeps each object's local pose, caches the world matrix and rotation derived from it, and edits
 * the parent-child tree. Setters change local values and then either mark the subtree dirty or,
 * for a pure move of an up-to-date transform, recompute the origins at once. Readers rebuild a
 * dirty cache on demand through UpdateWorld, which brings the parents up to date first. All of it
 * rests on one rule: below a dirty transform everything is dirty too.
 */
#include "engine/scene/Transform.h"

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace Engine {

Transform::~Transform() = default;

// Stops at a transform that is already dirty, because its subtree was marked with it; callers that
// need OnWorldChanged to run regardless clear dirty_ first.
void Transform::MarkDirty()
{
    hasChanged = true;
    if (dirty_) return;
    dirty_ = true;
    OnWorldChanged();
    for (Transform* c : children_) c->MarkDirty();
}

namespace {
// parent * local for two affine matrices (bottom rows 0 0 0 1): the same sums as the general product, without
// the bottom row, which is known.
void MultiplyAffine(const Matrix4x4& parent, const Matrix4x4& local, Matrix4x4& out)
{
    const float* a = parent.m;
    const float* b = local.m;
    // Matrices are stored column by column, with the translation in m[12..14]. A parent at x = 5
    // without rotation or scale and a local x of 2 give m[12] = 1 * 2 + 5 * 1 = 7. The output must
    // not be one of the inputs, since it is written while they are read.
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 3; ++row)
            out.m[c * 4 + row] =
                a[row] * b[c * 4] + a[4 + row] * b[c * 4 + 1] + a[8 + row] * b[c * 4 + 2] + a[12 + row] * b[c * 4 + 3];
        out.m[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
    }
}
} // namespace

void Transform::UpdateWorld() const
{
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        MultiplyAffine(parent_->localToWorldMatrix(), local, world_);
        // worldRotation_ is read directly, so the localToWorldMatrix() call before it is needed:
        // it refreshes a dirty parent's rotation as well as its matrix.
        worldRotation_ = parent_->worldRotation_ * localRotation_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

void Transform::FollowOrigin()
{
    // The axes of this subtree stay as they are; each origin is recomputed from its parent as the full
    // product would (not shifted by a difference, so nothing drifts).
    hasChanged = true;
    if (dirty_) return; // recomputed from the parent when asked; everything below is dirty too
    if (parent_) {
        const float* a = parent_->world_.m;
        const Vector3& p = localPosition_;
        // With an unrotated parent scaled by 2 at x = 5, a local x of 3 lands at 2 * 3 + 5 = 11.
        for (int row = 0; row < 3; ++row)
            world_.m[12 + row] = a[row] * p.x + a[4 + row] * p.y + a[8 + row] * p.z + a[12 + row];
    } else {
        world_.m[12] = localPosition_.x;
        world_.m[13] = localPosition_.y;
        world_.m[14] = localPosition_.z;
    }
    OnWorldChanged();
    for (Transform* c : children_) c->FollowOrigin();
}

void Transform::SetLocalPosition(Vector3 p)
{
    localPosition_ = p;
    if (!dirty_ && (!parent_ || !parent_->dirty_)) {
        // Only moved: cheaper than marking the subtree and rebuilding every matrix below on the next read.
        FollowOrigin();
        return;
    }
    dirty_ = false; // force a full propagation
    MarkDirty();
}

void Transform::SetLocalRotation(Quaternion r)
{
    localRotation_ = r.normalized();
    // Clearing the flag lets MarkDirty pass its early return, so OnWorldChanged is called for this
    // change even if the world pose was not read since the last one.
    dirty_ = false;
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 s)
{
    localScale_ = s;
    dirty_ = false;
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(Vector3 p, Quaternion r)
{
    localPosition_ = p;
    localRotation_ = r.normalized();
    dirty_ = false;
    MarkDirty();
}

// Multiplies the local scales up to the root and ignores rotation: 2 on the parent and 0.5 here
// give 1.
Vector3 Transform::lossyScale() const
{
    if (!parent_) return localScale_;
    Vector3 ps = parent_->lossyScale();
    return Vector3::Scale(ps, localScale_);
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const
{
    // The general inverse: exact also under non-uniform scale of rotated parents.
    return worldToLocalMatrix().MultiplyPoint3x4(p);
}

void Transform::SetPosition(Vector3 p)
{
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quaternion r)
{
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * r : r);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion r)
{
    if (parent_)
        SetLocalPositionAndRotation(parent_->InverseTransformPoint(p), Quaternion::Inverse(parent_->rotation()) * r);
    else
        SetLocalPositionAndRotation(p, r);
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp)
{
    Vector3 dir = worldPosition - position();
    // Closer than 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::Translate(Vector3 translation, Space relativeTo)
{
    if (relativeTo == Space::World)
        SetPosition(position() + translation);
    else
        SetPosition(position() + TransformDirection(translation));
}

void Transform::Rotate(Vector3 eulers, Space relativeTo)
{
    Quaternion q = Quaternion::Euler(eulers);
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees)
{
    Quaternion q = Quaternion::AngleAxis(degrees, axis);
    // Turns the offset from the pivot: at x = 3 around x = 1, 180 degrees about the y axis carry
    // the offset 2 to -2, so the object ends at x = -1.
    SetPositionAndRotation(point + q * (position() - point), q * rotation());
}

Transform* Transform::root() const
{
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const
{
    if (index < 0 || index >= childCount()) {
        Log::Error("Transform child out of bounds");
        return nullptr;
    }
    return children_[index];
}

// Resolves one name per pass. The first child with the name is taken, without trying its namesakes
// if the rest of the path fails below it; an empty path returns this transform.
Transform* Transform::Find(std::string_view path) const
{
    const Transform* current = this;
    while (!path.empty() && current) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : current->children_) {
            if (c->gameObject()->name == part) {
                next = c;
                break;
            }
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

Transform* Transform::FindDeep(std::string_view name) const
{
    for (Transform* c : children_) {
        if (c->gameObject()->name == name) return c;
        if (Transform* t = c->FindDeep(name)) return t;
    }
    return nullptr;
}

int Transform::GetSiblingIndex() const
{
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index)
{
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
    // Clamped after the erase, so the size counts only the siblings: of three children,
    // SetAsLastSibling's huge index becomes 2, the end.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

// A transform counts as its own child here, which is how SetParent also refuses parenting to
// itself.
bool Transform::IsChildOf(const Transform* other) const
{
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

std::string Transform::GetPath(const Transform* relativeTo) const
{
    std::string path;
    for (const Transform* t = this; t && t != relativeTo; t = t->parent_) {
        // The root was reached without meeting relativeTo: its name is left out, so Root/Rig/Hand
        // gives Rig/Hand.
        if (t->parent_ == nullptr && relativeTo != nullptr) break;
        path = path.empty() ? t->gameObject()->name : t->gameObject()->name + "/" + path;
    }
    return path;
}

void Transform::RemoveChild(Transform* child)
{
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays)
{
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("Cannot set the parent of '" + gameObject()->name + "' to itself or one of its children.");
        return;
    }
    // Taken while the old parent is still linked, because these values come from the parent chain.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();

    if (parent_) parent_->RemoveChild(this);
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);

    // A child lives in its parent's scene.
    GameObject* go = gameObject();
    Scene* target = parent_ ? parent_->gameObject()->scene() : go->scene();
    if (target && go->scene() != target) {
        std::vector<GameObject*> tree{go};
        // By index, since the list grows while it is walked; the tree is complete before any of it
        // changes scene.
        for (size_t i = 0; i < tree.size(); ++i)
            for (Transform* c : tree[i]->transform()->children()) tree.push_back(c->gameObject());
        for (GameObject* g : tree) target->Adopt(g->scene()->Release(g));
    }

    if (worldPositionStays) {
        Quaternion parentRot = parent_ ? parent_->rotation() : Quaternion::identity();
        Vector3 parentScale = parent_ ? parent_->lossyScale() : Vector3::one();
        localRotation_ = (Quaternion::Inverse(parentRot) * worldRot).normalized();
        // A world scale of 2 under a parent scale of 4 becomes 0.5. A zero parent axis gives 0
        // instead of a division by zero.
        localScale_ = {parentScale.x != 0 ? worldScale.x / parentScale.x : 0,
                       parentScale.y != 0 ? worldScale.y / parentScale.y : 0,
                       parentScale.z != 0 ? worldScale.z / parentScale.z : 0};
        localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
    }
    dirty_ = false;
    MarkDirty();
    // Everything below has a new ancestry too (a collider two levels down may now belong to another body).
    std::vector<GameObject*> tree{go};
    for (size_t i = 0; i < tree.size(); ++i)
        for (Transform* c : tree[i]->transform()->children()) tree.push_back(c->gameObject());
    for (GameObject* g : tree) {
        // By index: a callback may add components.
        for (size_t i = 0; i < g->components().size(); ++i) g->components()[i]->OnTransformParentChanged();
    }
    go->RefreshActive();
}

} // namespace Engine
