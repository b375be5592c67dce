/*
 * Checks how emotion effects are listed, pooled, spawned and returned, and which enemy events
 * bring them up. A controller publishes its list through the static emotionsLink, SpawnEmotion
 * takes an effect from the linked kind's pool, and the effect's object goes inactive once it has
 * played. The fixture builds a controller in code, and Shown reads the active effects back through
 * that same link. Since the link is static, a newer controller replaces the older one's entries,
 * and the tests that destroy controllers depend on that order.
 */
#include "engine/content/Prefab.h"
#include "engine/render/ParticleSystem.h"
#include "game/enemies/EmotionsController.h"
#include "tests/game/enemies/EnemyFixture.h"

#include <map>
#include <set>

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

using Kind = BodyHitPoint::Type;
using Type = Emotion::Type;

/// The enemies' scene with an emotions controller holding the game's own emotion effects.
class EmotionsTest : public EnemyFixture
{
protected:
    // Happy and Poop are left out on purpose of this list: a test below spawns Poop to see what an
    // unlisted kind does.
    void SetUp() override
    {
        EnemyFixture::SetUp();
        controller = AddController({Type::Angry, Type::Cry, Type::Sad, Type::Dead});
    }

    static EmotionsController* AddController(std::vector<Type> types)
    {
        // Looked up with at(), which throws for a missing key, so a new kind needs an entry here
        // before a test can ask for it.
        static const std::map<Type, const char*> PREFABS = {
            {Type::Happy, "prefabs/emotions/happy"}, {Type::Angry, "prefabs/emotions/angry"},
            {Type::Poop, "prefabs/emotions/poop"},   {Type::Sad, "prefabs/emotions/sad"},
            {Type::Cry, "prefabs/emotions/cry"},     {Type::Dead, "prefabs/emotions/dead"}};
        GameObject* holder = GameObject::Create("Emotions");
        // The holder stays inactive while the list is filled, so that the controller meets a
        // complete list when it is switched on.
        holder->SetActive(false);
        auto* c = holder->AddComponent<EmotionsController>();
        for (Type t : types) {
            Emotion e;
            e.emotionType = t;
            e.emotionTemplate = Assets::GetPrefab(PREFABS.at(t));
            // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do
            // not compile in a function that returns a pointer.
            EXPECT_NE(e.emotionTemplate, nullptr) << PREFABS.at(t);
            c->emotions.push_back(e);
        }
        // The link holds addresses of elements in the emotions vector, so the list must be
        // complete by now: a later push_back could reallocate it and leave those pointers
        // dangling.
        holder->SetActive(true);
        return c;
    }

    /// Emotion effects showing now, with their type.
    std::vector<std::pair<Type, GameObject*>> Shown() const
    {
        std::vector<std::pair<Type, GameObject*>> result;
        // Only linked kinds are searched, so effects of a controller that has lost the link are
        // not seen. Entries whose object is gone are skipped before they are dereferenced.
        for (const auto& [type, emotion] : EmotionsController::emotionsLink)
            for (const auto& o : emotion->Pool()->PooledObjects())
                if (o && o->activeSelf()) result.emplace_back(type, o.Get());
        return result;
    }

    // The controller made by SetUp. It is a raw pointer, so a test that destroys the object must
    // not use it afterwards.
    EmotionsController* controller = nullptr;
};

TEST_F(EmotionsTest, AnEmotionPopsAtItsPlaceScaledAndASecondOneGrowsThePool)
{
    const Vector3 p(1, 4, 6);
    ParticleSystem* first = EmotionsController::SpawnEmotion(Type::Angry, p, 2.2f);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isPlaying());
    EXPECT_TRUE(first->gameObject()->activeSelf());
    EXPECT_EQ(first->transform()->position(), p);
    EXPECT_EQ(first->transform()->localScale(), Vector3(2.2f, 2.2f, 2.2f));
    Pool* pool = EmotionsController::emotionsLink.at(Type::Angry)->Pool();
    EXPECT_EQ(pool->Name(), "Emotion_Angry");
    EXPECT_EQ(pool->PooledObjects().size(), 1u);

    // Short enough that the first effect is still playing, which forces the next spawn to add a
    // second object to the pool.
    StepSeconds(0.3f);
    ParticleSystem* second = EmotionsController::SpawnEmotion(Type::Angry, p + Vector3(2, 0, 0), 2.2f);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first) << "the first is still playing";
    EXPECT_TRUE(first->gameObject()->activeSelf());
    EXPECT_EQ(pool->PooledObjects().size(), 2u);

    // The effect gives itself back when it has played; the pool does not grow for the next one.
    StepSeconds(1.5f);
    EXPECT_TRUE(Shown().empty());
    // Both objects are free again, the first after 1.8 seconds and the second after 1.5. The pool
    // hands out the first one and stays at two.
    EXPECT_EQ(EmotionsController::SpawnEmotion(Type::Angry, p, 2.2f), first);
    EXPECT_EQ(pool->PooledObjects().size(), 2u);
}

