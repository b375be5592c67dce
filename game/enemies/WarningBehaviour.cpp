#include "game/enemies/WarningBehaviour.h"

#include "engine/content/FieldVisitor.h"
#include "engine/content/Registry.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include "game/enemies/internal/MarkerFacing.h"
#include "game/player/PlayerController.h"
#include <algorithm>
#include <cmath>

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(WarningBehaviour);

void WarningBehaviour::Fields(FieldVisitor& v)
{
    v("lookAtTarget", lookAtTarget);
}

void WarningBehaviour::Init()
{
    lookAtTarget = PlayerController::PlayerTransform();
}

void WarningBehaviour::SetScaleTween(TweenCaseRef<> tweenCase)
{
    KillActive(scaleTweenCase);
    scaleTweenCase = std::move(tweenCase);
}

void WarningBehaviour::FixedUpdate()
{
    if (lookAtTarget) Internal::FaceAboutVertical(*transform(), *lookAtTarget);
}

void WarningBehaviour::LateUpdate()
{
    if (const Camera* camera = Camera::main()) PlaceInView(*camera);
}

namespace {

// The disc of `radius` at `p` lies in `inner` (the screen shrunk by the radius) and outside every cover.
bool InClear(Vector2 p, const Rect& inner, const std::vector<Rect>& grown)
{
    if (!inner.Contains(p)) return false;
    for (const Rect& r : grown)
        if (p.x > r.xMin() && p.x < r.xMax() && p.y > r.yMin() && p.y < r.yMax()) return false;
    return true;
}

Vector2 Inside(Vector2 p, const Rect& r)
{
    return {std::clamp(p.x, r.xMin(), r.xMax()), std::clamp(p.y, r.yMin(), r.yMax())};
}

} // namespace

Vector2 WarningBehaviour::ClearPoint(Vector2 point, float radius, const Rect& screen,
                                     const std::vector<Rect>& covers)
{
    Rect inner(screen.x + radius, screen.y + radius, std::max(0.0f, screen.width - 2 * radius),
               std::max(0.0f, screen.height - 2 * radius));
    std::vector<Rect> grown;
    grown.reserve(covers.size());
    for (const Rect& r : covers)
        grown.emplace_back(r.x - radius, r.y - radius, r.width + 2 * radius, r.height + 2 * radius);

    // From the point kept on the screen, step out of each cover it lands in by its four sides, a few
    // times over (covers may touch), and keep the nearest candidate that is in the clear.
    const float edge = 0.5f; // pixels past a cover's side, so the point is out of it
    std::vector<Vector2> candidates{Inside(point, inner)}, next;
    Vector2 best = candidates.front();
    float bestDistance = InClear(best, inner, grown) ? 0.0f : -1.0f;
    for (int round = 0; round < 3 && bestDistance != 0.0f; ++round) {
        next.clear();
        for (Vector2 c : candidates)
            for (const Rect& r : grown) {
                if (!(c.x > r.xMin() && c.x < r.xMax() && c.y > r.yMin() && c.y < r.yMax())) continue;
                for (Vector2 out : {Vector2(r.xMin() - edge, c.y), Vector2(r.xMax() + edge, c.y),
                                    Vector2(c.x, r.yMin() - edge), Vector2(c.x, r.yMax() + edge)})
                    next.push_back(Inside(out, inner));
            }
        for (Vector2 c : next) {
            if (!InClear(c, inner, grown)) continue;
            float d = (c - point).magnitude();
            if (bestDistance < 0 || d < bestDistance) best = c, bestDistance = d;
        }
        candidates.swap(next);
    }
    return best;
}

std::vector<Rect> WarningBehaviour::ScreenCovers(const Camera& camera)
{
    std::vector<Rect> covers;
    std::vector<CanvasElement> elements;
    CanvasSystem::Collect(elements);
    const float screenArea = static_cast<float>(Screen::width()) * static_cast<float>(Screen::height());
    for (const CanvasElement& e : elements) {
        if (e.alpha * e.graphic->color.a < VISIBLE_ALPHA) continue;
        Rect r = e.graphic->rectTransform()->worldRect();
        if (e.clipped) {
            float x0 = std::max(r.xMin(), e.clipRect.xMin()), y0 = std::max(r.yMin(), e.clipRect.yMin());
            float x1 = std::min(r.xMax(), e.clipRect.xMax()), y1 = std::min(r.yMax(), e.clipRect.yMax());
            if (x1 <= x0 || y1 <= y0) continue;
            r = Rect(x0, y0, x1 - x0, y1 - y0);
        }
        if (r.width <= 0 || r.height <= 0 || r.width * r.height > BACKDROP_SCREEN_SHARE * screenArea)
            continue;
        covers.push_back(r);
    }
    for (const Renderer* renderer : camera.gameObject()->GetComponentsInChildren<Renderer>()) {
        Rect r = camera.ScreenRectOf(renderer->bounds());
        if (r.width > 0) covers.push_back(r);
    }
    return covers;
}

void WarningBehaviour::PlaceInView(const Camera& camera)
{
    Transform* anchor = transform()->parent();
    if (!anchor) return;
    const Vector3 world = anchor->position();
    const Vector3 screen = camera.WorldToScreenPoint(world);
    // Behind the camera there is no clear point at the anchor's depth to move to.
    if (screen.z <= 0) {
        transform()->SetLocalPosition(Vector3::zero());
        return;
    }
    // The marker's full size, whatever its pop-in scale, so that it does not drift as it grows.
    float half = 0;
    for (const SpriteRenderer* sprite : gameObject()->GetComponentsInChildren<SpriteRenderer>())
        half = std::max(half, 0.5f * std::max(sprite->size.x, sprite->size.y));
    half *= anchor->lossyScale().x;
    const Vector3 side = camera.WorldToScreenPoint(world + camera.transform()->right() * half);
    const float radius = (Vector2(side.x, side.y) - Vector2(screen.x, screen.y)).magnitude();

    const Rect screenRect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    const Vector2 at(screen.x, screen.y);
    const Vector2 clear = ClearPoint(at, radius, screenRect, ScreenCovers(camera));
    if ((clear - at).sqrMagnitude() < 0.25f)
        transform()->SetLocalPosition(Vector3::zero());
    else
        transform()->SetPosition(camera.ScreenToWorldPoint(Vector3(clear.x, clear.y, screen.z)));
}

void WarningBehaviour::OnDisable()
{
    // Back in the pool: a pop-in still under way must not grow the marker once it is taken again.
    KillActive(scaleTweenCase);
}

} // namespace Lumora::Sudsfire
