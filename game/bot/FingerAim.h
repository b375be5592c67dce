#pragma once

#include "game/bot/BotVision.h"

#include <random>

namespace Engine {
class Camera;
} // namespace Engine

namespace Lumora::Sudsfire {

/// Where a person's finger lands on what they see: the middle of what shows of it, give or take a
/// fingertip. Unlike BotVision::AimFor it never looks for the point a shot can reach.
class FingerAim
{
public:
    /// The middle of what shows of `target`, pixels (origin bottom left): for an enemy the mean of its body
    /// parts that lie on the screen with nothing in front of them; for a spot, spout or button its own point.
    static Engine::Vector2 VisibleCentre(const Engine::Camera& camera, const BotVision::Target& target);

    /// `point` moved by a finger's miss: a normal error with `sigmaMillimetres` on each axis, turned into
    /// pixels through `dpi` (dots per inch).
    static Engine::Vector2 Miss(Engine::Vector2 point, float sigmaMillimetres, float dpi,
                                std::mt19937_64& random);

    /// A draw from the standard normal distribution made from the generator's raw output, so it is the same
    /// with every standard library (the browser build's and the desktop's differ in
    /// std::normal_distribution).
    static float Normal(std::mt19937_64& random);
};

} // namespace Lumora::Sudsfire
