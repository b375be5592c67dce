// The authored clips drawn on the mannequin under a real GL context. Set SUDSFIRE_RENDER_SNAPSHOTS to a
// folder to look at the poses: animation_front.png, animation_side.png.
#include "engine/animation/Animator.h"
#include "engine/animation/Mannequin.h"
#include "engine/animation/Rig.h"
#include "engine/animation/TwoBoneIKConstraint.h"
#include "engine/content/Assets.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "tests/support/RenderFixture.h"

#include <cstdlib>
#include <filesystem>

using namespace Engine;

namespace {

// The frame is wide and low because the posed models stand side by side in a single row.
constexpr int WIDTH = 1280;
constexpr int HEIGHT = 480;

// One model in the row. The controller is given without its folder, which BuildRow puts in front,
// and normalizedTime is the fraction of the clip at which the pose is held.
struct Shown
{
    const char* controller;
    const char* state;
    float normalizedTime;
    bool standing; // the head is at a standing height (not lying, sitting or doubled over)
};

const Shown POSES[] = {
    {"enemy", "Idle", 0.3f, true},
    {"enemy", "Walking", 0.0f, true},
    {"enemy", "Walking", 0.5f, true},
    {"enemy", "Aim", 0.2f, true},
    {"enemy", "Shoot", 0.15f, true},
    {"enemy", "Hit_01", 0.17f, true},
    {"enemy", "Hit_02", 0.17f, true},
    {"enemy", "Hit_03", 0.17f, false},
    {"enemy", "Special", 0.2f, true},
    {"enemy_sleeping", "Sleeping", 0.2f, false},
    {"enemy_sleeping", "WakeUp", 0.45f, false},
    {"player", "Idle", 0.0f, true},
    {"player", "Dead", 1.0f, false},
};

class AnimationRenderTest : public Testing::RenderFixture<WIDTH, HEIGHT>
{
protected:
    // The base teardown runs first so that the scene's objects are gone before the assets they use
    // are unloaded.
    void TearDown() override
    {
        RenderFixture::TearDown();
        Assets::UnloadAll();
    }

    // True when the pixel at a world point differs clearly from the background.
    bool DrawnAt(Vector3 world) const
    {
        Vector3 s = Camera::main()->WorldToScreenPoint(world);
        int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
        // A point outside the frame counts as not drawn, and the check also keeps the index below
        // inside the pixel buffer.
        if (x < 0 || y < 0 || x >= frameWidth || y >= frameHeight) return false;
        // Screen y grows upwards while the rows are stored from the top, four bytes to a pixel. In
        // a frame 480 high, y = 479 is row 0 and y = 0 is row 479.
        size_t i = (static_cast<size_t>(frameHeight - 1 - y) * frameWidth + x) * 4;
        Color bg = BACKGROUND;
        // Adds up the red, green and blue differences and leaves alpha out. The background comes
        // to 188, 209, 229 in bytes, and a total of up to 40 still counts as background, which
        // absorbs rounding.
        int d = std::abs(pixels[i] - static_cast<int>(bg.r * 255)) +
                std::abs(pixels[i + 1] - static_cast<int>(bg.g * 255)) +
                std::abs(pixels[i + 2] - static_cast<int>(bg.b * 255));
        return d > 40;
    }

    // The cameras clear to this colour and DrawnAt compares with it, so both have to use the same
    // constant.
    static constexpr Color BACKGROUND = Color(0.74f, 0.82f, 0.9f);
};

// Builds the row of posed mannequins, facing -Z (towards a camera in front of them).
std::vector<Animator*> BuildRow()
{
    std::vector<Animator*> row;
    int n = static_cast<int>(std::size(POSES));
    for (int i = 0; i < n; ++i) {
        auto built = Mannequin::Build("models/mannequin");
        // Not fatal because this function returns a value, which gtest's ASSERT macros do not
        // allow.
        EXPECT_TRUE(built);
        GameObject* model = built.value();
        // Centres the row on x = 0. With 13 poses the first stands at -6 * 1.05 = -6.3, the
        // seventh at 0 and the last at 6.3.
        model->transform()->SetPosition({(i - (n - 1) / 2.0f) * 1.05f, 0, 0});
        model->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
        auto* a = model->GetComponent<Animator>();
        a->SetRuntimeAnimatorController(
            Assets::Get<AnimatorController>(std::string("animation/controllers/") + POSES[i].controller));
        a->Play(POSES[i].state, 0, POSES[i].normalizedTime);
        // Play has already set the time, and with speed 0 later frames do not move it, so every
        // render shows the same pose.
        a->speed = 0; // hold the pose
        row.push_back(a);
    }
    return row;
}

} // namespace

