#pragma once

#include "engine/base/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {
class Camera;
}

namespace Lumora::Sudsfire {

class LevelStage;
struct TravelBody;
struct TravelClearance;

/// A captured frame to draw review marks on: RGBA8, rows top to bottom; drawing takes screen pixels from the
/// bottom left, as the camera gives them.
struct ShotImage
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    /// `alpha` of `colour` over the pixel (out of the image: nothing).
    void Blend(int x, int y, Engine::Color colour, float alpha);
    void FillRect(float x0, float y0, float x1, float y1, Engine::Color colour, float alpha);
    void Line(Engine::Vector2 a, Engine::Vector2 b, Engine::Color colour, float thickness);
    void Disc(Engine::Vector2 centre, float radius, Engine::Color colour, float alpha);
    /// The image scaled down by a whole factor (box filter).
    ShotImage Shrunk(int factor) const;
    bool WritePng(const std::string& path) const;
};

/// Tints where a tap on screen reaches each thing the stage must see dead (one colour each, as the game aims
/// the tap and flies the shot), and marks in red the pixels that show one of them where a tap does not.
/// Returns the number of things drawn.
int DrawTapReach(ShotImage& image, const Engine::Camera& camera, const LevelStage& stage);

/// Draws a travel seen through `camera`: the smoothed path the feet follow, the body's width on either side,
/// the control points (the start, the Path points and the end) joined by thin lines, and in red the closest
/// approach to the scenery when it is below the clearance the check asks for.
void DrawTravel(ShotImage& image, const Engine::Camera& camera, const std::vector<Engine::Vector3>& controls,
                const std::vector<Engine::Vector3>& path, const TravelBody& body,
                const TravelClearance* closest);

/// Places `camera` above a set of world points, looking straight down with the stage's forward up the
/// picture, high enough to see them all.
void LookDownOn(Engine::Camera& camera, const std::vector<Engine::Vector3>& points, Engine::Vector3 forward);

} // namespace Lumora::Sudsfire
