/*
 * Turns one call into a set of independent icon tweens that share a countdown. SpawnCurrency first
 * checks that a flight is possible, and otherwise runs the callback at once. It then fixes the
 * start and target points, optionally starts a rising label, and creates the icons scattered
 * around the start. Each icon ends in the same landing step, and the one that brings the shared
 * count to zero plays the collect sound and runs the callback.
 */
#include "core/ui/FloatingCloud.h"

#include "core/audio/AudioController.h"
#include "core/currency/FloatingCloudCases.h"
#include "core/tween/TransformTweens.h"
#include "core/tween/UITweens.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <memory>
#include <string>

namespace Lumora {

using namespace Engine;

namespace {

Vector3 WorldCentre(const RectTransform& rect)
{
    Rect r = rect.worldRect();
    return Vector3(r.center().x, r.center().y, 0);
}

GameObject* MakeIcon(const FloatingCloudSettings& cloud, Transform* parent)
{
    // A custom template replaces the plain image entirely, so the case's icon and icon size are
    // not applied to it. The copy is activated explicitly because the template may be kept
    // inactive.
    if (cloud.specialTemplate) {
        GameObject* copy = Object::Instantiate(cloud.specialTemplate, parent);
        if (copy) copy->SetActive(true);
        return copy;
    }
    GameObject* icon = GameObject::Create("Flying " + cloud.name, parent);
    icon->AddComponent<RectTransform>()->SetSizeDelta(cloud.iconSize);
    Image* image = icon->AddComponent<Image>();
    image->sprite = cloud.icon;
    image->raycastTarget = false;
    return icon;
}

void FloatText(std::string_view text, const Vector3& start, Transform* parent, float scale)
{
    GameObject* label = GameObject::Create("Floating Text", parent);
    auto* rect = label->AddComponent<RectTransform>();
    rect->SetSizeDelta(Vector2(600, 120));
    rect->SetPosition(start);
    Text* t = label->AddComponent<Text>();
    t->text = std::string(text);
    t->fontSize = FloatingCloud::TEXT_FONT_SIZE;
    t->fontStyle = FontStyle::Bold;
    t->alignment = TextAnchor::MiddleCenter;
    t->horizontalOverflow = HorizontalWrapMode::Overflow;
    t->raycastTarget = false;
    Ref<GameObject> labelRef(label);
    // The label lives twice as long as a flight, 1 second, and rise and fade share that time so
    // that the fade's end can destroy it. The rise is scaled from reference pixels: at a canvas
    // scale of 1.5, 120 becomes 180.
    const float time = FloatingCloud::FLIGHT_TIME * 2.0f;
    DOMove(rect, start + Vector3(0, FloatingCloud::TEXT_RISE * scale, 0), time)
        ->SetEasing(Ease::Type::CubicOut);
    auto fade = DOFade(static_cast<Graphic*>(t), 0.0f, time);
    if (fade)
        fade->OnComplete([labelRef] {
            if (labelRef) Object::Destroy(labelRef.Get());
        });
}

} // namespace

bool FloatingCloud::SpawnCurrency(std::string_view cloudName, RectTransform* from, RectTransform* to,
                                  int count, std::string_view text, SimpleCallback onCurrencyHittedTarget)
{
    const FloatingCloudSettings* cloud = FloatingCloudCases::Find(cloudName);
    Canvas* canvas = to ? to->GetComponentInParent<Canvas>() : nullptr;
    bool canFly = cloud && (cloud->icon || cloud->specialTemplate) && from && canvas && count > 0;
    if (!canFly) {
        if (!cloud) Log::Warning("[Floating Cloud]: No cloud named '" + std::string(cloudName) + "'.");
        if (onCurrencyHittedTarget) onCurrencyHittedTarget();
        return false;
    }

    Transform* layer = canvas->transform();
    float scale = canvas->scaleFactor();
    Vector3 start = WorldCentre(*from);
    // Both centres are read once, so icons already in the air do not follow a target that moves.
    Vector3 target = WorldCentre(*to);
    // The counter and the callback are shared by the landing closures, which outlive this call.
    // The callback parameter has been moved from after this and must be reached through arrived.
    auto remaining = std::make_shared<int>(count);
    auto arrived = std::make_shared<SimpleCallback>(std::move(onCurrencyHittedTarget));
    const AudioClip* collectClip = cloud->collectAudioClip;
    if (cloud->appearAudioClip) AudioController::PlaySound(cloud->appearAudioClip, 1.0f, 1.0f);
    if (!text.empty()) FloatText(text, start, layer, scale);

    for (int i = 0; i < count; ++i) {
        GameObject* icon = MakeIcon(*cloud, layer);
        Vector2 spread = Random::insideUnitCircle() * cloud->radius * scale;
        if (icon) icon->transform()->SetPosition(start + Vector3(spread.x, spread.y, 0));
        Ref<GameObject> iconRef(icon);
        auto land = [iconRef, remaining, arrived, collectClip] {
            if (iconRef) Object::Destroy(iconRef.Get());
            // With a count of 3 the counter goes 2, 1, 0, and only the third landing passes this
            // test.
            if (--*remaining > 0) return;
            if (collectClip) AudioController::PlaySound(collectClip, 1.0f, 1.0f);
            if (*arrived) (*arrived)();
        };
        // Delays grow with the index: the tenth icon waits 0.225 seconds and lands about 0.725
        // seconds after the call.
        auto flight =
            icon ? DOMove(icon->transform(), target, FLIGHT_TIME, {.delay = STAGGER * static_cast<float>(i)})
                 : nullptr;
        // An icon that could not be made or moved still counts as landed; otherwise the counter
        // would never reach zero and the callback would not run.
        if (!flight) {
            land();
            continue;
        }
        flight->SetEasing(Ease::Type::QuadIn);
        flight->OnComplete(land);
    }
    return true;
}

} // namespace Lumora
