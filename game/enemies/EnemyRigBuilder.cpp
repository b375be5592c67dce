// The authoring side of CharacterEnemy: turns a humanoid model into an enemy (content tool "enemy build").

#include "engine/animation/Animator.h"
#include "engine/animation/Rig.h"
#include "engine/animation/TwoBoneIKConstraint.h"
#include "engine/base/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "game/enemies/BodyHitPoint.h"
#include "game/enemies/CharacterEnemy.h"
#include "game/session/PhysicsHelper.h"

namespace Lumora::Sudsfire {

using namespace Engine;

namespace {

// The gun's grip in the mannequin's fist at the gun's own size, its barrel along the hand bone's length (down
// the arm), so the raised arm points it where the enemy aims. The hand bone's axes follow the arm: -y runs
// from the wrist to the fingers, +z out of the back of the hand.
const Vector3 GUN_HOLDER_POSITION{0.0f, -0.08f, 0.08f};
// A quarter turn about x takes the holder's +z onto the hand bone's -y, the direction from wrist
// to fingers.
const Vector3 GUN_HOLDER_ROTATION{90.0f, 0.0f, 0.0f};
// The warning pops up just over the head (and a tall hat): two metres up it would stand level with the game
// page's top panel for an enemy a stage's width away, where the player cannot see it.
const Vector3 WARNING_HOLDER_OFFSET{0.0f, 0.75f, 0.0f};
// The emotion pops a little higher, clear of the warning, for the same reason.
const Vector3 EMOTION_HOLDER_OFFSET{0.0f, 1.1f, 0.0f};

// At the world origin with no turn and unit scale, then under parent keeping that world pose.
Transform* MakeAnchor(const char* name, Transform* parent)
{
    // The pose is set before parenting, and SetParent keeps it in world terms, so the parent's
    // turn and scale are cancelled out: under a parent scaled by 2 the anchor gets a local scale
    // of 0.5. Callers then move it into place.
    GameObject* anchor = GameObject::Create(name);
    anchor->transform()->SetPositionAndRotation(Vector3::zero(), Quaternion::identity());
    anchor->transform()->SetLocalScale(Vector3::one());
    anchor->transform()->SetParent(parent, true);
    return anchor->transform();
}

// Unlike MakeAnchor, this takes over the parent's pose: the child starts exactly on the parent,
// with its turn and scale.
Transform* MakeLocalChild(const char* name, Transform* parent)
{
    GameObject* child = GameObject::Create(name, parent);
    child->transform()->SetLocalPositionAndRotation(Vector3::zero(), Quaternion::identity());
    child->transform()->SetLocalScale(Vector3::one());
    return child->transform();
}

} // namespace

// Checks the animator, the avatar and the two bones it cannot do without before it creates
// anything, so a false return leaves the object as it was. It can be run again: holders already
// set are kept, the rig is torn down and rebuilt, and body parts that exist are reused.
bool CharacterEnemy::CreateAndInitRequiredObjects()
{
    Animator* animator = GetComponent<Animator>();
    if (!animator) {
        Log::Error("Add animator component first!");
        return false;
    }
    if (!animator->avatar() || !animator->isHuman()) {
        Log::Error("Avatar is missing or type isn't humanoid!");
        return false;
    }
    // Gives null for a bone the avatar does not map. Only the head and the left hand are required;
    // the code below has to cope with a gap elsewhere.
    auto bone = [animator](HumanBodyBones b) { return animator->GetBoneTransform(b); };
    Transform* head = bone(HumanBodyBones::Head);
    Transform* leftHand = bone(HumanBodyBones::LeftHand);
    if (!head || !leftHand) {
        Log::Error("Avatar is missing or type isn't humanoid!");
        return false;
    }

    skinnedMeshRenderer = gameObject()->GetComponentInChildren<SkinnedMeshRenderer>(true);

    Transform* root = transform();
    // The warning, target and emotion holders hang under the root, not the head, so the head's
    // animation does not shake them. Their height is read from the head once, in the pose the
    // model has now: with the head at y 1.6 the warning sits at 2.35 and the emotion at 2.7.
    if (!warningTransform) {
        warningTransform = MakeAnchor("Warning Holder", root);
        warningTransform->SetPosition(head->position() + WARNING_HOLDER_OFFSET);
    }
    if (!targetTransform) {
        targetTransform = MakeAnchor("Target Holder", root);
        targetTransform->SetPosition(head->position());
    }
    // The gun has to follow the hand, so this holder goes under the hand bone and its pose is
    // given in that bone's axes.
    if (!gunHolderTransfrom) {
        GameObject* holder = GameObject::Create("Gun Holder");
        holder->transform()->SetParent(leftHand, true);
        holder->transform()->SetLocalPosition(GUN_HOLDER_POSITION);
        holder->transform()->SetLocalRotation(Quaternion::Euler(GUN_HOLDER_ROTATION));
        gunHolderTransfrom = holder->transform();
    }
    if (!emotionTransform) {
        emotionTransform = MakeAnchor("Emotion Holder", root);
        emotionTransform->SetPosition(head->position() + EMOTION_HOLDER_OFFSET);
    }
    if (!hatBehaviour.holderTransform) {
        // A head without children carries the hat itself.
        Transform* hatParent = head->childCount() > 0 ? head->GetChild(0) : head;
        Transform* hat = MakeAnchor("Hat Holder", hatParent);
        // Only the position is local to the head. The turn stays the one MakeAnchor set, level
        // with the world in the build pose, whatever way the head bone's axes point.
        hat->SetLocalPosition({0, -0.048f, 0.118f});
        hatBehaviour.holderTransform = hat;
    }

    // The old rig goes at once, together with the limb objects below it. A deferred destroy would
    // leave two rigs under the root while the rest of the build runs.
    if (Rig* old = mainRig.Get()) Object::DestroyImmediate(old->gameObject());
    Transform* rigObject = MakeLocalChild("Main Rig", root);
    mainRig = rigObject->gameObject()->AddComponent<Rig>();
    RigBuilder* builder = GetComponent<RigBuilder>();
    if (!builder) builder = gameObject()->AddComponent<RigBuilder>();
    // The whole list is replaced, so a reused builder does not keep a layer for the rig just
    // destroyed.
    builder->layers = {RigLayer{mainRig, true}};

    // One row per limb: the names of its two objects, the members of CharacterEnemy that receive
    // the results, and the three bones of the chain from the body outwards.
    struct Limb
    {
        const char* ik;
        const char* controller;
        Ref<TwoBoneIKConstraint> CharacterEnemy::*constraintField;
        Ref<Transform> CharacterEnemy::*controllerField;
        HumanBodyBones root, mid, tip;
    };
    const Limb limbs[] = {
        {"Right Hand IK", "Right Hand Controller", &CharacterEnemy::rightHandIKConstraint,
         &CharacterEnemy::rightHandConstraintController, HumanBodyBones::RightUpperArm,
         HumanBodyBones::RightLowerArm, HumanBodyBones::RightHand},
        {"Left Hand IK", "Left Hand Controller", &CharacterEnemy::leftHandIKConstraint,
         &CharacterEnemy::leftHandConstraintController, HumanBodyBones::LeftUpperArm,
         HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftHand},
        {"Right Leg IK", "Right Leg Controller", &CharacterEnemy::rightLegIKConstraint,
         &CharacterEnemy::rightLegConstraintController, HumanBodyBones::RightUpperLeg,
         HumanBodyBones::RightLowerLeg, HumanBodyBones::RightFoot},
        {"Left Leg IK", "Left Leg Controller", &CharacterEnemy::leftLegIKConstraint,
         &CharacterEnemy::leftLegConstraintController, HumanBodyBones::LeftUpperLeg,
         HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftFoot},
    };
    for (const Limb& limb : limbs) {
        Transform* ikObject = MakeLocalChild(limb.ik, rigObject);
        auto* constraint = ikObject->gameObject()->AddComponent<TwoBoneIKConstraint>();
        // The bones are stored as found, so a limb the avatar lacks still gets its constraint,
        // with null in place of the missing bones.
        constraint->root = bone(limb.root);
        constraint->mid = bone(limb.mid);
        constraint->tip = bone(limb.tip);
        Transform* controller = MakeLocalChild(limb.controller, ikObject);
        // The target starts where the hand or foot already is, so the constraint has no distance
        // to pull the limb in the build pose. Without a tip bone it stays at the rig's origin.
        if (Transform* tip = bone(limb.tip)) controller->SetPosition(tip->position());
        constraint->target = controller;
        // Writes through the row's member pointers: the first row fills rightHandIKConstraint and
        // rightHandConstraintController.
        this->*(limb.constraintField) = constraint;
        this->*(limb.controllerField) = controller;
    }

    gameObject()->tag = PhysicsHelper::TAG_ENEMY;
    gameObject()->SetLayer(PhysicsHelper::LAYER_ENEMY);

    using T = BodyHitPoint::Type;
    struct Part
    {
        HumanBodyBones bone;
        T type;
        // Where the foam starts for a hit on this part. Upper arms and legs name the lower bone,
        // so their foam comes from the elbow or knee.
        HumanBodyBones foamBone;
        int partner; // index into this table, -1 to leave it
    };
    // The order matters, because partner counts rows from 0: row 3, the left upper leg, names row
    // 4, the left lower leg, which names row 3 back. Inserting or moving a row means renumbering
    // the partners.
    const Part parts[] = {
        {HumanBodyBones::Hips, T::Hips, HumanBodyBones::Hips, -1},
        {HumanBodyBones::Spine, T::Spine, HumanBodyBones::Spine, -1},
        {HumanBodyBones::Head, T::Head, HumanBodyBones::Head, -1},
        {HumanBodyBones::LeftUpperLeg, T::LeftUpLeg, HumanBodyBones::LeftLowerLeg, 4},
        {HumanBodyBones::LeftLowerLeg, T::LeftLeg, HumanBodyBones::LeftLowerLeg, 3},
        {HumanBodyBones::RightUpperLeg, T::RightUpLeg, HumanBodyBones::RightLowerLeg, 6},
        {HumanBodyBones::RightLowerLeg, T::RightLeg, HumanBodyBones::RightLowerLeg, 5},
        {HumanBodyBones::LeftUpperArm, T::LeftArm, HumanBodyBones::LeftLowerArm, 8},
        {HumanBodyBones::LeftLowerArm, T::LeftForeArm, HumanBodyBones::LeftLowerArm, 7},
        {HumanBodyBones::RightUpperArm, T::RightArm, HumanBodyBones::RightLowerArm, 10},
        {HumanBodyBones::RightLowerArm, T::RightForeArm, HumanBodyBones::RightLowerArm, 9},
    };
    // Holds one entry per table row, null where the bone is missing, so that partner indices still
    // fit. The links need a second pass because a partner may come later in the table: row 3 needs
    // row 4 to exist.
    std::vector<BodyHitPoint*> made;
    for (const Part& part : parts) {
        Transform* t = bone(part.bone);
        made.push_back(t ? AddBodyPartAndCollider(t, static_cast<int>(part.type)) : nullptr);
    }
    // Refilled from scratch on each run, without the gaps, so indices into bodyParts match the
    // table only when no bone was missing.
    bodyParts.clear();
    for (size_t i = 0; i < made.size(); ++i) {
        BodyHitPoint* p = made[i];
        if (!p) continue;
        p->SetFoamSpawnPoint(bone(parts[i].foamBone));
        if (parts[i].partner >= 0) p->SetConnectedBodyPart(made[parts[i].partner]);
        bodyParts.emplace_back(p);
    }

    Log::Info("Setup Completed");
    return true;
}

// Makes a bone hittable: a BodyHitPoint of the given type plus a trigger box, with the enemy tag
// and layer on the bone's object.
BodyHitPoint* CharacterEnemy::AddBodyPartAndCollider(Transform* partTransform, int type)
{
    // A part from an earlier run is returned untouched, which keeps a second run from stacking
    // another trigger box on the bone. Its type and box are not updated either.
    if (auto* existing = partTransform->GetComponent<BodyHitPoint>()) return existing;
    auto* part = partTransform->gameObject()->AddComponent<BodyHitPoint>();
    part->SetBodyPartType(static_cast<BodyHitPoint::Type>(type));
    auto* box = partTransform->gameObject()->AddComponent<BoxCollider>();
    // A box of the bone's own shape, when the ragdoll gave it one: the default box would swallow the
    // neighbouring bones.
    if (auto* solid = partTransform->GetComponent<BoxCollider>(); solid && solid != box) {
        box->SetSize(solid->size());
        box->SetCenter(solid->center());
    }
    // Only the new box becomes a trigger; a box that came with the ragdoll stays solid.
    box->SetIsTrigger(true);
    partTransform->gameObject()->tag = PhysicsHelper::TAG_ENEMY;
    partTransform->gameObject()->SetLayer(PhysicsHelper::LAYER_ENEMY);
    return part;
}

// Logs which bone of the model fills each role, as a check on the avatar's mapping. It changes
// nothing.
void CharacterEnemy::PrintBonesNames()
{
    Animator* animator = GetComponent<Animator>();
    if (!animator) {
        Log::Error("Add animator component first!");
        return;
    }
    const std::pair<const char*, HumanBodyBones> lines[] = {
        {"Pelvis : ", HumanBodyBones::Hips},
        {"Left Hips : ", HumanBodyBones::LeftUpperLeg},
        {"Left Knee : ", HumanBodyBones::LeftLowerLeg},
        {"Left Foot : ", HumanBodyBones::LeftFoot},
        {"Right Hips : ", HumanBodyBones::RightUpperLeg},
        {"Right Knee : ", HumanBodyBones::RightLowerLeg},
        {"Right Foot : ", HumanBodyBones::RightFoot},
        {"Left Arm : ", HumanBodyBones::LeftUpperArm},
        {"Left Elbow : ", HumanBodyBones::LeftLowerArm},
        {"Right Arm : ", HumanBodyBones::RightUpperArm},
        {"Right Elbow : ", HumanBodyBones::RightLowerArm},
        {"Middle Spine : ", HumanBodyBones::Spine},
        {"Head : ", HumanBodyBones::Head},
    };
    // For an avatar that is not humanoid no bone is looked up and each line reads "(none)", the
    // same as for an unmapped bone.
    const bool human = animator->isHuman();
    for (const auto& [label, role] : lines) {
        Transform* t = human ? animator->GetBoneTransform(role) : nullptr;
        Log::Info(std::string(label) + (t ? t->gameObject()->name : "(none)"));
    }
}

} // namespace Lumora::Sudsfire
