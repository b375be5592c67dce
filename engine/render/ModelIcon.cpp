/*
 * Turns a prefab's JSON into a flat list of placed, tinted meshes, and paints such a list into a
 * square sprite with a small software rasteriser. PartsOfPrefab starts a walk in which
 * CollectParts and CollectInstance call each other, multiplying transforms on the way down and
 * stopping at the first error. Draw takes the finished list, turns it with Camera, fits it to the
 * picture, fills oversized depth and colour buffers, averages them down and lays an outline under
 * the result. The Part list is all that passes between the two halves, and Draw keeps nothing from
 * one call to the next.
 */
#include "engine/render/ModelIcon.h"

#include "engine/content/Assets.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/RenderAssets.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine::ModelIcon {
namespace {
using json = nlohmann::json;

// A missing key succeeds with the fallback, while a key of the wrong form fails. After a failure
// `out` may hold the fallback or unusable numbers, so callers must give up the node.
bool ReadVec3(const json& node, const char* key, Vector3 fallback, Vector3& out)
{
    out = fallback;
    if (!node.contains(key)) return true;
    const json& v = node[key];
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        return false;
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    // A number too large for a float, such as 1e39, becomes infinite and is refused here, before
    // it can spoil the transforms and the fit of the picture.
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

// Nested prefab instances deeper than this are taken for a prefab that holds itself.
constexpr int MAX_NESTING = 8;

// Declared ahead because CollectInstance and CollectParts call each other. The default for
// `nesting` stands here alone, as C++ allows it only once.
bool CollectParts(const json& node, const Matrix4x4& parent, const std::string& path, std::vector<Part>& out,
                  std::string& error, int nesting = 0);

/// A child that is an instance of another prefab ({"prefab": name, ...}): that prefab's parts, with the
/// instance's own position, rotation, scale and activity in place of its root's.
bool CollectInstance(const json& node, const Matrix4x4& parent, const std::string& path, std::vector<Part>& out,
                     std::string& error, int nesting)
{
    if (!node["prefab"].is_string()) {
        error = path + ".prefab: expected the name of a prefab";
        return false;
    }
    const std::string name = node["prefab"].get<std::string>();
    // `nesting` counts steps from prefab to prefab, not depth in the child tree. The outermost
    // prefab runs at 0, the eighth nested one at 8, and an instance found inside that one fails,
    // which ends a cycle.
    if (nesting >= MAX_NESTING) {
        error = path + ": prefab '" + name + "' nests too deep (does it hold itself?)";
        return false;
    }
    auto nested = Assets::ReadJson(name + ".json");
    if (!nested || !nested.value().is_object()) {
        error = path + ".prefab: cannot read '" + name + "'";
        return false;
    }
    json root = nested.value();
    // Each of these keys replaces the root's value whole: an instance scale of 2 over a root scale
    // of 3 gives 2, not 6. Other keys on the instance node, such as children or components, are
    // not looked at.
    for (const char* key : {"position", "rotation", "scale", "active"})
        if (node.contains(key)) root[key] = node[key];
    // The unchanged parent matrix is passed on because the instance's placement now sits in
    // `root`, where CollectParts applies it once.
    return CollectParts(root, parent, path + "(" + name + ")", out, error, nesting + 1);
}

bool CollectParts(const json& node, const Matrix4x4& parent, const std::string& path, std::vector<Part>& out,
                  std::string& error, int nesting)
{
    if (!node.is_object()) {
        error = path + ": expected an object";
        return false;
    }
    // This comes before the activity test so that an instance's own "active" can first be merged
    // over its prefab's. An instance can thus switch on a prefab whose root is inactive, and one
    // that is switched off must still be readable.
    if (node.contains("prefab")) return CollectInstance(node, parent, path, out, error, nesting);
    // Leaving here skips the children too, so an inactive node hides its whole subtree. That is no
    // error, hence true.
    if (node.contains("active") && node["active"].is_boolean() && !node["active"].get<bool>()) return true;
    Vector3 position, rotation, scale;
    if (!ReadVec3(node, "position", Vector3::zero(), position) ||
        !ReadVec3(node, "rotation", Vector3::zero(), rotation) ||
        !ReadVec3(node, "scale", Vector3::one(), scale)) {
        error = path + ": position, rotation and scale must be [x, y, z]";
        return false;
    }
    // With the parent on the left, a point goes through this node's scale, rotation and position
    // first and then through those of its ancestors.
    const Matrix4x4 local = parent * Matrix4x4::TRS(position, Quaternion::Euler(rotation), scale);

    if (node.contains("components") && node["components"].is_array()) {
        for (const json& c : node["components"]) {
            // A type that is not text is the prefab's own error; here it is just no mesh.
            if (!c.is_object() || !c.contains("mesh")) continue;
            if (auto type = c.find("type"); type == c.end() || !type->is_string() || *type != "MeshRenderer") continue;
            if (c.contains("enabled") && c["enabled"].is_boolean() && !c["enabled"].get<bool>()) continue;
            std::shared_ptr<Mesh> mesh = RenderAssets::GetMesh(c["mesh"], error);
            if (!mesh) {
                error = path + ".mesh: " + error;
                return false;
            }
            Part part;
            part.mesh = *mesh;
            part.transform = local;
            // The first material tints the whole model: the game's generated models have one.
            if (c.contains("materials") && c["materials"].is_array() && !c["materials"].empty()) {
                const json& m = c["materials"][0];
                std::shared_ptr<Material> material;
                if (m.is_string())
                    material = RenderAssets::GetMaterial(m.get<std::string>(), error);
                else if (m.is_object())
                    material = Material::FromDescription(m, RenderAssets::contentRoot(), error);
                // A null entry is allowed and leaves the part white; any other entry that gives no
                // material ends the walk.
                if (!material && !m.is_null()) {
                    error = path + ".materials[0]: " + error;
                    return false;
                }
                if (material) part.tint = material->color;
            }
            out.push_back(std::move(part));
        }
    }
    // Children build on this node's matrix but keep its nesting count, since they belong to the
    // same prefab.
    if (node.contains("children") && node["children"].is_array()) {
        for (size_t i = 0; i < node["children"].size(); ++i)
            if (!CollectParts(node["children"][i], local, path + ".children[" + std::to_string(i) + "]", out,
                              error, nesting))
                return false;
    }
    return true;
}

/// Model space to the picture's space: x right (the model's +Z), y up, z towards the viewer.
struct Camera
{
    float cy, sy, cp, sp;
    explicit Camera(const View& v)
        : cy(std::cos(v.yaw * Mathf::Deg2Rad)), sy(std::sin(v.yaw * Mathf::Deg2Rad)),
          cp(std::cos(v.pitch * Mathf::Deg2Rad)), sp(std::sin(v.pitch * Mathf::Deg2Rad))
    {
    }
    // Orthographic and without any shift, so the same call serves positions and normals. With yaw
    // and pitch 0, (1, 2, 3) becomes (3, 2, 1); at pitch 90 the depth is the model's height, a
    // view straight down.
    Vector3 operator()(Vector3 p) const
    {
        // Seen from the model's +X side, then turned so the front and the top show a little.
        float u = p.z, v = p.y, d = p.x;
        float u1 = u * cy - d * sy, d1 = d * cy + u * sy;
        return {u1, v * cp - d1 * sp, d1 * cp + v * sp};
    }
};

// Twice the signed area of a, b, p: positive when p lies left of a to b with y up. For a (0, 0), b
// (4, 0) and p (1, 2) it is 8, and for p (1, -2) it is -8.
float Edge(Vector2 a, Vector2 b, Vector2 p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}
} // namespace

std::vector<Part> PartsOfPrefab(const json& prefab, std::string& error)
{
    error.clear();
    std::vector<Part> parts;
    // Parts gathered before a failure are dropped, so a caller never gets half a model.
    if (!CollectParts(prefab, Matrix4x4::identity(), "prefab", parts, error)) return {};
    if (parts.empty()) error = "the prefab has no mesh renderer to draw";
    return parts;
}

SpriteImage Draw(const std::vector<Part>& parts, int size, const View& view)
{
    const Camera camera(view);
    struct Vertex
    {
        Vector3 p;
        Vector3 n;
        Color c;
    };
    std::vector<Vertex> vertices;
    std::vector<uint32_t> triangles;
    for (const Part& part : parts) {
        // Each part's indices count from 0, so they are shifted by the vertices already gathered:
        // after a part of 24 vertices, the next part's index 0 becomes 24.
        const uint32_t base = static_cast<uint32_t>(vertices.size());
        for (size_t i = 0; i < part.mesh.vertices.size(); ++i) {
            Vector3 n = i < part.mesh.normals.size() ? part.mesh.normals[i] : Vector3::zero();
            Color c = (i < part.mesh.colors.size() ? part.mesh.colors[i] : Color::white()) * part.tint;
            vertices.push_back({camera(part.transform.MultiplyPoint3x4(part.mesh.vertices[i])),
                                camera(part.transform.MultiplyVector(n)).normalized(), c});
        }
        for (uint32_t index : part.mesh.indices) triangles.push_back(base + index);
    }
    // Must come before the buffers are sized, as a negative size would wrap to a huge one.
    if (triangles.size() < 3 || size <= 0) return {};

    // Fit the shape into the picture, keeping its proportions.
    float minX = std::numeric_limits<float>::max(), minY = minX, maxX = -minX, maxY = -minX;
    // Measured through the indices, so a vertex that no triangle uses cannot shrink the picture.
    for (uint32_t i : triangles) {
        minX = std::min(minX, vertices[i].p.x);
        maxX = std::max(maxX, vertices[i].p.x);
        minY = std::min(minY, vertices[i].p.y);
        maxY = std::max(maxY, vertices[i].p.y);
    }
    constexpr int SAMPLES = 3; // per pixel and axis, for smooth edges
    const int big = size * SAMPLES;
    // Margin and outline are set aside on both sides, leaving room for the pen later. With the
    // defaults and size 128, big is 384 and usable is 384 x 0.864, about 332 samples.
    const float usable = big * (1.0f - 2.0f * (view.margin + view.outline));
    // The longer side sets one scale for both axes; the tiny floor avoids dividing by zero when
    // the shape has no extent.
    const float scale = usable / std::max({maxX - minX, maxY - minY, 1e-6f});
    const Vector2 offset(big * 0.5f - (minX + maxX) * 0.5f * scale, big * 0.5f - (minY + maxY) * 0.5f * scale);

    // The light is fixed in the picture's space, so turning the model does not move it.
    const Vector3 light = Vector3(-0.35f, 0.75f, 0.55f).normalized();
    const Vector3 halfway = (light + Vector3(0, 0, 1)).normalized();
    std::vector<float> depth(static_cast<size_t>(big) * big, -std::numeric_limits<float>::max());
    std::vector<Color> colour(static_cast<size_t>(big) * big, Color::clear());
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const Vertex* v[3] = {&vertices[triangles[t]], &vertices[triangles[t + 1]], &vertices[triangles[t + 2]]};
        Vector2 s[3];
        for (int k = 0; k < 3; ++k) s[k] = Vector2(v[k]->p.x * scale + offset.x, v[k]->p.y * scale + offset.y);
        const float area = Edge(s[0], s[1], s[2]);
        if (std::fabs(area) < 1e-8f) continue;
        // Keeping the sign of the area makes the weights positive inside for either winding, so
        // triangles are drawn from both sides.
        const float inverseArea = 1.0f / area;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
        const int x1 = std::min(big - 1, static_cast<int>(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
        const int y1 = std::min(big - 1, static_cast<int>(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const Vector2 p(x + 0.5f, y + 0.5f);
                // Each weight is 1 at its own corner and 0 on the opposite edge; the third is the
                // remainder, so they add up to 1.
                const float w0 = Edge(s[1], s[2], p) * inverseArea, w1 = Edge(s[2], s[0], p) * inverseArea;
                const float w2 = 1.0f - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                const float z = w0 * v[0]->p.z + w1 * v[1]->p.z + w2 * v[2]->p.z;
                const size_t at = static_cast<size_t>(y) * big + x;
                // A greater z is nearer, and at equal depth the triangle drawn first stays.
                if (z <= depth[at]) continue;
                depth[at] = z;
                Vector3 n = (v[0]->n * w0 + v[1]->n * w1 + v[2]->n * w2).normalized();
                if (n.z < 0) n = n * -1.0f; // a face seen from behind: light its visible side
                const Color base = v[0]->c * w0 + v[1]->c * w1 + v[2]->c * w2;
                const float diffuse = 0.55f + 0.5f * std::max(0.0f, Vector3::Dot(n, light));
                float h = std::max(0.0f, Vector3::Dot(n, halfway));
                h *= h, h *= h, h *= h; // ^8
                const float shine = 0.25f * h * h * h; // ^24
                // Diffuse reaches 1.05 and shine 0.25, so bright spots need the clamp. A covered
                // sample is written opaque whatever the vertex alpha.
                colour[at] = Color(Mathf::Clamp01(base.r * diffuse + shine), Mathf::Clamp01(base.g * diffuse + shine),
                                   Mathf::Clamp01(base.b * diffuse + shine), 1);
            }
        }
    }

    // Average the samples of each pixel.
    SpriteImage shape(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Color sum = Color::clear();
            for (int sy = 0; sy < SAMPLES; ++sy)
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    Color c = colour[static_cast<size_t>(y * SAMPLES + sy) * big + (x * SAMPLES + sx)];
                    // Weighting by alpha keeps empty samples from darkening the rim: 3 red samples
                    // of 9 give pure red with alpha 1/3.
                    sum = sum + Color(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
                }
            const float a = sum.a / (SAMPLES * SAMPLES);
            shape.Set(x, y, a > 0 ? Color(sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, a) : Color::clear());
        }
    }

    // A dark edge round the shape keeps it readable on any cell colour.
    const float radius = view.outline * size;
    const int reach = static_cast<int>(std::ceil(radius + 0.5f));
    // The pen's footprint once, not per pixel: most of the picture is empty round the shape.
    struct Tap
    {
        int dx, dy;
        float weight;
    };
    std::vector<Tap> pen;
    for (int dy = -reach; dy <= reach && radius > 0; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            // The weight fades over one pixel at the pen's rim. With size 128 and outline 0.018
            // the radius is 2.304: a tap at distance 2 weighs 0.804 and one at 3 drops out.
            const float weight = Mathf::Clamp01(radius + 0.5f - std::sqrt(float(dx * dx + dy * dy)));
            if (weight > 0) pen.push_back({dx, dy, weight});
        }
    std::vector<float> alpha(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            alpha[static_cast<size_t>(y) * size + x] = shape.Get(x, y).a;
    SpriteImage out(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Color top = shape.Get(x, y);
            if (top.a >= 1.0f) {
                out.Set(x, y, top);
                continue;
            }
            float edge = 0;
            for (const Tap& tap : pen) {
                const int sx = x + tap.dx, sy = y + tap.dy;
                if (sx < 0 || sy < 0 || sx >= size || sy >= size) continue;
                // The strongest tap wins instead of a sum, so overlapping taps cannot push the
                // edge above full cover.
                edge = std::max(edge, alpha[static_cast<size_t>(sy) * size + sx] * tap.weight);
            }
            // The shape lies over the outline: with top.a 0.5 and edge 1 the pixel is opaque and
            // takes half its colour from each. Dividing by `a` below undoes the alpha weighting,
            // so a pixel with no cover is skipped first.
            const float a = top.a + edge * (1 - top.a);
            if (a <= 0) continue;
            const Color& o = view.outlineColor;
            out.Set(x, y,
                    Color((top.r * top.a + o.r * edge * (1 - top.a)) / a, (top.g * top.a + o.g * edge * (1 - top.a)) / a,
                          (top.b * top.a + o.b * edge * (1 - top.a)) / a, a));
        }
    }
    return out;
}

} // namespace Engine::ModelIcon
