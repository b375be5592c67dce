/*
 * Turns the drawn scene into a list of tap targets and works out where a tap must go for its shot
 * to land. Look walks the active scene, tests how each hit point, enemy and wall button is drawn,
 * then keeps those whose point projects onto the screen and passes Occluded. AimFor takes one such
 * target and tries nearby points through the shooting cast until one reaches it. Both rest on
 * FirstMet, which casts through the player's own colliders. Nothing is kept between calls, and a
 * target's owner is a plain pointer, so it can be used only while that object lives.
 */
#include "game/bot/BotVision.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/enemies/BodyHitPoint.h"
#include "game/enemies/CharacterEnemy.h"
#include "game/enemies/TargetBehaviour.h"
#include "game/hits/HitPoint.h"
#include "game/hits/InteractableButtonBehaviour.h"
#include "game/session/PhysicsHelper.h"
#include "game/shooting/ShootingController.h"

#include <algorithm>
#include <cmath>

namespace Lumora::Sudsfire {

using namespace Engine;

namespace {

constexpr float GREY_SHOWN = 0.02f;        // a body greyer than this reads as a ragdoll
constexpr float MARKER_SHOWN = 0.05f;      // a marker fainter than this is not seen
constexpr float CAP_PRESSED_SLACK = 0.02f; // metres above the pressed position a cap still reads as pressed
constexpr float PROJECTILE_RADIUS = 0.1f;  // the foam ball's trigger
constexpr int MAX_RAY_SKIPS = 4;           // things a sight ray passes through (the player's own body)

// What taps can meet: everything but the ignore-raycast layer and projectiles in flight.
int SightLayerMask()
{
    int mask = Physics::DEFAULT_RAYCAST_LAYERS;
    int projectiles = LayerMask::NameToLayer(ShootingController::PROJECTILE_LAYER_NAME);
    // A negative index means the layer does not exist; shifting by it would be undefined, so the
    // mask then stays as it is.
    if (projectiles >= 0) mask &= ~(1 << projectiles);
    return mask;
}

// Null on either side gives false, so a hit without a transform counts as something in the way,
// not as the target.
bool IsUnder(const Transform* t, const GameObject* owner)
{
    return t && owner && t->IsChildOf(owner->transform());
}

// Head first, then the trunk, then the limbs.
int PartOrder(BodyHitPoint::Type type)
{
    switch (type) {
    case BodyHitPoint::Type::Head:
        return 0;
    case BodyHitPoint::Type::Spine:
        return 1;
    case BodyHitPoint::Type::Hips:
        return 2;
    default:
        return 3;
    }
}

// The grey level is read from the renderer's property block, where it is set per body; a block
// without the value counts as 0, full colour.
bool BodyDrawnInColour(const CharacterEnemy& enemy)
{
    const Renderer* body = enemy.skinnedMeshRenderer.Get();
    if (!body || !body->enabled() || !body->gameObject()->activeInHierarchy()) return false;
    const MaterialPropertyBlock& block = body->propertyBlock();
    float grey = block.HasFloat(ShaderProperty::Grayscale) ? block.GetFloat(ShaderProperty::Grayscale) : 0.0f;
    return grey < GREY_SHOWN;
}

// One marker is enough: it must be enabled, active in the hierarchy and have an alpha above
// MARKER_SHOWN.
bool MarkerDrawnOn(const HitPoint& spot)
{
    for (TargetBehaviour* marker : spot.gameObject()->GetComponentsInChildren<TargetBehaviour>()) {
        const SpriteRenderer* image = marker->targetImage.Get();
        if (image && image->enabled() && image->gameObject()->activeInHierarchy() &&
            image->color.a > MARKER_SHOWN)
            return true;
    }
    return false;
}

bool StreamPouring(const FluidHitPoint& spout)
{
    const ParticleSystem* stream = spout.streamParticleSystem.Get();
    return stream && stream->gameObject()->activeInHierarchy() && stream->isEmitting();
}

// Compares local heights, so the wall's own position does not matter. If the pressed height were
// 0.10, a cap at 0.11 would read as pressed and one at 0.13 as standing out. A button without a
// cap is never seen.
bool CapStandsOut(const InteractableButtonBehaviour& button)
{
    const Transform* cap = button.buttonTransform.Get();
    if (!cap) return false;
    return cap->localPosition().y > InteractableButtonBehaviour::ACTIVE_POSITION.y + CAP_PRESSED_SLACK;
}

// What a sight ray or sweep meets first once it has gone past the player's own body and gun.
enum class Sight
{
    Nothing,  // nothing within the distance
    Met,      // `hit` holds what it met
    Unknown,  // still in the player's own colliders after every skip
};

// Casts a thin ray when `radius` is 0 and a sphere otherwise, starting again behind each player or
// gun collider it meets. `direction` must have length 1, because the steps are measured along it.
// `hit` is meaningful only when the result is Met.
Sight FirstMet(Vector3 origin, Vector3 direction, float distance, float radius, RaycastHit& hit)
{
    // The first cast plus MAX_RAY_SKIPS restarts: five casts at most.
    for (int skip = 0; skip <= MAX_RAY_SKIPS; ++skip) {
        bool met = radius > 0
                       ? Physics::SphereCast(Ray(origin, direction), radius, hit, distance, SightLayerMask())
                       : Physics::Raycast(Ray(origin, direction), hit, distance, SightLayerMask());
        if (!met) return Sight::Nothing;
        const Transform* t = hit.transform();
        const GameObject* o = t ? t->gameObject() : nullptr;
        // A hit without an object cannot be recognised as the player's, so it counts as met.
        if (!o || !(o->CompareTag(PhysicsHelper::TAG_PLAYER) || o->CompareTag(PhysicsHelper::TAG_GUN)))
            return Sight::Met;
        // The extra centimetre puts the new origin past the surface just met; without it the next
        // cast could meet the same surface again. A hit at 0.30 on a ray of 5 leaves a ray of 4.69
        // that starts 0.31 further on.
        float step = hit.distance + 0.01f;
        origin = origin + direction * step;
        distance -= step;
        if (distance <= 0) return Sight::Nothing;
    }
    return Sight::Unknown;
}

} // namespace

const char* BotVision::KindName(Kind kind)
{
    switch (kind) {
    case Kind::Head:
        return "head";
    case Kind::Body:
        return "body";
    case Kind::Spot:
        return "spot";
    case Kind::Spout:
        return "spout";
    case Kind::Button:
        return "button";
    }
    return "?";
}

bool BotVision::Occluded(const Camera& camera, Vector3 world, const GameObject* owner)
{
    Vector3 origin = camera.transform()->position();
    Vector3 toTarget = world - origin;
    float distance = toTarget.magnitude();
    // A point at the camera itself gives no direction to divide by; it counts as in view.
    if (distance < 1e-4f) return false;
    RaycastHit hit;
    switch (FirstMet(origin, toTarget / distance, distance, 0, hit)) {
    // The ray ends at the point, so things behind it do not matter, and a point with no collider
    // in front of it is in view.
    case Sight::Nothing:
        return false;
    case Sight::Met:
        return !IsUnder(hit.transform(), owner);
    // A ray that never got clear of the player's own colliders proves nothing, so the point counts
    // as hidden.
    case Sight::Unknown:
        break;
    }
    return true;
}

// Each candidate goes through the same cast as a real tap, then its flight is checked from the
// muzzle. The first that passes wins, so the order of `offsets` is the order of preference.
std::optional<Vector2> BotVision::AimFor(const Camera& camera, const Target& target, Vector3 muzzle)
{
    const Transform* eye = camera.transform();
    const Vector3 right = eye->right(), up = Vector3::up();
    // A tap on or beside an enemy aims at the enemy; anything else is met where the tap points. On the
    // target first, then above and beside it.
    const float offsets[][2] = {{0, 0},    {0, 0.3f},  {0, 0.6f}, {-0.5f, 0.7f}, {0.5f, 0.7f}, {0, 0.85f},
                                {0, 1.0f}, {-0.5f, 0}, {0.5f, 0}, {0, -0.3f},    {0, 1.3f}};
    // An enemy found by its trunk gets the head pass too: a point above the trunk may still meet
    // the head.
    const bool enemy = target.kind == Kind::Head || target.kind == Kind::Body;
    const ShootingController::Muzzle shot{muzzle, PROJECTILE_RADIUS, nullptr};
    // First a tap whose shot lands on the head, then one that lands anywhere on the target.
    for (int pass = enemy ? 0 : 1; pass < 2; ++pass)
        for (const auto& o : offsets) {
            Vector3 aim = target.world + right * o[0] + up * o[1];
            Vector3 s = camera.WorldToScreenPoint(aim);
            // A point behind the near plane has no usable place on the screen.
            if (s.z <= camera.nearClipPlane) continue;
            ShootingController::TapAim tap = ShootingController::AimTapThrough(camera, {s.x, s.y}, &shot);
            const Collider* met = tap.collider.Get();
            if (!met || !IsUnder(met->transform(), target.owner)) continue;
            if (pass == 0) {
                const BodyHitPoint* part = met->gameObject()->GetComponent<BodyHitPoint>();
                if (!part || part->BodyPartType() != BodyHitPoint::Type::Head) continue;
            }
            Vector3 flight = tap.point - muzzle;
            float length = flight.magnitude();
            // When the tap meets something within a millimetre of the muzzle there is no flight to
            // check.
            if (length > 1e-3f) {
                RaycastHit blocked;
                // Sweeps a sphere as thick as the projectile, one radius beyond the met point.
                // Only a foreign object rules the tap out; an empty path, or one still in the
                // player's own colliders, lets it stand, unlike in Occluded.
                if (FirstMet(muzzle, flight / length, length + PROJECTILE_RADIUS, PROJECTILE_RADIUS,
                             blocked) == Sight::Met &&
                    !IsUnder(blocked.transform(), target.owner))
                    continue;
            }
            // The place to tap is the projected aim, not the point that the cast met.
            return Vector2{s.x, s.y};
        }
    return std::nullopt;
}

std::vector<BotVision::Target> BotVision::Look(const Camera& camera)
{
    std::vector<Target> seen;
    const Rect screen = camera.pixelRect();
    auto consider = [&](Kind kind, int id, Vector3 world, GameObject* owner) {
        Vector3 s = camera.WorldToScreenPoint(world);
        // The finite test has to come before the bounds: NaN compares false with every edge and
        // would pass as on the screen.
        if (s.z <= camera.nearClipPlane || !std::isfinite(s.x) || !std::isfinite(s.y)) return;
        if (s.x < screen.x || s.y < screen.y || s.x > screen.x + screen.width ||
            s.y > screen.y + screen.height)
            return;
        // Comes last because a ray cast costs more than the comparisons above.
        if (Occluded(camera, world, owner)) return;
        Target t;
        t.kind = kind;
        t.id = id;
        t.world = world;
        t.screen = {s.x, s.y};
        t.distance = (world - camera.transform()->position()).magnitude();
        t.owner = owner;
        seen.push_back(t);
    };
    for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects()) {
        if (!root->activeInHierarchy()) continue;
        for (HitPoint* point : root->GetComponentsInChildren<HitPoint>()) {
            if (!point->enabled()) continue;
            // Body parts and spouts are sorted out before the marker test, which would otherwise
            // report them as spots. A spout that is not pouring is dropped here even if it carries
            // a marker.
            if (dynamic_cast<BodyHitPoint*>(point)) {
                continue; // seen through their enemy below
            } else if (auto* spout = dynamic_cast<FluidHitPoint*>(point)) {
                if (StreamPouring(*spout))
                    consider(Kind::Spout, point->GetInstanceID(), point->transform()->position(),
                             point->gameObject());
            } else if (MarkerDrawnOn(*point)) {
                consider(Kind::Spot, point->GetInstanceID(), point->transform()->position(),
                         point->gameObject());
            }
        }
        // An enemy is seen by its head or, when the head is hidden, by the first part of its body in view.
        for (CharacterEnemy* enemy : root->GetComponentsInChildren<CharacterEnemy>()) {
            if (!BodyDrawnInColour(*enemy)) continue;
            std::vector<BodyHitPoint*> parts;
            for (const Ref<BodyHitPoint>& part : enemy->bodyParts)
                if (part && part->gameObject()->activeInHierarchy()) parts.push_back(part.Get());
            // Stable, so that parts of equal rank, such as the limbs, keep their order in
            // `bodyParts` and the choice does not jump about between frames.
            std::stable_sort(parts.begin(), parts.end(), [](BodyHitPoint* a, BodyHitPoint* b) {
                return PartOrder(a->BodyPartType()) < PartOrder(b->BodyPartType());
            });
            for (BodyHitPoint* part : parts) {
                // `consider` returns nothing, so a grown list is the sign that the part was
                // accepted; the loop then stops, and an enemy yields one target at most.
                size_t before = seen.size();
                // Id and owner are the enemy's, not the part's: the id stays the same when another
                // part comes into view, and any collider of the enemy may meet the ray.
                consider(part->BodyPartType() == BodyHitPoint::Type::Head ? Kind::Head : Kind::Body,
                         enemy->GetInstanceID(), part->transform()->position(), enemy->gameObject());
                if (seen.size() > before) break;
            }
        }
        for (InteractableButtonBehaviour* button :
             root->GetComponentsInChildren<InteractableButtonBehaviour>()) {
            if (!button->enabled() || !CapStandsOut(*button)) continue;
            consider(Kind::Button, button->GetInstanceID(), button->transform()->position(),
                     button->gameObject());
        }
    }
    return seen;
}

} // namespace Lumora::Sudsfire
