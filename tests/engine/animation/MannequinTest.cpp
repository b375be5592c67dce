/*
 * Builds the humanoid model from its description asset and checks the result from outside: one
 * bone per role, skinning, height, leg reach and the variant that has arms only. The avatar rules
 * are tested separately on hand-made bone lists, without a model. The last test clones a rigged
 * model, where role lookup, skinned bones and IK references must all lead to the clone's own
 * transforms while the controller asset stays shared. Model builders return a result that may hold
 * an error, so it is asserted before its value is read.
 */
#include "engine/animation/Mannequin.h"
#include "engine/animation/Animator.h"
#include "engine/animation/Rig.h"
#include "engine/animation/TwoBoneIKConstraint.h"
#include "engine/content/Assets.h"
#include "engine/render/Renderer.h"
#include "tests/support/HeadlessFixture.h"

#include <set>

using namespace Engine;

namespace {

// Unloads assets after each test, so a description, mesh or controller loaded by one test does not
// carry over into the next.
class MannequinTest : public Testing::HeadlessFixture
{
protected:
    void TearDown() override
    {
        // Objects go first: animators hold the assets they play.
        HeadlessFixture::TearDown();
        Assets::UnloadAll();
    }
};

} // namespace

TEST_F(MannequinTest, BonesAreFoundByRole)
{
    auto built = Mannequin::Build("models/mannequin");
    ASSERT_TRUE(built) << built.error().ToString();
    GameObject* model = built.value();
    auto* animator = model->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(animator->avatar(), nullptr);
    EXPECT_TRUE(animator->avatar()->isHuman());
    EXPECT_TRUE(animator->avatar()->isValid());
    // Collects the bones found so that two roles answering with the same transform show up: a set
    // drops duplicates, and its size would then fall short of LastBone.
    std::set<Transform*> distinct;
    for (int i = 0; i < static_cast<int>(HumanBodyBones::LastBone); ++i) {
        auto role = static_cast<HumanBodyBones>(i);
        Transform* bone = animator->GetBoneTransform(role);
        ASSERT_NE(bone, nullptr) << HumanBodyBoneName(role);
        EXPECT_EQ(bone->gameObject()->name, animator->avatar()->GetBoneName(role));
        EXPECT_TRUE(bone->IsChildOf(model->transform()));
        distinct.insert(bone);
    }
    EXPECT_EQ(distinct.size(), static_cast<size_t>(HumanBodyBones::LastBone));
    // LastBone is the end marker of the enum, one past the last real role, so asking for it must
    // give null instead of some bone.
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::LastBone), nullptr);

    // The roles sit where a person's joints are: left on -X, hips above knees above feet.
    auto pos = [&](HumanBodyBones b) { return animator->GetBoneTransform(b)->position(); };
    // The pos lambda dereferences its bone unchecked. That works because the loop above has
    // already stopped the test if any role came back null.
    EXPECT_LT(pos(HumanBodyBones::LeftHand).x, 0);
    EXPECT_GT(pos(HumanBodyBones::RightHand).x, 0);
    EXPECT_LT(pos(HumanBodyBones::LeftUpperLeg).x, 0);
    EXPECT_GT(pos(HumanBodyBones::Hips).y, pos(HumanBodyBones::LeftLowerLeg).y);
    EXPECT_GT(pos(HumanBodyBones::LeftLowerLeg).y, pos(HumanBodyBones::LeftFoot).y);
    EXPECT_GT(pos(HumanBodyBones::Head).y, pos(HumanBodyBones::Neck).y);
    EXPECT_GT(pos(HumanBodyBones::LeftUpperArm).y, pos(HumanBodyBones::LeftLowerArm).y);
    // The head bone has a child (the hat anchor's parent).
    EXPECT_GT(animator->GetBoneTransform(HumanBodyBones::Head)->childCount(), 0);

    // One skinned body whose every vertex follows one of the model's bones.
    auto* body = model->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->sharedMesh, nullptr);
    EXPECT_TRUE(body->sharedMesh->isSkinned());
    // A vertex's bone index picks an entry from both lists, so the bind poses and the renderer's
    // bones must be equally long.
    EXPECT_EQ(body->sharedMesh->bindposes.size(), body->bones.size());
    for (const auto& bone : body->bones)
        EXPECT_TRUE(bone && bone->IsChildOf(model->transform()));
    for (const BoneWeight& w : body->sharedMesh->boneWeights) {
        // An index equal to the bone count is already out of range. Full weight in slot 0 means
        // the vertex moves rigidly with that one bone, with no blending at the joints.
        ASSERT_LT(w.boneIndex[0], body->bones.size());
        EXPECT_FLOAT_EQ(w.weight[0], 1.0f);
    }
    // A second model shares the mesh.
    auto other = Mannequin::Build("models/mannequin");
    ASSERT_TRUE(other);
    // Compares the mesh handles, not the contents: an equal but separately built mesh would not
    // count as shared.
    EXPECT_EQ(other.value()->GetComponentInChildren<SkinnedMeshRenderer>()->sharedMesh, body->sharedMesh);
}

