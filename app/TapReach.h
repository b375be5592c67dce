#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Object.h"
#include "game/shooting/ShootingController.h"

#include <string>
#include <vector>

namespace Engine {
class Camera;
class Collider;
} // namespace Engine

namespace Lumora::Sudsfire {

class BaseEnemy;
class CharacterEnemy;
class LevelStage;

/// Something a stage must see dead, as a tap aims at it: a character enemy (its body parts) or one spot of
/// a barrier or fluid obstacle (every spot must be shot).
struct TapTarget
{
    std::string name;                         // "Enemy Gunner", "Barrier/Spot 2"
    BaseEnemy* owner = nullptr;               // what the stage lists
    CharacterEnemy* enemy = nullptr;          // for a character enemy
    std::vector<Engine::Collider*> colliders; // what a shot must end on
    bool barrierSpot = false;                 // a barrier's spot: its collider is on only while it is lit
};

/// The targets of a stage's living, active enemies, in the stage's order.
std::vector<TapTarget> TapTargetsOf(const LevelStage& stage);
/// Whether a collider is part of the target.
bool IsPartOf(const TapTarget& target, const Engine::Collider* collider);

/// Where taps on the screen reach one target, as the game aims them (ShootingController::AimTapThrough,
/// then the shot's flight from the muzzle).
struct TapReach
{
    bool inFront = false; // some of it is in front of the camera and within the screen's rectangle
    Engine::Rect rect;    // the screen rectangle its colliders cover (pixels, unclipped)
    int shown = 0;        // sampled pixels where a thin ray meets it first
    int step = 0;         // pixels between the sampled pixels
    int tried = 0;        // taps tried
    int hits = 0;         // taps whose shot meets it first
    std::string hiddenBy; // what the rays at its middle meet first, when none shows it
    std::string takenBy;  // what the shots of the taps that missed met most often
    std::string drawnBy;  // what the taps on it that aimed elsewhere aimed at most often
    std::vector<Engine::Vector2> hitPixels;  // with `everyTap`: the taps that hit
    std::vector<Engine::Vector2> missPixels; // with `everyTap`: taps on its pixels that did not
};

struct ReachOptions
{
    int step = 4; // pixels between the sampled pixels (with `everyTap`: at most; finer on small ones)
    bool everyTap = false; // tap every sampled pixel round it (else: stop at the first hit)
    int maxSamples = 600;  // without `everyTap`: pixels sampled at most (the step grows to fit)
    int maxTaps = 40;      // taps tried at most without `everyTap`, spread over what shows
};

/// Taps round a target: first the pixels that show it (a tap there aims at it, and at its other points when
/// the nearest is cut off); with `everyTap` also the pixels within a finger's reach round it.
TapReach MeasureTapReach(const Engine::Camera& camera, const ShootingController::Muzzle& muzzle,
                         const TapTarget& target, const ReachOptions& options);

/// A collider's object by path below the level root: "Office Armed/Desk Front".
std::string LevelPathOf(const Engine::Collider* collider);

} // namespace Lumora::Sudsfire
