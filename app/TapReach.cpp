// Where taps reach a stage's enemies and obstacle spots, as the game aims them and its shots fly.
#include "app/TapReach.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/enemies/BodyHitPoint.h"
#include "game/enemies/CharacterEnemy.h"
#include "game/hits/HitPoint.h"
#include "game/level/LevelController.h"
#include "game/level/LevelStage.h"
#include "game/props/BarrierObstacle.h"
#include "game/props/FluidObstacle.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Lumora::Sudsfire {

using namespace Engine;

namespace {

// Two colliders count as one thing when they are the same object, sit on the same game object, or
// hang on the same rigidbody. A null on either side never matches, not even another null.
bool SameThing(const Collider* a, const Collider* b)
{
    if (!a || !b) return false;
    if (a == b || a->gameObject() == b->gameObject()) return true;
    // The first operand matters: two colliders without a rigidbody both return null, and comparing
    // those alone would make every bodiless collider equal to every other.
    return a->attachedRigidbody() && a->attachedRigidbody() == b->attachedRigidbody();
}

/// The name most often counted.
std::string MostCounted(const std::map<std::string, int>& counts)
{
    // The map runs in name order and only a strictly larger count replaces the best, so a tie goes
    // to the name that sorts first: "a" 2 and "b" 2 give "a". An empty map gives an empty string.
    std::string best;
    int most = 0;
    for (const auto& [name, n] : counts)
        if (n > most) best = name, most = n;
    return best;
}

// Joins the screen rects of the enabled colliders into one. The rect comes back unclipped and may
// reach past the screen, so the caller has to clamp it before walking its pixels.
Rect RectOf(const Camera& camera, const std::vector<Collider*>& colliders, bool& inFront)
{
    // The limits start inside out, so the first rect that counts replaces all four.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    inFront = false;
    for (const Collider* c : colliders) {
        if (!c || !c->enabled()) continue;
        Rect r = camera.ScreenRectOf(c->bounds());
        if (r.width <= 0.0f && r.height <= 0.0f) continue;
        inFront = true;
        x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.width), y1 = std::max(y1, r.y + r.height);
    }
    // Without this return the inside-out start values would be handed back as a rect.
    if (!inFront) return {};
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // From here the flag also demands that the joined rect touches the screen, so a target wholly
    // off to one side reports false although it has a rect.
    inFront = x1 >= 0.0f && y1 >= 0.0f && x0 <= w && y0 <= h;
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

} // namespace

std::string LevelPathOf(const Collider* collider)
{
    if (!collider) return "nothing";
    const Transform* root = nullptr;
    if (LevelController* controller = LevelController::instance.Get())
        if (GameObject* level = controller->levelRoot.Get()) root = level->transform();
    return collider->transform()->GetPath(root);
}

// A character enemy becomes one target holding all its body parts' colliders, while an obstacle
// becomes one target per hit point, each with the obstacle as its owner. Any other kind of enemy
// leaves the spot list empty and adds nothing.
std::vector<TapTarget> TapTargetsOf(const LevelStage& stage)
{
    std::vector<TapTarget> targets;
    const Transform* root = stage.transform();
    for (const Ref<BaseEnemy>& e : stage.Enemies()) {
        BaseEnemy* owner = e.Get();
        if (!owner || owner->IsDead() || !owner->gameObject()->activeInHierarchy()) continue;
        if (auto* enemy = dynamic_cast<CharacterEnemy*>(owner)) {
            TapTarget t{owner->transform()->GetPath(root), owner, enemy, {}, false};
            for (const Ref<BodyHitPoint>& part : enemy->BodyParts())
                if (Collider* c = part ? part->ObjectCollider() : nullptr) t.colliders.push_back(c);
            targets.push_back(std::move(t));
            continue;
        }
        std::vector<HitPoint*> spots;
        bool barrier = false;
        if (auto* b = dynamic_cast<BarrierObstacle*>(owner)) {
            barrier = true;
            for (const Ref<HitPoint>& spot : b->hitPoints)
                spots.push_back(spot.Get());
        } else if (auto* f = dynamic_cast<FluidObstacle*>(owner)) {
            for (const Ref<FluidHitPoint>& spot : f->hitPoints)
                spots.push_back(spot.Get());
        }
        for (HitPoint* spot : spots) {
            if (!spot) continue;
            TapTarget t{spot->transform()->GetPath(root), owner, nullptr, {}, barrier};
            if (Collider* c = spot->ObjectCollider()) t.colliders.push_back(c);
            targets.push_back(std::move(t));
        }
    }
    return targets;
}

