#pragma once

#include "core/tween/TweenCase.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/FieldVisitor.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace Lumora::Store {

/// The store's answer to an unlock: a burst of pieces and a ring popping out of the new item's cell, the
/// cell's picture bouncing, and a sound. It draws on its own rectangle (over the panel), takes no
/// pointer events and blocks nothing; a new unlock restarts it.
class UIStoreCelebration : public Engine::Behaviour
{
public:
    const Engine::AudioClip* purchaseSound = nullptr;
    Engine::Sprite* pieceSprite = nullptr; // the pieces that fly out
    Engine::Sprite* ringSprite = nullptr;  // the ring that grows and fades
    int pieceCount = 14;
    float pieceSize = 64.0f;    // reference pixels
    float burstRadius = 260.0f; // how far the pieces fly, reference pixels
    float ringSize = 560.0f;    // the ring's final size, reference pixels
    float duration = 0.7f;      // seconds
    float cellPop = 0.25f;      // the cell's picture grows by this share at the top of its bounce

    void Fields(Engine::FieldVisitor& v) override;
    void OnDisable() override;

    /// Plays the celebration out of the centre of `cell` (the cell's picture), bouncing it; null: out of the
    /// middle of this rectangle.
    void Play(Engine::RectTransform* cell);
    /// The burst is on screen.
    bool IsPlaying() const { return playing; }
    /// The pieces and the ring, made at the first Play; inactive between celebrations.
    const std::vector<Engine::Ref<Engine::Image>>& Pieces() const { return pieces; }

private:
    void MakePieces();
    void Step(float progress);
    void Stop();

    std::vector<Engine::Ref<Engine::Image>> pieces; // the ring last
    std::vector<Engine::Vector2> directions;        // of each piece, unit vectors
    Engine::Vector2 origin;                         // the burst's centre in this rectangle's space
    Engine::Ref<Engine::RectTransform> poppedCell;
    TweenCaseRef<> burstCase;
    bool playing = false;
};

} // namespace Lumora::Store
