#pragma once

#include "engine/base/Math.h"

#include <vector>

namespace Engine {

class Texture;

/// How a UI quad's texture is read.
enum class UIQuadMode
{
    Textured,     // texture colour times the quad colour
    DistanceField // texture alpha is a signed distance field with the edge at 0.5 (text)
};

/// One quad in a graphic's own rectangle space (local units), before transform, tint and clipping.
struct UIQuad
{
    Vector2 positions[4]; // bottom left, bottom right, top right, top left
    Vector2 uvs[4];       // texture coordinates, origin bottom left
    Color color = Color::white();
    /// Distance-field quads only: how far the edge is moved out (outlines, shadows) and how much it is
    /// softened, both in the field's alpha units (the edge sits at 0.5, 0.5 / Font::SDF_PADDING a base
    /// pixel).
    float edgeDilate = 0;
    float edgeSoftness = 0;

    /// An axis-aligned quad.
    static UIQuad Make(Rect r, Rect uv, Color color);
};

/// One quad ready for the screen: corners in screen pixels (origin bottom left), final colour, texture and
/// clipping. A null texture draws the plain colour.
struct UIScreenQuad
{
    Vector2 corners[4]; // bottom left, bottom right, top right, top left
    Vector2 uvs[4];
    Color color;
    const Texture* texture = nullptr;
    UIQuadMode mode = UIQuadMode::Textured;
    float edgeDilate = 0; // as UIQuad's
    float edgeSoftness = 0;
    bool clipped = false;
    Rect clipRect; // screen pixels; only when clipped
};

/// Everything the canvases draw this frame, back to front.
struct UIDrawList
{
    std::vector<UIScreenQuad> quads;
    void Clear() { quads.clear(); }
};

} // namespace Engine