// Renders the row from the front and checks pixels at two heights for each model, then renders two
// more views that are checked by no pixel test here.
TEST_F(AnimationRenderTest, ClipsShowTheirPosesOnTheMannequin)
{
    std::vector<Animator*> row = BuildRow();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(Quaternion::Euler(50, -30, 0));
    sun->AddComponent<Light>();
    Camera* camera = nullptr;
    {
        GameObject* go = GameObject::Create("Main Camera");
        // DrawnAt projects through Camera::main(), which finds the camera by this tag.
        go->tag = "MainCamera";
        camera = go->AddComponent<Camera>();
        camera->backgroundColor = BACKGROUND;
        camera->fieldOfView = 40;
    }
    camera->transform()->SetPosition({0, 1.1f, -9.6f});
    camera->transform()->LookAt(Vector3(0, 0.9f, 0));
    // The animators write their poses during a frame, so one has to pass before bones are read or
    // drawn.
    StepFrames(1);
    Render("animation_front");
    ASSERT_EQ(frameWidth, WIDTH);
    for (size_t i = 0; i < row.size(); ++i) {
        Vector3 root = row[i]->transform()->position();
        Transform* head = row[i]->GetBoneTransform(HumanBodyBones::Head);
        // This point moves with the head bone, so it must be covered in every pose, lying ones
        // included. It proves that the head is drawn where the skeleton says it is.
        EXPECT_TRUE(DrawnAt(head->TransformPoint({0, 0.1f, 0}))) << POSES[i].state << ": the head is drawn";
        // This point is fixed at 1.68 above the model's root whatever the bones do. A standing
        // model covers it, and for a lying or doubled-over one it must show background.
        EXPECT_EQ(DrawnAt(root + Vector3(0, 1.68f, 0)), POSES[i].standing)
            << POSES[i].state << " at head height";
    }

    // In profile: every model turned to face +X.
    for (Animator* a : row)
        a->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    // The bones hang below the root, so turning the root turns the finished pose and no further
    // frame is stepped.
    Render("animation_side");
    camera->transform()->SetPosition({-5.5f, 2.6f, -7.5f});
    camera->transform()->LookAt(Vector3(0, 0.8f, 0));
    for (Animator* a : row)
        a->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
    Render("animation_three_quarter");
}