TEST_F(EmotionsTest, TheGameSceneListsEveryEmotionTheEnemiesShowOnceWithItsEffect)
{
    GameObject* scene = Assets::GetPrefab("prefabs/scenes/game");
    ASSERT_NE(scene, nullptr);
    auto found = scene->GetComponentsInChildren<EmotionsController>(true);
    ASSERT_EQ(found.size(), 1u);
    std::map<Type, int> listed;
    for (const Emotion& e : found[0]->emotions) {
        ++listed[e.emotionType];
        ASSERT_NE(e.Template(), nullptr);
        EXPECT_NE(e.Template()->GetComponent<ParticleSystem>(), nullptr) << e.Template()->name;
    }
    // operator[] inserts a zero for a kind that was not listed, so a missing one fails here as 0
    // against 1 instead of going unnoticed.
    for (Type t : {Type::Angry, Type::Cry, Type::Sad, Type::Dead})
        EXPECT_EQ(listed[t], 1) << static_cast<int>(t);
    // Covers kinds beyond those four as well: the scene may list others, but none of them twice.
    for (auto& [type, n] : listed)
        EXPECT_EQ(n, 1) << static_cast<int>(type);
}

TEST_F(EmotionsTest, AKindThatIsNotListedShowsNothing)
{
    EXPECT_EQ(EmotionsController::SpawnEmotion(Type::Poop, {0, 2, 5}, 2.2f), nullptr);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(EmotionsTest, ContentThatListsAKindTwiceOrNoEffectDoesNotLoad)
{
    // The index in the message is that of the repeated entry, counted from zero: Sad stands at 0
    // and 2, so emotions[2] is blamed. Angry between them shows that repeats need not be adjacent.
    const std::pair<const char*, const char*> CASES[] = {
        {R"([{"emotionType": "Sad", "template": "prefabs/emotions/sad"},
             {"emotionType": "Angry", "template": "prefabs/emotions/angry"},
             {"emotionType": "Sad", "template": "prefabs/emotions/cry"}])",
         "emotions[2].emotionType: the emotion Sad is listed twice"},
        {R"([{"emotionType": "Dead"}])", "emotions[0].template: an emotion needs its effect"},
    };
    for (const auto& [emotions, error] : CASES) {
        nlohmann::json prefab = {
            {"name", "Emotions"},
            {"components",
             {{{"type", "EmotionsController"}, {"emotions", nlohmann::json::parse(emotions)}}}}};
        auto r = Prefab::Build(prefab, SceneManager::templateScene(), nullptr, "emotions.json");
        // Must stop the test here, since r.error() below has a meaning only when the build failed.
        ASSERT_FALSE(r) << emotions;
        EXPECT_NE(r.error().ToString().find(error), std::string::npos) << r.error().ToString();
    }
}

TEST_F(EmotionsTest, AKindListedTwiceInCodeIsReportedAndTheFirstIsUsed)
{
    // Removes the controller from SetUp first, so that the link checked below can only come from
    // the new one.
    Object::DestroyImmediate(controller->gameObject());
    EmotionsController* twice = AddController({Type::Angry, Type::Sad, Type::Angry});
    EXPECT_TRUE(log->ContainsFragment("the emotion Angry is listed twice"));
    EXPECT_EQ(EmotionsController::emotionsLink.at(Type::Angry), &twice->emotions[0]);
    EXPECT_EQ(twice->emotions[2].Pool(), nullptr) << "the second is not set up";
}

