/*
 * Keeps one pool of effect objects per emotion type and lets other code show one by type, without
 * holding a controller. Awake fills a static map with pointers into the controller's own vector
 * and makes the pools; SpawnEmotion then takes an object from the matching pool. The map and its
 * owner pointer are shared by all controllers, and the latest to awake owns them. The vector must
 * not grow or shrink after Awake, or those pointers dangle.
 */
#include "game/enemies/EmotionsController.h"

#include "core/ResetOrder.h"
#include "core/pool/Pool.h"
#include "engine/base/Log.h"
#include "engine/content/Registry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"

#include <set>

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(EmotionsController);

namespace {
// The link points into a controller of a scene that a reset destroys.
const bool RESET_REGISTERED = (Application::AddResetHook("EmotionsController", RESET_ORDER_ENEMIES,
                                                         [] { EmotionsController::Reset(); }),
                               true);

std::string NameOf(Emotion::Type type)
{
    const char* name = EnumName(type);
    return name ? name : std::to_string(static_cast<int>(type));
}
} // namespace

void Emotion::Init()
{
    pool = std::make_shared<Lumora::Pool>(
        PoolSettings("Emotion_" + NameOf(emotionType), Ref<GameObject>(emotionTemplate), 1, true));
}

void EmotionsController::Fields(FieldVisitor& v)
{
    v("emotions", emotions);
}

void EmotionsController::Validate(ReadContext& ctx) const
{
    // insert reports false for a type already in the set, so the error names the later entry, such
    // as emotions[2] when it repeats emotions[0].
    std::set<Emotion::Type> seen;
    for (size_t i = 0; i < emotions.size(); ++i) {
        const std::string at = "emotions[" + std::to_string(i) + "]";
        if (!seen.insert(emotions[i].emotionType).second)
            ctx.Fail(at + ".emotionType: the emotion " + NameOf(emotions[i].emotionType) +
                     " is listed twice");
        if (!emotions[i].emotionTemplate) ctx.Fail(at + ".template: an emotion needs its effect");
    }
}

void EmotionsController::Awake()
{
    emotionsLink.clear();
    linkOwner_ = this;
    for (Emotion& emotion : emotions) {
        if (emotionsLink.contains(emotion.emotionType)) {
            Log::Error("[EmotionsController]: the emotion " + NameOf(emotion.emotionType) +
                       " is listed twice; the first one is used");
            continue;
        }
        if (!emotion.emotionTemplate)
            Log::Error("[EmotionsController]: the emotion " + NameOf(emotion.emotionType) +
                       " has no template");
        emotionsLink[emotion.emotionType] = &emotion;
        emotion.Init();
    }
}

// If another controller has awoken in the meantime, the owner is no longer this one and the map
// holds the newer emotions, so it is left alone.
void EmotionsController::OnDestroy()
{
    // The link must not outlive the emotions it points at.
    if (linkOwner_ != this) return;
    emotionsLink.clear();
    linkOwner_ = nullptr;
}

ParticleSystem* EmotionsController::SpawnEmotion(Emotion::Type emotionType, Vector3 position, float scale)
{
    auto it = emotionsLink.find(emotionType);
    if (it == emotionsLink.end() || !it->second->pool) return nullptr;
    GameObject* object = it->second->pool->GetPooledObject(true);
    if (!object) return nullptr;
    // Placed and scaled while still inactive, so a reused object does not appear at its previous
    // spot first.
    object->transform()->SetPosition(position);
    object->transform()->SetLocalScale(Vector3(scale, scale, scale));
    object->SetActive(true);
    ParticleSystem* particles = object->GetComponent<ParticleSystem>();
    if (!particles) {
        Log::Error("[EmotionsController]: the emotion " + NameOf(emotionType) + " has no particle effect");
        // Without an effect nothing would switch the object off later, so it is done here.
        object->SetActive(false);
        return nullptr;
    }
    particles->Play();
    return particles;
}

void EmotionsController::Reset()
{
    emotionsLink.clear();
    linkOwner_ = nullptr;
}

} // namespace Lumora::Sudsfire