// Gives one leg a goal it can reach and one arm a goal it cannot, and checks the foot's position
// but only the arm's direction.
TEST_F(AnimationRenderTest, ThrownLimbsReachTheirGoals)
{
    auto built = Mannequin::Build("models/mannequin");
    ASSERT_TRUE(built);
    GameObject* model = built.value();
    auto* a = model->GetComponent<Animator>();
    a->SetRuntimeAnimatorController(Assets::Get<AnimatorController>("animation/controllers/enemy"));
    // The rig, each constraint and each controller hang below the model with no offset of their
    // own, so a goal's local position is in the model's space.
    GameObject* rigObject = GameObject::Create("Main Rig", model->transform());
    auto* rig = rigObject->AddComponent<Rig>();
    auto* builder = model->AddComponent<RigBuilder>();
    builder->layers.push_back({rig, true});
    struct Limb
    {
        HumanBodyBones root, mid, tip;
        Vector3 goal;
    };
    const Limb LIMBS[] = {
        {HumanBodyBones::LeftUpperLeg,
         HumanBodyBones::LeftLowerLeg,
         HumanBodyBones::LeftFoot,
         {-0.33207935f, 0.13860004f, -0.064531825f}},
        {HumanBodyBones::RightUpperArm,
         HumanBodyBones::RightLowerArm,
         HumanBodyBones::RightHand,
         {2.4f, 4.51f, -0.77f}},
    };
    for (const Limb& l : LIMBS) {
        GameObject* ik = GameObject::Create("IK", rigObject->transform());
        auto* c = ik->AddComponent<TwoBoneIKConstraint>();
        c->root = a->GetBoneTransform(l.root);
        c->mid = a->GetBoneTransform(l.mid);
        c->tip = a->GetBoneTransform(l.tip);
        GameObject* controller = GameObject::Create("Controller", ik->transform());
        controller->transform()->SetLocalPosition(l.goal);
        c->target = controller->transform();
    }
    // Turned after the goals are placed. They turn along with the model, which is why the checks
    // below pass each goal through the model's TransformPoint.
    model->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(Quaternion::Euler(50, -30, 0));
    sun->AddComponent<Light>();
    GameObject* go = GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    auto* camera = go->AddComponent<Camera>();
    camera->backgroundColor = BACKGROUND;
    camera->transform()->SetPosition({0, 1.2f, -4.5f});
    camera->transform()->LookAt(Vector3(0, 1.0f, 0));
    StepFrames(10);
    Render("animation_ik");
    Transform* foot = a->GetBoneTransform(HumanBodyBones::LeftFoot);
    EXPECT_LT(Vector3::Distance(foot->position(), model->transform()->TransformPoint(LIMBS[0].goal)), 1e-3f);
    EXPECT_TRUE(DrawnAt(foot->position()));
    // The right arm's goal is out of reach: the arm points straight at it, up and out.
    Transform* shoulder = a->GetBoneTransform(HumanBodyBones::RightUpperArm);
    Transform* hand = a->GetBoneTransform(HumanBodyBones::RightHand);
    Vector3 toGoal = (model->transform()->TransformPoint(LIMBS[1].goal) - shoulder->position()).normalized();
    Vector3 toHand = (hand->position() - shoulder->position()).normalized();
    // A dot product above 0.9999 allows less than one degree between the arm and the line to its
    // goal. Distance would be no use here, because the hand cannot arrive.
    EXPECT_GT(Vector3::Dot(toGoal, toHand), 0.9999f);
    EXPECT_GT(hand->position().y, shoulder->position().y + 0.35f) << "the right arm is thrown up";
}

// Hangs the arms on the camera and checks that both hands are in front of it and drawn, with the
// right one in the lower half of the picture.
TEST_F(AnimationRenderTest, FirstPersonArmsHoldForwardInTheView)
{
    auto description = Assets::Load<MannequinDescription>("models/mannequin");
    ASSERT_TRUE(description);
    GameObject* go = GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    auto* camera = go->AddComponent<Camera>();
    camera->backgroundColor = BACKGROUND;
    camera->fieldOfView = 60;
    camera->transform()->SetPosition({0, 1.6f, 0});
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(Quaternion::Euler(50, -30, 0));
    sun->AddComponent<Light>();
    // The camera's transform is the parent, so the arms follow the view, and the camera has to
    // exist before they are built.
    auto arms = Mannequin::BuildFirstPersonArms(*description.value(), camera->transform());
    ASSERT_TRUE(arms) << arms.error().ToString();
    auto* animator = arms.value()->GetComponent<Animator>();
    animator->SetRuntimeAnimatorController(Assets::Get<AnimatorController>("animation/controllers/player"));
    StepFrames(2);
    Render("animation_first_person");
    Transform* right = arms.value()->transform()->FindDeep("RightHand");
    Transform* left = arms.value()->transform()->FindDeep("LeftHand");
    for (Transform* hand : {right, left}) {
        // In camera space +z is the viewing direction, so a positive z means in front and not
        // behind.
        Vector3 local = camera->transform()->InverseTransformPoint(hand->position());
        EXPECT_GT(local.z, 0.2f) << hand->gameObject()->name << " is in front of the camera";
        // Samples a point 0.07 along the hand's own downward axis, which lies on the hand and not
        // at the wrist joint.
        EXPECT_TRUE(DrawnAt(hand->TransformPoint({0, -0.07f, 0}))) << hand->gameObject()->name << " is drawn";
    }
    Vector3 screen = camera->WorldToScreenPoint(right->position());
    // Screen y grows upwards, so a value below 240 is in the lower half.
    EXPECT_LT(screen.y, HEIGHT / 2.0f) << "the hands sit low in the view";
}
