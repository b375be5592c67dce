/*
 * These tests check what Object::Instantiate copies and when the copy wakes. Linker lists its
 * fields through a visitor, and its references cross between a parent and child or lead out of the
 * tree, so the tests can tell remapped references from kept ones. A file-wide counter records how
 * many components have woken; each test sets it to zero first.
 */
#include "engine/content/FieldVisitor.h"
#include "tests/support/HeadlessFixture.h"

using namespace Engine;

namespace {

int awakeCount = 0;

class Linker : public Behaviour
{
public:
    int hits = 3;
    Ref<Transform> target;     // inside or outside the copied tree
    Ref<GameObject> other;
    std::vector<Ref<Linker>> peers;
    int runtimeOnly = 0; // not a listed field: not copied

    // A new member is carried into copies only if it is listed here; runtimeOnly is left out to
    // prove that.
    void Fields(FieldVisitor& v) override
    {
        v("hits", hits);
        v("target", target);
        v("other", other);
        v("peers", peers);
    }
    void Awake() override
    {
        ++awakeCount;
        // Fields are in place before Awake runs.
        awakeHits = hits;
    }
    // Stays -1 until Awake runs, then holds the value of hits at that moment. A copy woken before
    // its fields were filled in would record the default 3 instead of 5.
    int awakeHits = -1;
};

using InstantiateTest = Testing::HeadlessFixture;

TEST_F(InstantiateTest, RemapsInsideReferencesAndKeepsOutsideOnes)
{
    awakeCount = 0;
    GameObject* outside = GameObject::Create("Outside");
    // The original lives in the template scene, where components do not wake, so the final count
    // of 2 comes from the copied root and hand alone.
    GameObject* root = GameObject::CreateIn(SceneManager::templateScene(), "Enemy");
    GameObject* hand = GameObject::CreateIn(SceneManager::templateScene(), "Hand", root->transform());
    hand->transform()->SetLocalPosition({0.5f, 1, 0});
    hand->SetLayer(7);
    hand->tag = "Enemy";
    Linker* a = root->AddComponent<Linker>();
    Linker* b = hand->AddComponent<Linker>();
    a->hits = 5;
    a->target.Reset(hand->transform());
    a->other.Reset(outside);
    a->runtimeOnly = 9;
    // The list names the child first and its own owner second, so the checks on the copy cover
    // both remapping and element order.
    a->peers = {Ref<Linker>(b), Ref<Linker>(a)};
    b->target.Reset(root->transform());

    GameObject* copy = Object::Instantiate(root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "Enemy");
    EXPECT_EQ(copy->scene(), &SceneManager::GetActiveScene());
    Linker* ca = copy->GetComponent<Linker>();
    Transform* copyHand = copy->transform()->Find("Hand");
    ASSERT_TRUE(ca && copyHand);
    Linker* cb = copyHand->gameObject()->GetComponent<Linker>();
    EXPECT_EQ(ca->hits, 5);
    EXPECT_EQ(ca->awakeHits, 5);
    EXPECT_EQ(ca->runtimeOnly, 0);
    EXPECT_EQ(ca->target.Get(), copyHand) << "inside reference points into the copy";
    EXPECT_EQ(cb->target.Get(), copy->transform());
    EXPECT_EQ(ca->other.Get(), outside) << "outside reference is kept";
    ASSERT_EQ(ca->peers.size(), 2u);
    EXPECT_EQ(ca->peers[0].Get(), cb);
    EXPECT_EQ(ca->peers[1].Get(), ca);
    EXPECT_EQ(copyHand->gameObject()->layer(), 7);
    EXPECT_EQ(copyHand->gameObject()->tag, "Enemy");
    EXPECT_EQ(copyHand->localPosition(), Vector3(0.5f, 1, 0));
    EXPECT_EQ(awakeCount, 2) << "template components never woke; the copies did";
}

TEST_F(InstantiateTest, InactiveOriginalGivesInactiveCopyThatWakesOnActivation)
{
    awakeCount = 0;
    GameObject* root = GameObject::Create("Pooled");
    root->AddComponent<Linker>();
    root->SetActive(false);
    // The original woke when its component was added to an active object, so the count is cleared
    // again to measure the copy alone.
    awakeCount = 0;
    GameObject* parent = GameObject::Create("Parent");
    // The parent is active, so only the copy's own inactive state can hold back its Awake.
    GameObject* copy = Object::Instantiate(root, parent->transform());
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(copy->transform()->parent(), parent->transform());
    EXPECT_EQ(awakeCount, 0);
    copy->SetActive(true);
    EXPECT_EQ(awakeCount, 1);
}

} // namespace
