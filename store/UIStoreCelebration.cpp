/*
 * Plays a short burst over a store cell: a sound, a vibration, pieces flying outwards, a widening
 * ring and a brief swelling of the cell. Play first stops any running burst, then starts one tween
 * whose progress from 0 to 1 drives Step, which sets every position, scale and alpha from that
 * number alone. The images are built on the first Play and reused, hidden between bursts. Stop is
 * the single way out, shared by completion, disabling and replay, and it puts the cell back to
 * normal size.
 */
#include "store/UIStoreCelebration.h"

#include "core/audio/AudioController.h"
#include "core/audio/Vibration.h"
#include "core/tween/Tween.h"
#include "engine/base/Mathf.h"
#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>

namespace Lumora::Store {

using namespace Engine;

REGISTER_COMPONENT(UIStoreCelebration);

namespace {
// Pieces in warm coin and confetti colours, never the warning red.
const Color PIECE_COLORS[] = {Color(1.0f, 0.84f, 0.25f), Color(1.0f, 1.0f, 1.0f), Color(0.45f, 0.9f, 0.55f),
                              Color(0.55f, 0.8f, 1.0f)};

// Fast at first, then settling: halfway through the time, 0.5 gives 1 - 0.125 = 0.875 of the way.
float EaseOutCubic(float t)
{
    float u = 1.0f - t;
    return 1.0f - u * u * u;
}

/// Up to 1 and back to 0 over the progress, quick to rise.
float Pop(float t)
{
    // The peak comes at t = 0.3125 and the value is back to about 0 at t = 0.625; the clamp holds
    // it there, as the sine would otherwise turn negative.
    return std::sin(std::min(1.0f, t * 1.6f) * Mathf::PI);
}
} // namespace

void UIStoreCelebration::Fields(FieldVisitor& v)
{
    v("purchaseSound", purchaseSound);
    v("pieceSprite", pieceSprite);
    v("ringSprite", ringSprite);
    v("pieceCount", pieceCount, FieldMeta::Range(0, 64));
    v("pieceSize", pieceSize, FieldMeta::Range(0));
    v("burstRadius", burstRadius, FieldMeta::Range(0));
    v("ringSize", ringSize, FieldMeta::Range(0));
    v("duration", duration, FieldMeta::Range(0.01f));
    v("cellPop", cellPop, FieldMeta::Range(0));
}

void UIStoreCelebration::OnDisable()
{
    // Keeps a burst cut short from leaving the cell enlarged or pieces showing when the object is
    // enabled again.
    Stop();
}

void UIStoreCelebration::MakePieces()
{
    // Built once, so later changes to the count, sizes or sprites do not reach existing pieces.
    if (!pieces.empty()) return;
    // Runs one past `pieceCount`: the extra, last image is the ring. It gets no direction, which
    // is how Step tells it from the pieces, so both lists must keep this order. A count of 0
    // leaves just the ring.
    for (int i = 0; i <= pieceCount; ++i) {
        const bool ring = i == pieceCount;
        GameObject* go = GameObject::Create(ring ? "Burst Ring" : "Burst Piece", transform());
        auto* rect = go->AddComponent<RectTransform>();
        rect->SetSizeDelta(Vector2::one() * (ring ? ringSize : pieceSize));
        Image* image = go->AddComponent<Image>();
        image->sprite = ring ? ringSprite : pieceSprite;
        // The burst lies over the page and must not swallow its clicks.
        image->raycastTarget = false;
        image->color = ring ? Color::white() : PIECE_COLORS[i % std::size(PIECE_COLORS)];
        go->SetActive(false);
        pieces.emplace_back(image);
        if (!ring) {
            // Evenly round, every other one a little shorter, so the burst does not look like a wheel.
            float angle = (static_cast<float>(i) + 0.5f) / static_cast<float>(pieceCount) * 2.0f * Mathf::PI;
            float reach = i % 2 == 0 ? 1.0f : 0.72f;
            directions.emplace_back(std::cos(angle) * reach, std::sin(angle) * reach);
        }
    }
}

void UIStoreCelebration::Play(RectTransform* cell)
{
    // Comes first so that a cell still swollen from the previous burst is restored before
    // `poppedCell` is overwritten.
    Stop();
    if (purchaseSound) AudioController::PlaySound(purchaseSound, 1.0f, 1.0f);
    Vibration::Vibrate(AudioController::Vibrations().shortVibration);
    MakePieces();
    origin = Vector2::zero();
    // Without a cell the burst plays from the local origin and nothing swells.
    if (cell) {
        Vector2 centre = cell->worldRect().center();
        Vector3 local = transform()->InverseTransformPoint({centre.x, centre.y, cell->position().z});
        origin = {local.x, local.y};
    }
    poppedCell = cell;
    for (Ref<Image>& piece : pieces)
        if (piece) piece->gameObject()->SetActive(true);
    // Must be set before Step, which ignores calls while nothing plays; the step at 0 moves reused
    // pieces off their last positions before the tween's first update.
    playing = true;
    Step(0.0f);
    // The callbacks hold a checked reference instead of `this`, since the tween may outlast the
    // component.
    Ref<UIStoreCelebration> self(this);
    burstCase = Tween::DoFloat(0.0f, 1.0f, duration, [self](float progress) {
        if (self) self->Step(progress);
    });
    if (burstCase)
        burstCase->OnComplete([self] {
            if (self) self->Stop();
        });
    else
        Stop();
}

void UIStoreCelebration::Step(float progress)
{
    if (!playing) return;
    const float out = EaseOutCubic(progress);
    // Full alpha until progress 0.45, then linear to 0 at the end; at 0.725 it is one half.
    const float fade = 1.0f - std::max(0.0f, (progress - 0.45f) / 0.55f);
    for (size_t i = 0; i < pieces.size(); ++i) {
        Image* image = pieces[i].Get();
        if (!image) continue;
        auto* rect = AsRectTransform(image->transform());
        Color c = image->color;
        if (i < directions.size()) {
            rect->SetAnchoredPosition(origin + directions[i] * (burstRadius * out));
            rect->SetLocalScale(Vector3::one() * (0.4f + 0.8f * Pop(progress)));
            c.a = fade;
        } else {
            rect->SetAnchoredPosition(origin);
            rect->SetLocalScale(Vector3::one() * (0.15f + 0.85f * out));
            // The ring fades with its growth, much sooner than the pieces: at progress 0.5 its
            // alpha is already about 0.11.
            c.a = 0.9f * (1.0f - out);
        }
        image->color = c;
    }
    if (poppedCell) poppedCell->SetLocalScale(Vector3::one() * (1.0f + cellPop * Pop(progress)));
}

void UIStoreCelebration::Stop()
{
    // Done before the `playing` check so that no tween survives, even when there is nothing to
    // hide.
    KillActive(burstCase);
    if (!playing) return;
    playing = false;
    for (Ref<Image>& piece : pieces)
        if (piece) piece->gameObject()->SetActive(false);
    // Restores scale one, not a remembered value, so a cell is expected to rest at that scale.
    if (poppedCell) poppedCell->SetLocalScale(Vector3::one());
    poppedCell.Reset();
}

} // namespace Lumora::Store
