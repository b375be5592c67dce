/*
 * Checks polymorphic data in content: a list or a single owning pointer whose JSON names the
 * concrete type in "$type". The name is looked up among the registered subtypes, the object is
 * built, and its virtual Fields method exposes the members for reading, copying and writing. Steps
 * are held both by Dance, a plain data asset, and by Choreography, a component, so both ways of
 * loading are covered. Red belongs to another base and serves as a known but wrong type.
 */
#include "engine/content/Subtypes.h"
#include "engine/content/Assets.h"
#include "engine/content/Prefab.h"
#include "engine/content/Registry.h"
#include "tests/support/HeadlessFixture.h"

using namespace Engine;

namespace {

struct Step
{
    std::string label = "step";
    // Owners hold std::unique_ptr<Step>, so deleting a Walk or Jump through the base needs a
    // virtual destructor.
    virtual ~Step() = default;
    virtual int Weight() const = 0;
    // Virtual so that a Step reached through the base shows the fields of its real type.
    virtual void Fields(FieldVisitor& v) { v("label", label); }
};

struct Walk : Step
{
    float speed = 1;
    std::vector<int> marks;
    int Weight() const override { return 1; }
    void Fields(FieldVisitor& v) override
    {
        // Without this call "label" would be an unknown field on a Walk.
        Step::Fields(v);
        v("speed", speed);
        v("marks", marks);
    }
};

struct Jump : Step
{
    int height = 2;
    // A step may hold steps of its own: the copy must go all the way down.
    std::unique_ptr<Step> landing;
    int Weight() const override { return 2; }
    void Fields(FieldVisitor& v) override
    {
        Step::Fields(v);
        v("height", height);
        v("landing", landing);
    }
};

// A registered type of another family: known, but not a Step.
struct Colour
{
    virtual ~Colour() = default;
    virtual void Fields(FieldVisitor&) {}
};
struct Red : Colour
{
};

// The first argument is the base and decides where the name is accepted: Red is registered, yet
// refused where a Step is wanted.
REGISTER_SUBTYPE(Step, Walk);
REGISTER_SUBTYPE(Step, Jump);
REGISTER_SUBTYPE(Colour, Red);

struct Dance
{
    // A null element in this list is an error, while finale below may be null.
    std::vector<std::unique_ptr<Step>> steps;
    std::unique_ptr<Step> finale;
    void Fields(FieldVisitor& v)
    {
        v("steps", steps);
        v("finale", finale);
    }
};

// Puts the same kind of list into a component, so that it passes through Prefab::Build and
// Instantiate, where references must be resolved and remapped.
class Choreography : public Behaviour
{
public:
    std::vector<std::unique_ptr<Step>> steps;
    Ref<Transform> stage;
    void Fields(FieldVisitor& v) override
    {
        v("steps", steps);
        v("stage", stage);
    }
};
REGISTER_COMPONENT(Choreography);

// Holds a reference inside the copied tree, so a copy must remap it to the copy's own object.
struct Point : Step
{
    Ref<Transform> spot;
    int Weight() const override { return 3; }
    void Fields(FieldVisitor& v) override
    {
        Step::Fields(v);
        v("spot", spot);
    }
};
REGISTER_SUBTYPE(Step, Point);

class SubtypesTest : public Testing::HeadlessFixture
{
protected:
    // The file name just labels errors; no file is opened. nlohmann::json::parse throws on
    // malformed text, so the cases must be valid JSON.
    static Result<std::unique_ptr<Dance>> Read(const char* text)
    {
        return ReadDataAsset<Dance>(nlohmann::json::parse(text), "routine.json");
    }
};

TEST_F(SubtypesTest, ElementsAreBuiltAsTheTypeTheyName)
{
    auto r = Read(R"({"steps": [{"$type": "Walk", "speed": 3, "marks": [1, 2]},
                                {"$type": "Jump", "label": "hop", "landing": {"$type": "Walk", "speed": 0.5}}],
                      "finale": null})");
    ASSERT_TRUE(r.ok()) << r.error().ToString();
    const Dance& routine = *r.value();
    ASSERT_EQ(routine.steps.size(), 2u);
    auto* walk = dynamic_cast<Walk*>(routine.steps[0].get());
    ASSERT_NE(walk, nullptr);
    EXPECT_FLOAT_EQ(walk->speed, 3);
    EXPECT_EQ(walk->marks, (std::vector<int>{1, 2}));
    // This Walk gives no label, so Step's initial value stays.
    EXPECT_EQ(walk->label, "step");
    auto* jump = dynamic_cast<Jump*>(routine.steps[1].get());
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->label, "hop");
    auto* landing = dynamic_cast<Walk*>(jump->landing.get());
    ASSERT_NE(landing, nullptr);
    EXPECT_FLOAT_EQ(landing->speed, 0.5f);
    EXPECT_EQ(routine.finale, nullptr);
}