TEST_F(MannequinTest, IsAboutOnePointEightTall)
{
    auto description = Assets::Load<MannequinDescription>("models/mannequin");
    ASSERT_TRUE(description) << description.error().ToString();
    auto built = Mannequin::Build(*description.value(), nullptr);
    ASSERT_TRUE(built);
    // The lambda is called on the spot and passes on the bone names in the order the description
    // lists them.
    nlohmann::json mesh = Mannequin::MeshDescription(*description.value(), [&] {
        std::vector<std::string> names;
        for (const auto& b : description.value()->bones)
            names.push_back(b.name);
        return names;
    }());
    // Start values far outside any body height, so the first part replaces both.
    float top = -1e9f, bottom = 1e9f;
    for (const auto& part : mesh["parts"]) {
        float y = part["position"][1].get<float>();
        // A part gives its vertical extent either as the second entry of "size" or as "height",
        // centred on its position. For example, a part at y 1.7 with height 0.2 spans 1.6 to 1.8.
        // Only position and extent are read, so a part's rotation would not count here.
        float half =
            part.contains("size") ? part["size"][1].get<float>() / 2 : part["height"].get<float>() / 2;
        top = std::max(top, y + half);
        bottom = std::min(bottom, y - half);
    }
    EXPECT_NEAR(top, 1.8f, 0.03f);
    EXPECT_NEAR(bottom, 0.0f, 0.03f);
    // Legs reach the goals the hit reactions throw a foot to (about 0.8 from hip to foot).
    Transform* hip = built.value()->transform()->FindDeep("LeftUpperLeg");
    Transform* foot = built.value()->transform()->FindDeep("LeftFoot");
    // The straight line from hip to foot is never longer than the leg's bones laid end to end, so
    // a distance above 0.79 proves at least that much reach.
    float reach = Vector3::Distance(hip->position(), foot->position());
    EXPECT_GT(reach, 0.79f);
    EXPECT_LT(reach, 0.85f);
}

TEST_F(MannequinTest, FirstPersonArmsCopyTheArmChains)
{
    auto description = Assets::Load<MannequinDescription>("models/mannequin");
    ASSERT_TRUE(description);
    GameObject* camera = GameObject::Create("Camera");
    auto arms = Mannequin::BuildFirstPersonArms(*description.value(), camera->transform());
    ASSERT_TRUE(arms) << arms.error().ToString();
    Transform* root = arms.value()->transform();
    EXPECT_EQ(root->parent(), camera->transform());
    for (const char* name : {"LeftShoulder", "LeftUpperArm", "LeftLowerArm", "LeftHand", "RightHand"})
        EXPECT_NE(root->FindDeep(name), nullptr) << name;
    // Bones outside the arm chains must be absent altogether, not merely hidden, since FindDeep
    // searches the whole hierarchy under the root.
    for (const char* name : {"Hips", "Head", "LeftFoot"})
        EXPECT_EQ(root->FindDeep(name), nullptr) << name;
    EXPECT_NE(arms.value()->GetComponent<Animator>(), nullptr);
}

// Needs no fixture, because avatars are made here from plain lists of role and bone names.
TEST(Avatar, ValidityNeedsEveryRequiredRole)
{
    std::vector<HumanBone> human;
    for (int i = 0; i < static_cast<int>(HumanBodyBones::LastBone); ++i) {
        auto role = static_cast<HumanBodyBones>(i);
        // Lists just the required roles, each with its own bone name built from the role number,
        // such as "b0" for role 0. The cases below each spoil a copy of this list in one way.
        if (IsRequiredHumanBone(role))
            human.push_back({HumanBodyBoneName(role), std::string("b") + std::to_string(i)});
    }
    auto complete = Avatar::CreateHuman(human);
    ASSERT_TRUE(complete);
    EXPECT_TRUE(complete.value()->isHuman());
    EXPECT_TRUE(complete.value()->isValid());
    // Chest is not a required role, so it was left out of the list: its name is empty, yet the
    // avatar is valid.
    EXPECT_EQ(complete.value()->GetBoneName(HumanBodyBones::Chest), "");

    auto missing = human;
    // Leaving out a required role is not a creation error. The avatar is still made and still
    // human, but reports itself invalid.
    missing.erase(missing.begin());
    auto partial = Avatar::CreateHuman(missing);
    ASSERT_TRUE(partial);
    EXPECT_TRUE(partial.value()->isHuman());
    EXPECT_FALSE(partial.value()->isValid());

    auto shared = human;
    // Two roles on one bone are treated the same way: creation succeeds and validity fails.
    shared[1].boneName = shared[0].boneName;
    EXPECT_FALSE(Avatar::CreateHuman(shared).value()->isValid());

    auto unknown = human;
    unknown.push_back({"Tail", "tail"});
    auto bad = Avatar::CreateHuman(unknown);
    ASSERT_FALSE(bad);
    // The error path names the offending entry by index. The appended entry sits right after the
    // existing ones, so with ten required roles it would be "human[10]".
    EXPECT_EQ(bad.error().path, "human[" + std::to_string(human.size()) + "]");

    auto twice = human;
    // Listing the same role twice fails creation itself, unlike two roles sharing a bone.
    twice.push_back(human[0]);
    EXPECT_FALSE(Avatar::CreateHuman(twice));

    EXPECT_FALSE(Avatar::CreateGeneric()->isHuman());
    EXPECT_FALSE(Avatar::CreateGeneric()->isValid());
}

