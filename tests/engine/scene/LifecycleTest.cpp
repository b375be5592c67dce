/*
 * These tests fix the order in which components receive their lifecycle calls. Each Recorder
 * appends its id and the name of the call to one shared list, which a test clears between stages
 * and compares as a whole, so an extra, missing or misplaced call fails. The cases cover
 * activation, disabling, deferred and immediate destruction, components added in mid-frame, fixed
 * steps and the template scene.
 */
#include "tests/support/HeadlessFixture.h"

#include <string>
#include <vector>

using namespace Engine;

namespace {

std::vector<std::string> calls;
// Read by the Recorder's member initializer while AddComponent constructs it, so it must be set
// beforehand.
std::string nextId = "?";

class Recorder : public Behaviour
{
public:
    std::string id = nextId;
    bool disableInAwake = false;
    // Lets a test act from inside Update, for example to destroy or create objects in the middle
    // of a frame. It runs after the Update entry has been recorded.
    std::function<void(Recorder&)> onUpdate;

    void Awake() override
    {
        calls.push_back(id + ".Awake");
        // Disabling here, between Awake and OnEnable, must hold back OnEnable until the component
        // is enabled again.
        if (disableInAwake) SetEnabled(false);
    }
    void OnEnable() override { calls.push_back(id + ".OnEnable"); }
    void Start() override { calls.push_back(id + ".Start"); }
    void FixedUpdate() override { calls.push_back(id + ".FixedUpdate"); }
    void Update() override
    {
        calls.push_back(id + ".Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { calls.push_back(id + ".LateUpdate"); }
    void OnDisable() override { calls.push_back(id + ".OnDisable"); }
    void OnDestroy() override { calls.push_back(id + ".OnDestroy"); }
};

class Lifecycle : public Testing::HeadlessFixture
{
protected:
    // With a fixed step of 1000 seconds, the short frames used here never gather enough time for a
    // FixedUpdate, which keeps that call out of the expected lists.
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        calls.clear();
        // No physics steps unless a test wants them.
        Time::fixedDeltaTime = 1000.0f;
    }
    static Recorder* Add(GameObject* go, const std::string& id)
    {
        nextId = id; // known before Awake runs
        return go->AddComponent<Recorder>();
    }
};

TEST_F(Lifecycle, CallOrderOnActiveObjectAndFirstFrame)
{
    GameObject* go = GameObject::Create("A");
    Add(go, "a");
    Add(go, "b");
    // Each component gets Awake and OnEnable within its own AddComponent call, so both of a's
    // entries come before b's first.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    calls.clear();
    StepFrames(1);
    // Within a frame, each phase finishes for all components before the next phase begins.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate",
                                               "b.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectWaitsForActivationAndChildrenFollowParent)
{
    GameObject* parent = GameObject::Create("Parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("Child", parent->transform());
    Add(parent, "p");
    Add(child, "c");
    StepFrames(2);
    EXPECT_TRUE(calls.empty()) << "nothing runs on an inactive tree";
    EXPECT_FALSE(child->activeInHierarchy());
    // The child's own flag stays true under an inactive parent; only its state in the hierarchy
    // changes.
    EXPECT_TRUE(child->activeSelf());

    parent->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable"}));
    calls.clear();
    parent->SetActive(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.OnDisable", "c.OnDisable"}));
    calls.clear();
    parent->SetActive(true);
    StepFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.OnEnable", "c.OnEnable", "p.Start", "c.Start", "p.Update",
                                               "c.Update", "p.LateUpdate", "c.LateUpdate"}))
        << "Awake runs once; Start waits for the first frame";
}

TEST_F(Lifecycle, DisablingInAwakeSkipsOnEnableAndStartUntilEnabled)
{
    GameObject* go = GameObject::Create("A");
    // On an active object, Awake would run inside AddComponent, before disableInAwake could be
    // set. Starting inactive leaves room to set it.
    go->SetActive(false);
    Recorder* r = Add(go, "a");
    r->disableInAwake = true;
    go->SetActive(true);
    StepFrames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake"}));
    calls.clear();
    // Awake is not repeated: the component goes on with OnEnable at once and Start in the next
    // frame.
    r->SetEnabled(true);
    StepFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyDuringUpdateTakesEffectAtEndOfFrame)
{
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    Recorder* ra = Add(a, "a");
    Add(b, "b");
    // A Ref notices that its object is gone, which the raw pointer b cannot do, so the checks
    // after the destroy go through refB.
    Ref<GameObject> refB(b);
    StepFrames(1);
    calls.clear();
    ra->onUpdate = [b](Recorder&) { Object::Destroy(b); };
    StepFrames(1);
    // b still gets its Update and LateUpdate in the frame that destroys it; OnDisable and
    // OnDestroy follow after all LateUpdates.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate",
                                               "b.OnDisable", "b.OnDestroy"}));
    EXPECT_FALSE(refB);
    EXPECT_EQ(refB.Get(), nullptr);
    calls.clear();
    ra->onUpdate = nullptr;
    StepFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame)
{
    GameObject* a = GameObject::Create("A");
    Recorder* ra = Add(a, "a");
    StepFrames(1);
    calls.clear();
    ra->onUpdate = [](Recorder& self) {
        self.onUpdate = nullptr;
        Add(GameObject::Create("N"), "n");
    };
    StepFrames(1);
    // N wakes inside a's Update, as it is created on an active object, but gets neither Update nor
    // LateUpdate in that frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Update", "n.Awake", "n.OnEnable", "a.LateUpdate"}));
    calls.clear();
    StepFrames(1);
    // The late arrival's Start comes before every Update of the next frame, even that of the older
    // component a.
    EXPECT_EQ(calls, (std::vector<std::string>{"n.Start", "a.Update", "n.Update", "a.LateUpdate", "n.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyImmediateInvalidatesRefsOfObjectAndChildren)
{
    GameObject* root = GameObject::Create("Root");
    GameObject* child = GameObject::Create("Child", root->transform());
    Recorder* rc = Add(child, "c");
    Ref<GameObject> refRoot(root), refChild(child);
    Ref<Recorder> refComponent(rc);
    Ref<Transform> refTransform(child->transform());
    // No frame is stepped here: the whole tree, its components and its transforms must be gone
    // when this call returns.
    Object::DestroyImmediate(root);
    EXPECT_FALSE(refRoot);
    EXPECT_FALSE(refChild);
    EXPECT_FALSE(refComponent);
    EXPECT_FALSE(refTransform);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.OnDisable", "c.OnDestroy"}));
    EXPECT_EQ(SceneManager::GetActiveScene().objectCount(), 0);
}

TEST_F(Lifecycle, DestroyingOneComponentKeepsTheObject)
{
    GameObject* go = GameObject::Create("A");
    Recorder* r = Add(go, "a");
    Object::Destroy(r);
    EXPECT_EQ(go->GetComponent<Recorder>(), r) << "still there until the end of the frame";
    StepFrames(1);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(Ref<GameObject>(go));
}

TEST_F(Lifecycle, FixedStepsPerFrameFollowScaledTime)
{
    struct Case
    {
        float timeScale;
        float fixedDeltaTime;
        float frame;
        int frames;
        int expectedSteps;
    };
    // Steps are the scaled time divided by the fixed step. Sixty frames of 1/60 s make 1 s, and 1
    // / 0.02 gives 50; at time scale 0.2 only 0.2 s pass, giving 10, or 50 with a step of 0.004.
    // In the last row, two frames cut to 1/3 s make about 0.667 s, which holds 33 whole steps.
    const Case CASES[] = {
        {1.0f, 0.02f, 1.0f / 60.0f, 60, 50},
        {0.2f, 0.02f, 1.0f / 60.0f, 60, 10},
        {0.2f, 0.004f, 1.0f / 60.0f, 60, 50}, // fixed step scaled with the clock
        {0.0f, 0.02f, 1.0f / 60.0f, 60, 0},
        {1.0f, 0.02f, 1.0f, 2, 33}, // frames longer than maximumDeltaTime are cut to 1/3 s
    };
    for (const Case& c : CASES) {
        // Each row starts from a fresh setup. The clock values must be set after this call,
        // because SetUp itself overwrites fixedDeltaTime.
        SetUp();
        Time::timeScale = c.timeScale;
        Time::fixedDeltaTime = c.fixedDeltaTime;
        GameObject* go = GameObject::Create("A");
        Add(go, "a");
        calls.clear();
        StepFrames(c.frames, c.frame);
        int steps = static_cast<int>(std::count(calls.begin(), calls.end(), "a.FixedUpdate"));
        EXPECT_EQ(steps, c.expectedSteps) << "timeScale " << c.timeScale << " fixed " << c.fixedDeltaTime;
    }
}

TEST_F(Lifecycle, ObjectsOfTemplateSceneNeverRun)
{
    GameObject* t = GameObject::CreateIn(SceneManager::templateScene(), "Template");
    Add(t, "t");
    StepFrames(2);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(t->activeInHierarchy());
    EXPECT_TRUE(t->activeSelf());
}

} // namespace

namespace {

// Enables a Recorder on the same object from its own Awake, at a point where that Recorder has not
// woken yet.
class Enabler : public Behaviour
{
public:
    void Awake() override
    {
        calls.push_back("enabler.Awake");
        if (auto* r = GetComponent<Recorder>()) r->SetEnabled(true);
    }
};

TEST_F(Lifecycle, EnablingASiblingInAwakeGivesItOneAwakeAndOneOnEnable)
{
    GameObject* go = GameObject::Create("A");
    go->SetActive(false);
    // The Enabler is added first so that it wakes first. Its call then reaches the Recorder before
    // the activation does, and the two together must not wake or enable it twice.
    go->AddComponent<Enabler>();
    Recorder* r = Add(go, "r");
    r->SetEnabled(false);
    go->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"enabler.Awake", "r.Awake", "r.OnEnable"}));
    calls.clear();
    StepFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"r.Start", "r.Update", "r.LateUpdate"}));
}

} // namespace