TEST_F(EmotionsTest, TheLinkGoesWithItsController)
{
    EmotionsController* older = controller;
    EmotionsController* newer = AddController({Type::Sad});
    // The newer controller has already taken over the link with Sad alone. Destroying the older
    // one must neither empty it nor bring back its four kinds.
    Object::DestroyImmediate(older->gameObject());
    EXPECT_EQ(EmotionsController::emotionsLink.size(), 1u)
        << "an older controller leaves the newer link alone";
    EXPECT_NE(EmotionsController::SpawnEmotion(Type::Sad, {0, 2, 5}, 1), nullptr);

    Object::DestroyImmediate(newer->gameObject());
    EXPECT_TRUE(EmotionsController::emotionsLink.empty());
    // Spawning with no controller at all is allowed and gives null, so callers have to cope with a
    // null effect.
    EXPECT_EQ(EmotionsController::SpawnEmotion(Type::Sad, {0, 2, 5}, 1), nullptr);
}

TEST_F(EmotionsTest, OnlyTheFirstNonLethalHitShowsAHitEmotionAboveTheHead)
{
    const struct
    {
        bool showEmotionOnHit;
        size_t shown;
    } CASES[] = {{true, 1}, {false, 0}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.showEmotionOnHit);
        std::set<Type> kinds;
        // The kind shown differs from enemy to enemy. Twelve fresh enemies give all three kinds
        // room to turn up for the set check after the loop.
        for (int round = 0; round < 12; ++round) {
            CharacterEnemy* enemy =
                SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 5}, [&](CharacterEnemy& e) {
                    // Each round lands three hits, one short of four, so the enemy outlives them
                    // all and no hit counts as lethal.
                    e.hitsToKill = 4;
                    e.showEmotionOnHit = c.showEmotionOnHit;
                });
            ASSERT_NE(enemy->emotionTransform, nullptr);
            Hit(enemy, Kind::Spine);
            auto shown = Shown();
            ASSERT_EQ(shown.size(), c.shown);
            if (!shown.empty()) {
                kinds.insert(shown[0].first);
                EXPECT_EQ(shown[0].second->transform()->position(), enemy->emotionTransform->position());
                EXPECT_FLOAT_EQ(shown[0].second->transform()->localScale().x, CharacterEnemy::EMOTION_SCALE);
            }
            // Later hits show none, also when the first showed none because it was switched off.
            enemy->showEmotionOnHit = true;
            Hit(enemy, Kind::Spine);
            Hit(enemy, Kind::Spine);
            EXPECT_EQ(Shown().size(), c.shown);
            // Without this the next round would count two effects instead of one, as no time
            // passes for them to finish. Shown returns its own vector, so switching objects off
            // does not disturb the loop.
            for (auto& [type, object] : Shown())
                object->SetActive(false);
            Object::DestroyImmediate(enemy->gameObject());
        }
        if (c.shown) {
            EXPECT_EQ(kinds, (std::set<Type>{Type::Angry, Type::Cry, Type::Sad}));
        }
    }
}

TEST_F(EmotionsTest, ALethalHitShowsNoEmotion)
{
    CharacterEnemy* enemy = SpawnEnemy();
    Hit(enemy, Kind::Head);
    EXPECT_TRUE(enemy->IsDead());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(EmotionsTest, EveryPartOfADeadEnemyThatSticksShowsTheDeadEmotionWhenSetTo)
{
    // The enemies of both passes share the pools, so the effects are switched off at the end;
    // otherwise the false pass would find two left over.
    for (bool showEmotionOnDead : {true, false}) {
        SCOPED_TRACE(showEmotionOnDead);
        CharacterEnemy* enemy =
            SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 5},
                       [&](CharacterEnemy& e) { e.showEmotionOnDead = showEmotionOnDead; });
        // Sticking alone is not enough: the same call must show nothing before Die and one effect
        // per part after it.
        enemy->OnBodyPartSticked(Part(enemy, Kind::LeftArm));
        EXPECT_TRUE(Shown().empty()) << "alive: nothing";
        enemy->Die();
        enemy->OnBodyPartSticked(Part(enemy, Kind::LeftLeg));
        enemy->OnBodyPartSticked(Part(enemy, Kind::RightLeg));
        auto shown = Shown();
        ASSERT_EQ(shown.size(), showEmotionOnDead ? 2u : 0u);
        for (auto& [type, object] : shown) {
            EXPECT_EQ(type, Type::Dead);
            object->SetActive(false);
        }
    }
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
