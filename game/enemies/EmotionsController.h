#pragma once

#include "engine/base/Vector.h"
#include "engine/content/FieldVisitor.h"
#include "engine/scene/Component.h"

#include <map>
#include <memory>
#include <vector>

namespace Engine {
class GameObject;
class ParticleSystem;
} // namespace Engine

namespace Lumora {
class Pool;
}

namespace Lumora::Sudsfire {

/// One kind of emotion the enemies can show: a particle effect popping up above the head. The effect
/// deactivates its own object when it has played (its stop action), which gives it back to the pool.
struct Emotion
{
    enum class Type
    {
        Happy = 0,
        Angry = 1,
        Poop = 2,
        Sad = 3,
        Cry = 4,
        Dead = 5,
    };

    Type emotionType = Type::Happy;
    Engine::GameObject* emotionTemplate = nullptr; // authored as "template"
    std::shared_ptr<Lumora::Pool> pool;            // made by Init

    Type EmotionType() const { return emotionType; }
    Engine::GameObject* Template() const { return emotionTemplate; }
    Lumora::Pool* Pool() const { return pool.get(); }

    void Fields(Engine::FieldVisitor& v)
    {
        v("emotionType", emotionType);
        v("template", emotionTemplate);
    }
    /// Makes the pool "Emotion_<type>": one copy of the template up front, more on demand.
    void Init();
};

/// The game scene's emotions, reached class-wide through `SpawnEmotion`.
class EmotionsController : public Engine::Behaviour
{
public:
    std::vector<Emotion> emotions; // each type at most once

    /// The emotions of the live controller by type; empty while there is none.
    static inline std::map<Emotion::Type, Emotion*> emotionsLink;

    void Fields(Engine::FieldVisitor& v) override;
    /// Refuses a type listed twice and an emotion without its effect.
    void Validate(Engine::ReadContext& ctx) const;
    void Awake() override;
    void OnDestroy() override;

    /// Pops one emotion at a world position, scaled alike in all three axes, and returns its particle
    /// effect. None when the type has no emotion (nothing is shown).
    static Engine::ParticleSystem* SpawnEmotion(Emotion::Type emotionType, Engine::Vector3 position,
                                                float scale);
    /// Forgets the link (engine reset).
    static void Reset();

private:
    static inline const EmotionsController* linkOwner_ = nullptr;
};

} // namespace Lumora::Sudsfire

REGISTER_ENUM_NAMES(Lumora::Sudsfire::Emotion::Type, "Happy", "Angry", "Poop", "Sad", "Cry", "Dead")
