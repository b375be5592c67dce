/*
 * Turns an image component's settings and rectangle into textured quads. Image::PopulateQuads
 * picks a route by type: sprites with borders go to Sliced, radial fills to Radial, straight fills
 * are cut in place, and the rest end as one quad. Positions lie in the RectTransform's local
 * space, each paired with a uv inside the sprite's part of the texture. RawImage needs none of
 * this and emits one quad.
 */
#include "engine/ui/Image.h"

#include "engine/content/Registry.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace Engine {

REGISTER_COMPONENT(Image);
REGISTER_COMPONENT(RawImage);

namespace {
void Sliced(Rect r, const Sprite& sprite, Color color, bool fillCenter, std::vector<UIQuad>& out)
{
    Rect uv = sprite.uvRect();
    Vector2 px = sprite.size();
    // Borders in UI units (one sprite pixel per unit at 100 pixels per unit), shrunk when the rectangle
    // is smaller than both borders together.
    const float unit = 100.0f / std::max(sprite.pixelsPerUnit, 1e-3f);
    float l = sprite.border.x * unit, b = sprite.border.y * unit, rr = sprite.border.z * unit,
          t = sprite.border.w * unit;
    // Borders of 30 and 30 in a width of 40 give k = 40 / 60, so each becomes 20 and the middle
    // column has no width. The second test keeps k from dividing by zero when the width is
    // negative.
    if (l + rr > r.width && l + rr > 0) {
        float k = r.width / (l + rr);
        l *= k;
        rr *= k;
    }
    if (b + t > r.height && b + t > 0) {
        float k = r.height / (b + t);
        b *= k;
        t *= k;
    }
    const float xs[4] = {r.x, r.x + l, r.xMax() - rr, r.xMax()};
    const float ys[4] = {r.y, r.y + b, r.yMax() - t, r.yMax()};
    // The uv cuts use the unshrunk borders: 16 pixels of a 64 pixel sprite take a quarter of the
    // uv width. A shrunk corner therefore shows its whole artwork scaled down, not cropped.
    const float us[4] = {uv.x, uv.x + uv.width * sprite.border.x / px.x,
                         uv.xMax() - uv.width * sprite.border.z / px.x, uv.xMax()};
    const float vs[4] = {uv.y, uv.y + uv.height * sprite.border.y / px.y,
                         uv.yMax() - uv.height * sprite.border.w / px.y, uv.yMax()};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            if (x == 1 && y == 1 && !fillCenter) continue;
            if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
            out.push_back(UIQuad::Make(Rect(xs[x], ys[y], xs[x + 1] - xs[x], ys[y + 1] - ys[y]),
                                       Rect(us[x], vs[y], us[x + 1] - us[x], vs[y + 1] - vs[y]), color));
        }
    }
}

/// Point on the rectangle's edge in the direction `angle` (degrees, 0 up, clockwise) from the centre, with
/// its uv.
Vector2 EdgePoint(float angleDeg)
{
    float a = angleDeg * Mathf::Deg2Rad;
    Vector2 d(std::sin(a), std::cos(a));
    // Scaling the longer component to 0.5 puts the point on the edge: 0 degrees gives (0.5, 1), 45
    // gives (1, 1). Sine and cosine are never both zero, so the division holds.
    float k = 0.5f / std::max(std::fabs(d.x), std::fabs(d.y));
    return Vector2(0.5f, 0.5f) + d * k; // in 0..1 of the rectangle
}

/// Radial fill: the part of the rectangle swept from the origin edge by fillAmount of a full turn, as fans
/// of at most four points (one quad per quarter of the turn).
void Radial(Rect r, Rect uv, Color color, float amount, int origin, bool clockwise, std::vector<UIQuad>& out)
{
    const float start = 180.0f - origin * 90.0f; // origin 0 bottom, 1 right, 2 top, 3 left
    const float sweep = 360.0f * Mathf::Clamp01(amount);
    auto map = [&](Vector2 f, Vector2& pos, Vector2& tex) {
        pos = {r.x + f.x * r.width, r.y + f.y * r.height};
        tex = {uv.x + f.x * uv.width, uv.y + f.y * uv.height};
    };
    // Corners sit at 45 + 90k degrees; split the sweep at them so every piece is one fan of a quarter.
    float done = 0;
    // A half turn clockwise from the bottom starts at 180 and steps by 45, 90 and 45 degrees,
    // giving three quads. A full turn gives five, as its first and last pieces share a quarter.
    while (done < sweep - 1e-4f) {
        float from = start + (clockwise ? done : -done);
        // Next corner in the sweep direction.
        float rel =
            clockwise ? std::fmod(from - 45.0f + 3600.0f, 90.0f) : std::fmod(45.0f - from + 3600.0f, 90.0f);
        // rel is how far this piece starts past the previous corner. Adding 3600 keeps the fmod
        // argument positive, since a negative one would give a negative remainder.
        float toCorner = 90.0f - rel;
        if (toCorner < 1e-4f) toCorner = 90.0f;
        float step = std::min(toCorner, sweep - done);
        float to = from + (clockwise ? step : -step);
        UIQuad q;
        q.color = color;
        map({0.5f, 0.5f}, q.positions[0], q.uvs[0]);
        map(EdgePoint(from), q.positions[1], q.uvs[1]);
        map(EdgePoint(to), q.positions[2], q.uvs[2]);
        // The repeated last point folds the quad into a triangle between the centre and the two
        // edge points.
        q.positions[3] = q.positions[2];
        q.uvs[3] = q.uvs[2];
        out.push_back(q);
        done += step;
    }
}
} // namespace