// Character enemies are matched through the body part on the collider's own object and the enemy
// it belongs to, not through the target's collider list. Obstacle spots do use that list, with the
// looser SameThing match.
bool IsPartOf(const TapTarget& target, const Collider* collider)
{
    if (!collider) return false;
    if (target.enemy) {
        const BodyHitPoint* part = collider->GetComponent<BodyHitPoint>();
        return part && part->CharacterEnemy() == target.enemy;
    }
    for (const Collider* c : target.colliders)
        if (SameThing(c, collider)) return true;
    return false;
}

// Works in three steps: sample the target's screen rect for pixels that show it, tap from those
// pixels, then name what most often got in the way. A target with no usable rect returns early
// with inFront false and no taps tried.
TapReach MeasureTapReach(const Camera& camera, const ShootingController::Muzzle& muzzle,
                         const TapTarget& target, const ReachOptions& options)
{
    TapReach reach;
    reach.rect = RectOf(camera, target.colliders, reach.inFront);
    if (!reach.inFront) return reach;

    const float margin = options.everyTap ? ShootingController::FingerReachPixels() : 0.0f;
    const int width = Screen::width(), height = Screen::height();
    // At least 1, since a step of zero would keep the sampling loops below from ever advancing.
    int step = std::max(1, options.step);
    const int x0 = std::max(0, static_cast<int>(reach.rect.x - margin));
    const int y0 = std::max(0, static_cast<int>(reach.rect.y - margin));
    const int x1 = std::min(width - 1, static_cast<int>(reach.rect.xMax() + margin));
    const int y1 = std::min(height - 1, static_cast<int>(reach.rect.yMax() + margin));

    // A small one (a spout far off) is sampled finely enough to be found at all.
    if (options.everyTap)
        step = std::clamp(static_cast<int>(std::min(reach.rect.width, reach.rect.height) / 4.0f), 2, step);
    reach.step = step;
    // A target that fills much of the screen is sampled more coarsely.
    if (!options.everyTap && options.maxSamples > 0) {
        float area = static_cast<float>(x1 - x0 + 1) * static_cast<float>(y1 - y0 + 1);
        // The root turns an area per sample into a spacing: 400 by 300 pixels with maxSamples 300
        // is 400 pixels per sample, so a step of 20 and a grid of 20 by 15.
        step = std::max(step, static_cast<int>(std::ceil(std::sqrt(area / options.maxSamples))));
    }
    // The pixels that show it; with every tap, also those round it.
    std::vector<Vector2> own, round;
    for (int y = y0; y <= y1; y += step)
        for (int x = x0; x <= x1; x += step) {
            // Half a pixel is added so that the ray goes through the pixel's centre, not its
            // corner.
            Vector2 pixel(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            RaycastHit hit;
            if (ShootingController::SightThrough(camera, pixel, hit) && IsPartOf(target, hit.collider.Get()))
                own.push_back(pixel);
            else if (options.everyTap)
                round.push_back(pixel);
        }
    // Counts grid samples, not screen pixels, so the number depends on the step.
    reach.shown = static_cast<int>(own.size());
    if (own.empty()) {
        // What stands in front of it: what the rays at its parts' middles meet.
        std::map<std::string, int> hiders;
        for (const Collider* c : target.colliders) {
            if (!c || !c->enabled()) continue;
            Vector3 s = camera.WorldToScreenPoint(c->bounds().center);
            // A middle behind the camera or before its near plane has no meaningful screen
            // position to cast through.
            if (s.z <= camera.nearClipPlane) continue;
            RaycastHit hit;
            if (ShootingController::SightThrough(camera, Vector2(s.x, s.y), hit))
                ++hiders[LevelPathOf(hit.collider.Get())];
        }
        reach.hiddenBy = MostCounted(hiders);
    }
    // Nearest the middle of what shows first: a tap there is the one a player makes.
    if (!options.everyTap && !own.empty()) {
        Vector2 middle;
        for (Vector2 p : own)
            middle = middle + p;
        middle = middle / static_cast<float>(own.size());
        std::stable_sort(own.begin(), own.end(), [&](Vector2 a, Vector2 b) {
            return (a - middle).sqrMagnitude() < (b - middle).sqrMagnitude();
        });
    }

    // Misses are kept in two groups: takers stopped a shot that was aimed at the target, drawers
    // pulled the aim away from it.
    std::map<std::string, int> takers, drawers;
    const Transform* levelRoot = LevelController::instance && LevelController::instance->levelRoot
                                     ? LevelController::instance->levelRoot->transform()
                                     : nullptr;
    // One tap runs through the game's own aiming and then its flight, and is a hit only if both
    // end on the target. With onIt false a miss still counts as tried but is blamed on nothing and
    // leaves no miss pixel.
    auto tap = [&](Vector2 pixel, bool onIt) {
        ++reach.tried;
        ShootingController::TapAim aim = ShootingController::AimTapThrough(camera, pixel, &muzzle);
        bool aimed = target.enemy ? aim.enemy.Get() == target.enemy : IsPartOf(target, aim.collider.Get());
        // The flight is followed only for a tap that aimed at the target. If the shot then meets
        // nothing, first is null and the miss is counted under "nothing".
        Collider* first = aimed ? ShootingController::FirstInFlight(muzzle, aim.point) : nullptr;
        bool hit = aimed && IsPartOf(target, first);
        if (hit) {
            ++reach.hits;
            if (options.everyTap) reach.hitPixels.push_back(pixel);
        } else if (onIt) {
            if (aimed)
                ++takers[LevelPathOf(first)];
            else
                ++drawers[aim.enemy ? aim.enemy->transform()->GetPath(levelRoot)
                                    : LevelPathOf(aim.collider.Get())];
            if (options.everyTap) reach.missPixels.push_back(pixel);
        }
        return hit;
    };
    // Without every tap, at most maxTaps of them spread over what shows (a tap whose nearest point is cut
    // off already tries the enemy's other points).
    const size_t count =
        options.everyTap ? own.size() : std::min(own.size(), static_cast<size_t>(options.maxTaps));
    for (size_t i = 0; i < count; ++i) {
        // Spreads the picks evenly over the sorted list: 100 pixels and 5 taps give indices 0, 20,
        // 40, 60 and 80. With no pixels count is 0, so the division is never reached.
        size_t k = options.everyTap ? i : i * own.size() / count;
        // One hit is enough to prove the target reachable here, so hits is at most 1 unless every
        // tap is tried.
        if (tap(own[k], true) && !options.everyTap) break;
    }
    // Round it, only where a finger's reach covers some of it: a tap farther off never aims at it.
    if (options.everyTap) {
        // Squared distances are compared, which spares a root for each pair of pixels.
        const float reachSquared = margin * margin;
        for (Vector2 pixel : round) {
            bool near = false;
            for (size_t i = 0; i < own.size() && !near; ++i)
                near = (own[i] - pixel).sqrMagnitude() <= reachSquared;
            if (near) tap(pixel, false);
        }
    }
    // Either name stays empty when no miss of its kind was counted.
    reach.takenBy = MostCounted(takers);
    reach.drawnBy = MostCounted(drawers);
    return reach;
}

} // namespace Lumora::Sudsfire
