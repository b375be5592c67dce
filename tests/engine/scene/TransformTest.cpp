/*
 * These tests check the transform hierarchy: world and local values, moves that carry children
 * along, changes of parent, lookup by path, and facing directions. Expected poses are worked out
 * separately from the parent's and child's values, or taken from a second, identical tree. Several
 * tests read a world value, change an ancestor and read again, so a stale cached matrix would show
 * up as a wrong result.
 */
#include "tests/support/HeadlessFixture.h"

using namespace Engine;

namespace {

// Allows 1e-4 on each axis, since chained rotations and scales gather rounding errors.
void ExpectNear(Vector3 a, Vector3 b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

using TransformTest = Testing::HeadlessFixture;

TEST_F(TransformTest, WorldAndLocalRoundTripThroughAChain)
{
    struct Case
    {
        Vector3 parentPos, parentEuler, parentScale, childPos, childEuler;
    };
    const Case CASES[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, {0, 0, 0}},
        {{5, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 1}, {0, 45, 0}},
        {{1, 2, 3}, {30, 40, 50}, {2, 2, 2}, {-1, 0.5f, 4}, {10, 20, 30}},
        {{-3, 1, 0}, {0, 0, 90}, {1, 3, 1}, {2, 0, 0}, {90, 0, 0}},
    };
    for (const Case& c : CASES) {
        GameObject* p = GameObject::Create("P");
        GameObject* ch = GameObject::Create("C", p->transform());
        p->transform()->SetLocalPosition(c.parentPos);
        p->transform()->SetLocalEulerAngles(c.parentEuler);
        p->transform()->SetLocalScale(c.parentScale);
        ch->transform()->SetLocalPosition(c.childPos);
        ch->transform()->SetLocalEulerAngles(c.childEuler);

        // Scale comes first, then rotation, then translation. In the last row (2, 0, 0) keeps its
        // length under the scale (1, 3, 1), turns to (0, 2, 0), and lands at (-3, 3, 0); rotating
        // before scaling would stretch it to (0, 6, 0) instead.
        Vector3 expectedWorld = c.parentPos + Quaternion::Euler(c.parentEuler) * Vector3::Scale(c.parentScale, c.childPos);
        ExpectNear(ch->transform()->position(), expectedWorld, "world position");
        EXPECT_TRUE(ch->transform()->rotation() == Quaternion::Euler(c.parentEuler) * Quaternion::Euler(c.childEuler));
        Vector3 w(0.3f, -2, 7);
        // Going to world space and back must return the same point, which also tests the inverse
        // under the uneven parent scale.
        ExpectNear(ch->transform()->InverseTransformPoint(ch->transform()->TransformPoint(w)), w, "point round trip");
        // Setting the world position writes the local one that gives it back.
        ch->transform()->SetPosition({4, 5, 6});
        ExpectNear(ch->transform()->position(), {4, 5, 6}, "SetPosition");
        ch->transform()->SetRotation(Quaternion::Euler(1, 2, 3));
        EXPECT_TRUE(ch->transform()->rotation() == Quaternion::Euler(1, 2, 3));
    }
}

TEST_F(TransformTest, MovingAParentCarriesTheWholeTree)
{
    // A turned, scaled chain; one copy read before its root moves (up to date), one only after.
    auto build = [](const char* name) {
        GameObject* root = GameObject::Create(name);
        root->transform()->SetLocalEulerAngles({10, 20, 30});
        root->transform()->SetLocalScale({2, 1, 3});
        GameObject* mid = GameObject::Create("Mid", root->transform());
        mid->transform()->SetLocalPosition({1, 2, 3});
        mid->transform()->SetLocalEulerAngles({0, 45, 0});
        GameObject* leaf = GameObject::Create("Leaf", mid->transform());
        leaf->transform()->SetLocalPosition({-1, 0.5f, 2});
        return std::vector<Transform*>{root->transform(), mid->transform(), leaf->transform()};
    };
    // Both chains get the same values, so any difference between them can only come from what was
    // cached when their roots moved.
    std::vector<Transform*> read = build("Read"), fresh = build("Fresh");
    // The results are dropped on purpose: reading brings the world matrices of this chain up to
    // date before the changes below.
    for (Transform* t : read) t->localToWorldMatrix();
    read[1]->SetLocalRotation(Quaternion::Euler(5, 45, 0)); // one level waits for its rebuild
    fresh[1]->SetLocalRotation(Quaternion::Euler(5, 45, 0));
    // Cleared so that the check in the loop shows that moving the root marks the middle level as
    // changed too.
    for (Transform* t : read) t->hasChanged = false;
    // The first move meets a chain with one level out of date. By the second, both chains have
    // been read, and the root shifts by just 0.5 along x.
    for (Vector3 p : {Vector3(4, -2, 7), Vector3(4.5f, -2, 7)}) {
        read[0]->SetLocalPosition(p);
        fresh[0]->SetLocalPosition(p);
        EXPECT_TRUE(read[0]->hasChanged && read[1]->hasChanged);
        for (size_t i = 0; i < read.size(); ++i) {
            const Matrix4x4& a = read[i]->localToWorldMatrix();
            const Matrix4x4& b = fresh[i]->localToWorldMatrix();
            // Comparing all sixteen elements catches errors in rotation and scale as well as in
            // position.
            for (int k = 0; k < 16; ++k) EXPECT_NEAR(a.m[k], b.m[k], 1e-5f) << i << " " << k;
            EXPECT_TRUE(read[i]->rotation() == fresh[i]->rotation()) << i;
        }
    }
}

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalValues)
{
    struct Case
    {
        bool worldPositionStays;
    };
    for (Case c : {Case{true}, Case{false}}) {
        GameObject* p = GameObject::Create("P");
        p->transform()->SetPosition({10, 0, 0});
        p->transform()->SetEulerAngles({0, 90, 0});
        p->transform()->SetLocalScale({2, 2, 2});
        GameObject* o = GameObject::Create("O");
        o->transform()->SetPosition({1, 2, 3});
        o->transform()->SetEulerAngles({0, 30, 0});
        o->transform()->SetParent(p->transform(), c.worldPositionStays);
        if (c.worldPositionStays) {
            ExpectNear(o->transform()->position(), {1, 2, 3}, "kept world position");
            EXPECT_TRUE(o->transform()->rotation() == Quaternion::Euler(0, 30, 0));
            // The parent has scale 2, so keeping a world scale of 1 means the local scale has to
            // become 0.5.
            ExpectNear(o->transform()->lossyScale(), {1, 1, 1}, "kept world scale");
        } else {
            ExpectNear(o->transform()->localPosition(), {1, 2, 3}, "kept local position");
            // The parent's scale turns (1, 2, 3) into (2, 4, 6), the quarter turn about y makes
            // that (6, 4, -2), and the parent's position brings it to (16, 4, -2).
            ExpectNear(o->transform()->position(), Vector3(10, 0, 0) + Quaternion::Euler(0, 90, 0) * Vector3(2, 4, 6),
                       "moved with the parent");
        }
        // Moving the parent afterwards moves the child (cached world matrices are invalidated).
        Vector3 before = o->transform()->position();
        // Raising the parent by 5 in world space raises the child by exactly 5, as the parent's
        // own scale does not act on its own position.
        p->transform()->SetPosition({10, 5, 0});
        ExpectNear(o->transform()->position(), before + Vector3(0, 5, 0), "follows parent");
    }
}