const Texture* Image::mainTexture() const
{
    return sprite ? sprite->PreparedTexture() : nullptr;
}

void Image::SetNativeSize()
{
    RectTransform* rt = rectTransform();
    if (!sprite || !rt) return;
    // At 50 pixels per unit a 64 pixel sprite becomes 128 units wide; the floor on the divisor
    // guards against zero.
    float unit = 100.0f / std::max(sprite->pixelsPerUnit, 1e-3f);
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, sprite->size().x * unit);
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, sprite->size().y * unit);
}

void Image::PopulateQuads(std::vector<UIQuad>& out) const
{
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    Rect uv = sprite ? sprite->uvRect() : Rect(0, 0, 1, 1);
    switch (type) {
    case Type::Sliced:
        // A missing sprite or one without borders falls through to the single quad below, where
        // preserveAspect also applies.
        if (sprite &&
            (sprite->border.x > 0 || sprite->border.y > 0 || sprite->border.z > 0 || sprite->border.w > 0)) {
            Sliced(r, *sprite, color, fillCenter, out);
            return;
        }
        break;
    case Type::Filled: {
        float amount = Mathf::Clamp01(fillAmount);
        if (amount <= 0) return;
        if (fillMethod == FillMethod::Radial360) {
            Radial(r, uv, color, amount, fillOrigin, fillClockwise, out);
            return;
        }
        int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        bool fromEnd = fillOrigin == 1;
        // Position and uv are cut by the same share, so the picture is uncovered, not squeezed. At
        // 0.25 of a 200 wide rectangle filled from the right, part is 50 wide and starts 150 in.
        Rect part = r, partUv = uv;
        if (axis == 0) {
            part.width = r.width * amount;
            partUv.width = uv.width * amount;
            if (fromEnd) {
                part.x = r.xMax() - part.width;
                partUv.x = uv.xMax() - partUv.width;
            }
        } else {
            part.height = r.height * amount;
            partUv.height = uv.height * amount;
            if (fromEnd) {
                part.y = r.yMax() - part.height;
                partUv.y = uv.yMax() - partUv.height;
            }
        }
        out.push_back(UIQuad::Make(part, partUv, color));
        return;
    }
    case Type::Simple:
        break;
    }
    if (preserveAspect && sprite && sprite->size().y > 0 && r.height > 0) {
        float aspect = sprite->size().x / sprite->size().y;
        // A square sprite in a 200 by 100 rectangle gets w = 100, with 50 left free on each side.
        // The other branch shrinks the height likewise.
        if (r.width / r.height > aspect) {
            float w = r.height * aspect;
            r = Rect(r.x + (r.width - w) * 0.5f, r.y, w, r.height);
        } else {
            float h = r.width / aspect;
            r = Rect(r.x, r.y + (r.height - h) * 0.5f, r.width, h);
        }
    }
    out.push_back(UIQuad::Make(r, uv, color));
}

void Image::Fields(FieldVisitor& v)
{
    Graphic::Fields(v);
    v("sprite", sprite);
    v("imageType", type); // "type" names the component in content
    v("preserveAspect", preserveAspect);
    v("fillCenter", fillCenter);
    v("fillMethod", fillMethod);
    v("fillOrigin", fillOrigin);
    v("fillAmount", fillAmount, FieldMeta::Range(0, 1));
    v("fillClockwise", fillClockwise);
}

void RawImage::PopulateQuads(std::vector<UIQuad>& out) const
{
    RectTransform* rt = rectTransform();
    if (!rt) return;
    out.push_back(UIQuad::Make(rt->rect(), uvRect, color));
}

void RawImage::Fields(FieldVisitor& v)
{
    Graphic::Fields(v);
    v("uvRect", uvRect);
}

} // namespace Engine
