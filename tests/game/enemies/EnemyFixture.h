#pragma once

#include "engine/animation/Animator.h"
#include "engine/content/Prefab.h"
#include "game/enemies/BodyHitPoint.h"
#include "game/enemies/CharacterEnemy.h"
#include "game/hits/StickBehaviour.h"
#include "tests/game/hits/HitsFixture.h"

#include <functional>

namespace Lumora::Sudsfire::Testing {

/// The hits scene with scream clips that can be told apart and helpers that spawn the game's own enemy
/// prefabs, configured before they wake.
class EnemyFixture : public HitsFixture
{
protected:
    void SetUp() override
    {
        settings.sounds.scream1 = &scream1;
        settings.sounds.scream2 = &scream2;
        HitsFixture::SetUp();
    }

    /// An enemy of a prefab at a position, its settings changed by `configure` before it wakes.
    CharacterEnemy* SpawnEnemy(const char* prefab = "prefabs/enemies/enemy_standing",
                               Engine::Vector3 position = {0, 0, 5},
                               const std::function<void(CharacterEnemy&)>& configure = {})
    {
        Engine::GameObject* t = Engine::Assets::GetPrefab(prefab);
        EXPECT_NE(t, nullptr) << prefab;
        if (!t) return nullptr;
        auto* settingsOf = t->GetComponent<CharacterEnemy>();
        if (configure) configure(*settingsOf);
        Engine::GameObject* go = Engine::Object::Instantiate(t);
        go->transform()->SetPosition(position);
        return go->GetComponent<CharacterEnemy>();
    }

    static BodyHitPoint* Part(CharacterEnemy* enemy, BodyHitPoint::Type type)
    {
        for (const auto& p : enemy->BodyParts())
            if (p && p->BodyPartType() == type) return p.Get();
        return nullptr;
    }

    static void Hit(CharacterEnemy* enemy, BodyHitPoint::Type type, Engine::Vector3 direction = {0, 0, 1})
    {
        BodyHitPoint* part = Part(enemy, type);
        ASSERT_NE(part, nullptr);
        part->OnObjectHitted(direction, part->transform()->position(), BulletData{});
    }

    int Screams() const { return Playing(scream1) + Playing(scream2); }

    Engine::AudioClip scream1{"test scream 1", 48000, 1, std::vector<float>(48000, 0.1f)}; // 1 s
    Engine::AudioClip scream2{"test scream 2", 48000, 1, std::vector<float>(48000, 0.1f)};
};

} // namespace Lumora::Sudsfire::Testing