// Counts the notices a component gets when its object, or an object above it, is given a new
// parent.
class ParentWatcher : public Behaviour
{
public:
    int changes = 0;
    void OnTransformParentChanged() override { changes++; }
};

TEST_F(TransformTest, ParentChangesReachTheWholeMovedTree)
{
    GameObject* root = GameObject::Create("Root");
    GameObject* arm = GameObject::Create("Arm", root->transform());
    GameObject* hand = GameObject::Create("Hand", arm->transform());
    auto* onRoot = root->AddComponent<ParentWatcher>();
    auto* onArm = arm->AddComponent<ParentWatcher>();
    auto* onHand = hand->AddComponent<ParentWatcher>();
    // Only Arm is given a new parent. Hand is told because it moves along below Arm, while Root,
    // which merely loses a child, is not.
    arm->transform()->SetParent(GameObject::Create("Shelf")->transform());
    EXPECT_EQ(onRoot->changes, 0);
    EXPECT_EQ(onArm->changes, 1);
    EXPECT_EQ(onHand->changes, 1);
}

TEST_F(TransformTest, RefusesCyclesAndFindsByPath)
{
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B", a->transform());
    GameObject* c = GameObject::Create("C", b->transform());
    // C lies below A, so this would close a loop. The call must leave A as a root, and the lookups
    // that follow rely on the tree being unchanged.
    a->transform()->SetParent(c->transform());
    EXPECT_EQ(a->transform()->parent(), nullptr);
    EXPECT_TRUE(log->ContainsFragment("to itself or one of its children"));
    // The path starts below the transform it is called on, so A itself is not named, whereas
    // GetPath begins with the root's name.
    EXPECT_EQ(a->transform()->Find("B/C"), c->transform());
    EXPECT_EQ(a->transform()->Find("B/X"), nullptr);
    // A bare name is enough here although C is two levels down.
    EXPECT_EQ(a->transform()->FindDeep("C"), c->transform());
    EXPECT_EQ(c->transform()->GetPath(), "A/B/C");
    EXPECT_EQ(c->transform()->root(), a->transform());
}

TEST_F(TransformTest, LookAtAndDirections)
{
    GameObject* o = GameObject::Create("O");
    o->transform()->SetPosition({0, 0, 0});
    o->transform()->LookAt(Vector3(10, 0, 0));
    ExpectNear(o->transform()->forward(), {1, 0, 0}, "forward");
    // In a left-handed system right is up cross forward: (0, 1, 0) x (1, 0, 0) = (0, 0, -1). A
    // right-handed mix-up would flip the sign.
    ExpectNear(o->transform()->right(), {0, 0, -1}, "right (left-handed)");
    ExpectNear(o->transform()->up(), {0, 1, 0}, "up");
}

} // namespace
