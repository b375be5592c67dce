/*
 * Models where a finger lands: VisibleCentre picks the point a person would aim at and Miss shifts
 * it by a random error built from Normal. All randomness comes from the caller's generator, so the
 * same seed and the same order of calls give the same taps.
 */
#include "game/bot/FingerAim.h"

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/enemies/BodyHitPoint.h"
#include "game/enemies/CharacterEnemy.h"

#include <cmath>

namespace Lumora::Sudsfire {

using namespace Engine;

namespace {

constexpr float MILLIMETRES_PER_INCH = 25.4f;
constexpr double TWO_PI = 6.283185307179586;

// A uniform draw in (0, 1]: the top 53 bits of the raw output, never 0 so that its logarithm is finite.
double Unit(std::mt19937_64& random)
{
    // Adding 1 turns 0..2^53-1 into 1..2^53, which a double holds exactly, so results run from
    // 2^-53 to exactly 1.
    return (static_cast<double>(random() >> 11) + 1.0) * (1.0 / 9007199254740992.0);
}

} // namespace

Vector2 FingerAim::VisibleCentre(const Camera& camera, const BotVision::Target& target)
{
    const bool enemy = target.kind == BotVision::Kind::Head || target.kind == BotVision::Kind::Body;
    const CharacterEnemy* character =
        enemy && target.owner ? target.owner->GetComponent<CharacterEnemy>() : nullptr;
    if (!character) return target.screen;
    const Rect screen = camera.pixelRect();
    Vector2 sum{};
    int shown = 0;
    for (const Ref<BodyHitPoint>& part : character->BodyParts()) {
        if (!part || !part->gameObject()->activeInHierarchy()) continue;
        const Vector3 world = part->transform()->position();
        const Vector3 s = camera.WorldToScreenPoint(world);
        // The same screen and occlusion tests as in BotVision::Look, so both agree on what shows.
        if (s.z <= camera.nearClipPlane || !std::isfinite(s.x) || !std::isfinite(s.y)) continue;
        if (s.x < screen.x || s.y < screen.y || s.x > screen.x + screen.width ||
            s.y > screen.y + screen.height)
            continue;
        if (BotVision::Occluded(camera, world, target.owner)) continue;
        sum = sum + Vector2{s.x, s.y};
        ++shown;
    }
    // The mean can fall between parts: two at x 100 and 300 give 200. With no part in view the
    // target's own point serves, which also avoids dividing by zero.
    return shown > 0 ? sum / static_cast<float>(shown) : target.screen;
}

float FingerAim::Normal(std::mt19937_64& random)
{
    // Box-Muller; the second value of the pair is dropped to keep one draw per call.
    const double radius = std::sqrt(-2.0 * std::log(Unit(random)));
    return static_cast<float>(radius * std::cos(TWO_PI * Unit(random)));
}

Vector2 FingerAim::Miss(Vector2 point, float sigmaMillimetres, float dpi, std::mt19937_64& random)
{
    // An error of 4 mm at 254 dpi is 40 pixels.
    const float sigma = sigmaMillimetres / MILLIMETRES_PER_INCH * dpi;
    // x is drawn before y; swapping them would change every seeded run. The result may lie off the
    // screen, so the caller has to keep it on.
    const float dx = Normal(random) * sigma;
    const float dy = Normal(random) * sigma;
    return {point.x + dx, point.y + dy};
}

} // namespace Lumora::Sudsfire