TEST_F(SubtypesTest, BadElementsAreRefusedNamingFilePathAndType)
{
    struct Case
    {
        const char* json;
        const char* path;     // where the error points
        const char* fragment; // what it says
    };
    // An unknown or unfitting type name is reported at "$type" itself, a missing or non-text one
    // at the element. In the finale case the fault lies one level down, and the path keeps the way
    // there: finale.landing.$type.
    const Case CASES[] = {
        {R"({"steps": [{"$type": "Walk"}, {"$type": "Swim"}]})", "steps[1].$type", "unknown type 'Swim'"},
        {R"({"steps": [{"$type": "Red"}]})", "steps[0].$type", "type 'Red' is not a kind of Step"},
        {R"({"steps": [{"speed": 2}]})", "steps[0]", "missing \"$type\""},
        {R"({"steps": [{"$type": 4}]})", "steps[0]", "missing \"$type\""},
        {R"({"steps": [null]})", "steps[0]", "expected an object"},
        {R"({"finale": {"$type": "Jump", "landing": {"$type": "Red"}}})", "finale.landing.$type",
         "type 'Red' is not a kind of Step"},
        // The fields are those of the named type: a Walk has no height.
        {R"({"steps": [{"$type": "Walk", "height": 3}]})", "steps[0]", "unknown field 'height'"},
    };
    for (const Case& c : CASES) {
        auto r = Read(c.json);
        ASSERT_FALSE(r.ok()) << c.json;
        // File, path and message are compared separately, so a right text at a wrong place still
        // fails.
        EXPECT_EQ(r.error().file, "routine.json") << c.json;
        EXPECT_EQ(r.error().path, c.path) << c.json << ": " << r.error().ToString();
        EXPECT_NE(r.error().message.find(c.fragment), std::string::npos)
            << c.json << ": " << r.error().ToString();
    }
}

TEST_F(SubtypesTest, CopiesAreDeepAndWritingNamesTheTypes)
{
    auto r = Read(R"({"steps": [{"$type": "Walk", "speed": 3, "marks": [4]},
                                {"$type": "Jump", "height": 5, "landing": {"$type": "Walk", "speed": 7}}],
                      "finale": {"$type": "Jump", "height": 9}})");
    ASSERT_TRUE(r.ok()) << r.error().ToString();
    Dance& original = *r.value();
    Dance copy;
    // A unique_ptr can't be shared, so each element has to be created anew as its own concrete
    // type and then filled.
    CopyFields(original, copy);
    ASSERT_EQ(copy.steps.size(), 2u);
    // New objects of the same types, not shared ones.
    EXPECT_NE(copy.steps[0].get(), original.steps[0].get());
    auto* walk = dynamic_cast<Walk*>(copy.steps[0].get());
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->marks, (std::vector<int>{4}));
    auto* jump = dynamic_cast<Jump*>(copy.steps[1].get());
    ASSERT_NE(jump, nullptr);
    ASSERT_NE(jump->landing, nullptr);
    // One level further down, the Walk inside the copied Jump must be a new object too.
    EXPECT_NE(jump->landing.get(), static_cast<Jump&>(*original.steps[1]).landing.get());
    EXPECT_FLOAT_EQ(static_cast<Walk&>(*jump->landing).speed, 7);
    ASSERT_NE(dynamic_cast<Jump*>(copy.finale.get()), nullptr);
    EXPECT_EQ(static_cast<Jump&>(*copy.finale).height, 9);
    // Setting the copy to 100 must leave the original at 3, which shows that they share no
    // storage.
    walk->speed = 100;
    EXPECT_FLOAT_EQ(static_cast<Walk&>(*original.steps[0]).speed, 3);

    // Written back, the text reads as the same routine.
    WriteContext wctx;
    nlohmann::json written = FieldTraits<Dance>::Write(original, wctx);
    EXPECT_EQ(written["steps"][0]["$type"], "Walk");
    EXPECT_EQ(written["steps"][1]["landing"]["$type"], "Walk");
    EXPECT_EQ(written["finale"]["$type"], "Jump");
    auto again = ReadDataAsset<Dance>(written, "written.json");
    ASSERT_TRUE(again.ok()) << again.error().ToString() << "\n" << written.dump();
    // Writing what was just read must give the same JSON, so the reader loses nothing the writer
    // emits.
    EXPECT_EQ(FieldTraits<Dance>::Write(*again.value(), wctx), written);
}

TEST_F(SubtypesTest, InstantiateCopiesTheElementsAndRemapsTheirReferences)
{
    // Floor is named twice by path, once by the component's stage and once inside a list element,
    // so references must be resolved within elements as well.
    auto built = Prefab::Build(nlohmann::json::parse(R"({
        "name": "Dancer",
        "components": [{"type": "Choreography", "stage": "Floor",
                        "steps": [{"$type": "Point", "label": "mark", "spot": "Floor"},
                                  {"$type": "Walk", "speed": 2}]}],
        "children": [{"name": "Floor"}]})"),
                               SceneManager::GetActiveScene(), nullptr, "dancer.json");
    ASSERT_TRUE(built.ok()) << built.error().ToString();
    GameObject* original = built.value();
    GameObject* copy = Object::Instantiate(original);
    auto* from = original->GetComponent<Choreography>();
    auto* to = copy->GetComponent<Choreography>();
    ASSERT_EQ(to->steps.size(), 2u);
    EXPECT_NE(to->steps[0].get(), from->steps[0].get());
    auto* point = dynamic_cast<Point*>(to->steps[0].get());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->label, "mark");
    // The copy's element points at the copy's floor, the original's at its own.
    EXPECT_EQ(point->spot.Get(), copy->transform()->Find("Floor"));
    // Remapping the copy must not redirect the element it was copied from.
    EXPECT_EQ(static_cast<Point&>(*from->steps[0]).spot.Get(), original->transform()->Find("Floor"));
    // Weight is called through the base pointer, and 1 is Walk's answer, so the second element
    // kept its type.
    EXPECT_EQ(to->steps[1]->Weight(), 1);

    nlohmann::json written = Prefab::Write(*copy);
    EXPECT_EQ(written["components"][0]["steps"][0]["$type"], "Point");
    // The reference is written as a path from the copy's root, the same text it was authored with.
    EXPECT_EQ(written["components"][0]["steps"][0]["spot"], "Floor");
}

} // namespace