TEST_F(MannequinTest, AnimatorWithoutHumanAvatarFindsNoRoles)
{
    GameObject* model = GameObject::Create("Prop");
    // A child with exactly the role's name is the bait: lookup must go through the avatar and not
    // fall back to matching object names.
    GameObject::Create("Hips", model->transform());
    auto* animator = model->AddComponent<Animator>();
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Hips), nullptr);
    std::unique_ptr<Avatar> generic = Avatar::CreateGeneric();
    animator->SetAvatar(generic.get());
    EXPECT_FALSE(animator->isHuman());
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Hips), nullptr);
}

TEST_F(MannequinTest, CopiesAnimateTheirOwnBonesAndRigs)
{
    auto built = Mannequin::Build("models/mannequin");
    ASSERT_TRUE(built);
    GameObject* original = built.value();
    auto* animator = original->GetComponent<Animator>();
    animator->SetRuntimeAnimatorController(Assets::Get<AnimatorController>("animation/controllers/enemy"));
    GameObject* rigObject = GameObject::Create("Main Rig", original->transform());
    auto* rig = rigObject->AddComponent<Rig>();
    original->AddComponent<RigBuilder>()->layers.push_back({rig, true});
    GameObject* ikObject = GameObject::Create("Left Leg IK", rigObject->transform());
    auto* ik = ikObject->AddComponent<TwoBoneIKConstraint>();
    // These references point into the original's hierarchy, which is what makes the clone's
    // remapping worth checking further down.
    ik->root = animator->GetBoneTransform(HumanBodyBones::LeftUpperLeg);
    ik->mid = animator->GetBoneTransform(HumanBodyBones::LeftLowerLeg);
    ik->tip = animator->GetBoneTransform(HumanBodyBones::LeftFoot);
    GameObject* controller = GameObject::Create("Left Leg Controller", ikObject->transform());
    controller->transform()->SetLocalPosition({-0.33f, 0.14f, -0.06f});
    ik->target = controller->transform();

    GameObject* copy = Object::Instantiate(original);
    // Moves the clone 3 units away, so a foot solved towards the original's target would miss its
    // own by about that much.
    copy->transform()->SetPosition({3, 0, 0});
    auto* copyAnimator = copy->GetComponent<Animator>();
    ASSERT_NE(copyAnimator, nullptr);
    // The controller asset is shared by pointer, but parameters and current state belong to each
    // animator: setting "Run" on the clone must leave the original in "Idle".
    EXPECT_EQ(copyAnimator->runtimeAnimatorController(), animator->runtimeAnimatorController());
    auto* copyIk = copy->GetComponentInChildren<TwoBoneIKConstraint>();
    ASSERT_NE(copyIk, nullptr);
    EXPECT_TRUE(copyIk->tip->IsChildOf(copy->transform())) << "references point into the copy";
    EXPECT_EQ(copyIk->tip.Get(), copyAnimator->GetBoneTransform(HumanBodyBones::LeftFoot));
    copyAnimator->SetBool("Run", true);
    StepSeconds(0.5f);
    EXPECT_TRUE(copyAnimator->GetCurrentAnimatorStateInfo(0).IsName("Walking"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    Transform* copyFoot = copyAnimator->GetBoneTransform(HumanBodyBones::LeftFoot);
    // Takes the controller's local offset through the clone's transform to get the goal in world
    // space. With the clone at x 3 and unrotated, that is about (2.67, 0.14, -0.06).
    EXPECT_LT(
        Vector3::Distance(copyFoot->position(), copy->transform()->TransformPoint({-0.33f, 0.14f, -0.06f})),
        1e-3f);
    auto* copyBody = copy->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_NE(copyBody, nullptr);
    // If these still pointed at the original's bones, the clone's body would deform with the
    // original.
    for (const auto& bone : copyBody->bones)
        EXPECT_TRUE(bone && bone->IsChildOf(copy->transform()));
}
