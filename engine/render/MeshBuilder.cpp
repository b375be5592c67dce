/*
 * Generates triangle meshes, either from direct calls such as Box and Sphere or from a JSON
 * description. Generators add vertices first and then triangles by index; AddTriangle uses the
 * vertex normals to settle the winding, and Build finishes the mesh and resets the builder. For
 * JSON, FromDescription calls BuildInto, which lets BuildShape pick a generator and then rejects
 * unknown keys. A merge goes back through BuildInto for each part and joins the results with
 * AddMesh. The first error text stops further reading and travels up through the shared error
 * string.
 */
#include "engine/render/MeshBuilder.h"
#include "engine/content/FieldVisitor.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
// Used twice: the JSON reader reports a larger count as an error, and the generators clamp to it.
// A sphere at the limit has 257 * 257 = 66049 vertices.
constexpr int MAX_SEGMENTS = 256;

// One ring of a revolved shape. The normal is given in the plane of the profile and need not have
// unit length, as Lathe normalizes it after turning it.
struct ProfilePoint
{
    float radius; // distance from the Y axis
    float y;
    float normalRadial;
    float normalY;
};

// Revolves a profile (top to bottom) about the Y axis.
void Lathe(MeshBuilder& b, const std::vector<ProfilePoint>& profile, int segments)
{
    int first = b.vertexCount();
    // The first and last columns share positions but have u = 0 and u = 1. Without the extra
    // column the last segment would run the texture backwards to 0. 24 segments make 25 vertices
    // per ring.
    int columns = segments + 1;
    for (size_t i = 0; i < profile.size(); ++i) {
        const ProfilePoint& p = profile[i];
        // v runs from 1 at the top to 0 at the bottom; a single-point profile would divide by
        // zero.
        float v = profile.size() > 1 ? 1.0f - static_cast<float>(i) / (profile.size() - 1) : 0.0f;
        for (int s = 0; s <= segments; ++s) {
            float phi = 2.0f * Mathf::PI * s / segments;
            float c = std::cos(phi), sn = std::sin(phi);
            Vector3 n = Vector3(p.normalRadial * c, p.normalY, p.normalRadial * sn).normalized();
            b.AddVertex({p.radius * c, p.y, p.radius * sn}, n, {static_cast<float>(s) / segments, v});
        }
    }
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        for (int s = 0; s < segments; ++s) {
            // With 24 segments, i = 1 and s = 2 give a = first + 27 and, one ring further down, c
            // = first + 52. The quad is then 27, 28, 53, 52 from first.
            int a = first + static_cast<int>(i) * columns + s;
            int c = a + columns;
            b.AddQuad(a, a + 1, c + 1, c);
        }
    }
}

// A flat cap as a fan around a centre vertex. It has its own rim vertices because the side wall's
// normals point elsewhere, and sharing them would round off the edge. The texture is a circle
// inside the unit square.
void Disc(MeshBuilder& b, float radius, float y, bool up, int segments)
{
    Vector3 n = up ? Vector3::up() : Vector3::down();
    int centre = b.AddVertex({0, y, 0}, n, {0.5f, 0.5f});
    int first = b.vertexCount();
    for (int s = 0; s <= segments; ++s) {
        float phi = 2.0f * Mathf::PI * s / segments;
        float c = std::cos(phi), sn = std::sin(phi);
        b.AddVertex({radius * c, y, radius * sn}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * sn});
    }
    // The same order serves both directions: it faces down as written, and AddTriangle swaps it
    // for a cap whose normal points up.
    for (int s = 0; s < segments; ++s)
        b.AddTriangle(centre, first + s, first + s + 1);
}

int ClampSegments(int s, int minimum)
{
    return std::clamp(s, minimum, MAX_SEGMENTS);
}
} // namespace

// Pushes to four arrays at once so that they stay equally long. Bone weights are left out; AddMesh
// and Build bring those up to length.
int MeshBuilder::AddVertex(Vector3 position, Vector3 normal, Vector2 uv, Color color)
{
    mesh_.vertices.push_back(position);
    mesh_.normals.push_back(normal);
    mesh_.uv.push_back(uv);
    mesh_.colors.push_back(color);
    return static_cast<int>(mesh_.vertices.size()) - 1;
}

// The three vertices must already be added with their final normals, since the normals decide
// which side is the front. Callers may therefore pass the corners in either direction.
void MeshBuilder::AddTriangle(int a, int b, int c)
{
    const auto& v = mesh_.vertices;
    const auto& n = mesh_.normals;
    // Its squared length is compared below, so 1e-24 stands for a cross product of length 1e-12.
    Vector3 face = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
    // Collapsed triangles (poles, cone tips) draw nothing.
    if (face.sqrMagnitude() < 1e-24f) return;
    Vector3 wanted = n[a] + n[b] + n[c];
    // A negative dot product means the face looks away from its vertex normals; swapping two
    // corners turns it round.
    if (Vector3::Dot(face, wanted) < 0) std::swap(b, c);
    mesh_.indices.push_back(static_cast<uint32_t>(a));
    mesh_.indices.push_back(static_cast<uint32_t>(b));
    mesh_.indices.push_back(static_cast<uint32_t>(c));
}

// Corners go around the outline, and the split runs from a to c. Each half is tested by itself: at
// a cone's tip a and b coincide, so the first triangle is dropped and the second still closes the
// side.
void MeshBuilder::AddQuad(int a, int b, int c, int d)
{
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

// Closes the range collected so far and starts the next one, so the first call records sub-mesh 0.
// After 36 indices it stores {0, 36}; 6 more and a Build store {36, 6}. With no new indices it
// stores an empty range, which keeps the later numbers in place.
void MeshBuilder::BeginSubMesh()
{
    uint32_t end = static_cast<uint32_t>(mesh_.indices.size());
    mesh_.subMeshes.push_back({subMeshStart_, end - subMeshStart_});
    subMeshStart_ = end;
}

// Appends a transformed copy of a part to the current sub-mesh; the part's own sub-mesh table and
// bind poses are not taken over. Missing normals, UVs and colors get defaults so that the arrays
// stay equally long.
void MeshBuilder::AddMesh(const Mesh& part, const Matrix4x4& transform, Color tint, int boneIndex)
{
    uint32_t base = static_cast<uint32_t>(mesh_.vertices.size());
    // Normals need the inverse transpose to stay perpendicular under uneven scale. A scale of (2,
    // 1, 1) turns the direction (1, 1, 0) into (0.5, 1, 0) before normalizing.
    Matrix4x4 normalMatrix = transform.inverse().transpose();
    bool skinned = boneIndex >= 0 || !part.boneWeights.empty();
    // Vertices added earlier without weights get the default, bone 0 at full weight. Without this
    // the new weights would land on the wrong vertices.
    if (skinned && mesh_.boneWeights.size() < base) mesh_.boneWeights.resize(base);
    for (int i = 0; i < part.vertexCount(); ++i) {
        mesh_.vertices.push_back(transform.MultiplyPoint3x4(part.vertices[i]));
        Vector3 n = i < static_cast<int>(part.normals.size()) ? part.normals[i] : Vector3::up();
        mesh_.normals.push_back(normalMatrix.MultiplyVector(n).normalized());
        mesh_.uv.push_back(i < static_cast<int>(part.uv.size()) ? part.uv[i] : Vector2());
        Color c = i < static_cast<int>(part.colors.size()) ? part.colors[i] : Color::white();
        mesh_.colors.push_back(c * tint);
        // A given bone replaces any weights the part has; the whole part then follows that one
        // bone.
        if (boneIndex >= 0) {
            BoneWeight w;
            w.boneIndex[0] = static_cast<uint8_t>(std::clamp(boneIndex, 0, Mesh::MAX_BONES - 1));
            mesh_.boneWeights.push_back(w);
        } else if (!part.boneWeights.empty()) {
            // Relies on the part having one weight entry per vertex.
            mesh_.boneWeights.push_back(part.boneWeights[i]);
        }
    }
    // A part counts its vertices from 0: with 24 vertices already present, its index 2 becomes 26.
    for (uint32_t index : part.indices)
        mesh_.indices.push_back(base + index);
}

Mesh MeshBuilder::Build(std::string name)
{
    // Closes the last open range. Without any earlier BeginSubMesh the table stays empty, which
    // means one sub-mesh over all indices.
    if (!mesh_.subMeshes.empty()) BeginSubMesh();
    // Unweighted parts added after the last weighted one still lack entries; they get bone 0 as
    // well.
    if (!mesh_.boneWeights.empty()) mesh_.boneWeights.resize(mesh_.vertices.size());
    mesh_.bindposes = std::move(bindposes_);
    mesh_.name = std::move(name);
    mesh_.RecalculateBounds();
    Mesh result = std::move(mesh_);
    result.MarkModified();
    // A moved-from mesh has no promised content, so it is replaced, and the start offset returns
    // to 0, before the builder is used again.
    mesh_ = Mesh();
    bindposes_.clear();
    subMeshStart_ = 0;
    return result;
}

// Each face has four vertices of its own, 24 in all, because a corner shared by three faces could
// not hold three flat normals.
Mesh MeshBuilder::Box(Vector3 size)
{
    MeshBuilder b;
    Vector3 h = size * 0.5f;
    const Vector3 normals[6] = {Vector3::right(), Vector3::left(),    Vector3::up(),
                                Vector3::down(),  Vector3::forward(), Vector3::back()};
    for (const Vector3& n : normals) {
        // Two axes across the face.
        Vector3 u = std::fabs(n.y) > 0.5f ? Vector3::right() : Vector3::up();
        // u must not be parallel to n, or this cross product would be zero; hence the other choice
        // of u for the top and bottom. For size (2, 4, 6) and the right face, u is Y and v is Z,
        // and the first corner is (1, -2, -3).
        Vector3 v = Vector3::Cross(n, u);
        Vector3 centre = Vector3::Scale(n, h);
        Vector3 du = Vector3::Scale(u, h), dv = Vector3::Scale(v, h);
        int a = b.AddVertex(centre - du - dv, n, {0, 0});
        int c = b.AddVertex(centre + du - dv, n, {1, 0});
        int d = b.AddVertex(centre + du + dv, n, {1, 1});
        int e = b.AddVertex(centre - du + dv, n, {0, 1});
        b.AddQuad(a, c, d, e);
    }
    return b.Build("Box");
}

Mesh MeshBuilder::RoundedBox(Vector3 size, float radius, int segments)
{
    Vector3 h = size * 0.5f;
    // The rounding cannot exceed half the shortest side: size (2, 1, 1) with radius 0.8 gets 0.5.
    // Practically no radius means a plain box.
    float r = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
    if (r <= 1e-6f) return Box(size);
    segments = ClampSegments(segments, 1);
    Vector3 inner = h - Vector3(r, r, r);

    // Grid lines across one axis: dense near the rounded edges, one flat span in the middle.
    auto coords = [&](float half, float in) {
        // Yields 2 * (segments + 1) values from -half to half. With half = 1, in = 0.75 and one
        // segment they are -1, -0.75, 0.75 and 1.
        std::vector<float> c;
        for (int i = 0; i <= segments; ++i)
            c.push_back(-in - (half - in) * std::cos(i * 0.5f * Mathf::PI / segments));
        for (int i = 0; i <= segments; ++i)
            c.push_back(in + (half - in) * std::sin(i * 0.5f * Mathf::PI / segments));
        return c;
    };

    MeshBuilder b;
    const Vector3 normals[6] = {Vector3::right(), Vector3::left(),    Vector3::up(),
                                Vector3::down(),  Vector3::forward(), Vector3::back()};
    for (const Vector3& n : normals) {
        Vector3 u = std::fabs(n.y) > 0.5f ? Vector3::right() : Vector3::up();
        Vector3 v = Vector3::Cross(n, u);
        // Turns a unit axis into its component number, so the grid code below can serve all six
        // faces.
        auto axisOf = [](Vector3 a) { return std::fabs(a.x) > 0.5f ? 0 : (std::fabs(a.y) > 0.5f ? 1 : 2); };
        int ua = axisOf(u), va = axisOf(v);
        std::vector<float> cu = coords(h[ua], inner[ua]);
        std::vector<float> cv = coords(h[va], inner[va]);
        int first = b.vertexCount();
        int columns = static_cast<int>(cu.size());
        for (size_t j = 0; j < cv.size(); ++j) {
            for (size_t i = 0; i < cu.size(); ++i) {
                Vector3 p = Vector3::Scale(n, h);
                p[ua] = cu[i];
                p[va] = cv[j];
                // q is the nearest point of the inner box, and the surface lies r away from it.
                // With half sides 1 and r = 0.25, the edge point (1, 1, 0) has q = (0.75, 0.75, 0)
                // and ends up near (0.927, 0.927, 0).
                Vector3 q(std::clamp(p.x, -inner.x, inner.x), std::clamp(p.y, -inner.y, inner.y),
                          std::clamp(p.z, -inner.z, inner.z));
                Vector3 normal = (p - q).normalized();
                // Falls back to the flat face normal if the difference gave no usable direction.
                if (normal.sqrMagnitude() < 0.5f) normal = n;
                // Taken from the flat grid before rounding, so each face covers the full 0 to 1
                // range. The half sides are not zero here, as r is above 1e-6 and no larger than
                // any of them.
                Vector2 uv((cu[i] / h[ua]) * 0.5f + 0.5f, (cv[j] / h[va]) * 0.5f + 0.5f);
                b.AddVertex(q + normal * r, normal, uv);
            }
        }
        for (size_t j = 0; j + 1 < cv.size(); ++j) {
            for (int i = 0; i + 1 < columns; ++i) {
                int a = first + static_cast<int>(j) * columns + i;
                b.AddQuad(a, a + 1, a + 1 + columns, a + columns);
            }
        }
    }
    return b.Build("RoundedBox");
}

Mesh MeshBuilder::Sphere(float radius, int segments, int rings)
{
    segments = ClampSegments(segments, 3);
    rings = ClampSegments(rings, 2);
    std::vector<ProfilePoint> profile;
    // Goes from the top pole to the bottom one. On a sphere around the origin the normal is the
    // position divided by the radius, so sine and cosine serve both.
    for (int i = 0; i <= rings; ++i) {
        float theta = Mathf::PI * i / rings;
        float s = std::sin(theta), c = std::cos(theta);
        profile.push_back({radius * s, radius * c, s, c});
    }
    MeshBuilder b;
    Lathe(b, profile, segments);
    return b.Build("Sphere");
}

Mesh MeshBuilder::Capsule(float radius, float height, int segments, int rings)
{
    segments = ClampSegments(segments, 3);
    rings = ClampSegments(rings, 1);
    // The height includes both caps: height 2 and radius 0.5 leave a straight part from -0.5 to
    // 0.5. A height below twice the radius gives a sphere of that radius.
    float half = std::max(height * 0.5f - radius, 0.0f);
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i) {
        float a = 0.5f * Mathf::PI * i / rings;
        profile.push_back({radius * std::sin(a), half + radius * std::cos(a), std::sin(a), std::cos(a)});
    }
    // Starts at the same angle where the upper cap ended, but lower by the straight part. The
    // quads between these two rings are the side wall.
    for (int i = 0; i <= rings; ++i) {
        float a = 0.5f * Mathf::PI + 0.5f * Mathf::PI * i / rings;
        profile.push_back({radius * std::sin(a), -half + radius * std::cos(a), std::sin(a), std::cos(a)});
    }
    MeshBuilder b;
    Lathe(b, profile, segments);
    return b.Build("Capsule");
}

// The wall and the two caps have separate rim vertices, which keeps the edges sharp. 24 segments
// give 48 wall triangles and 24 for each cap, 96 together.
Mesh MeshBuilder::Cylinder(float radius, float height, int segments)
{
    segments = ClampSegments(segments, 3);
    float h = height * 0.5f;
    MeshBuilder b;
    Lathe(b, {{radius, h, 1, 0}, {radius, -h, 1, 0}}, segments);
    Disc(b, radius, h, true, segments);
    Disc(b, radius, -h, false, segments);
    return b.Build("Cylinder");
}

Mesh MeshBuilder::Cone(float radius, float height, int segments)
{
    segments = ClampSegments(segments, 3);
    float h = height * 0.5f;
    float len = std::sqrt(height * height + radius * radius);
    // The normal is perpendicular to the slope: radius 3 and height 4 have a slope of length 5 and
    // the normal (0.8, 0.6). A cone without any size would divide by zero, so it gets a horizontal
    // one.
    float nr = len > 0 ? height / len : 1.0f, ny = len > 0 ? radius / len : 0.0f;
    MeshBuilder b;
    // The tip is a ring of radius 0, so each column keeps its own normal there.
    Lathe(b, {{0, h, nr, ny}, {radius, -h, nr, ny}}, segments);
    Disc(b, radius, -h, false, segments);
    return b.Build("Cone");
}

// A grid centred on the origin at y = 0, visible from above. One subdivision gives 4 vertices and
// 2 triangles.
Mesh MeshBuilder::Plane(float width, float depth, int subdivisions)
{
    subdivisions = ClampSegments(subdivisions, 1);
    MeshBuilder b;
    int columns = subdivisions + 1;
    for (int j = 0; j <= subdivisions; ++j) {
        for (int i = 0; i <= subdivisions; ++i) {
            float u = static_cast<float>(i) / subdivisions, v = static_cast<float>(j) / subdivisions;
            b.AddVertex({(u - 0.5f) * width, 0, (v - 0.5f) * depth}, Vector3::up(), {u, v});
        }
    }
    for (int j = 0; j < subdivisions; ++j) {
        for (int i = 0; i < subdivisions; ++i) {
            int a = j * columns + i;
            b.AddQuad(a, a + 1, a + 1 + columns, a + columns);
        }
    }
    return b.Build("Plane");
}

// Stands upright in the XY plane and faces Vector3::back(), unlike Plane, which lies flat.
Mesh MeshBuilder::Quad(float width, float height)
{
    MeshBuilder b;
    float w = width * 0.5f, h = height * 0.5f;
    Vector3 n = Vector3::back();
    int a = b.AddVertex({-w, -h, 0}, n, {0, 0});
    int c = b.AddVertex({w, -h, 0}, n, {1, 0});
    int d = b.AddVertex({w, h, 0}, n, {1, 1});
    int e = b.AddVertex({-w, h, 0}, n, {0, 1});
    b.AddQuad(a, c, d, e);
    return b.Build("Quad");
}

namespace {
using nlohmann::json;

// Reads typed fields from one JSON object. After the first error the getters return their
// fallbacks, so a caller can read several fields and test the error once. It keeps references, so
// the node and the error string must outlive it.
struct DescriptionReader
{
    const json& node;
    std::string path;
    std::string& error;
    std::vector<std::string>* asked = nullptr; // the keys looked at, for the unknown-key check

    bool Has(const char* key) const { return node.contains(key); }
    void Note(const char* key)
    {
        // Recorded before the getters look for the key, so optional keys that are absent count as
        // known too.
        if (asked) asked->emplace_back(key);
    }

    float Float(const char* key, float fallback, float minimum = -1e9f)
    {
        Note(key);
        if (!error.empty() || !node.contains(key)) return fallback;
        const json& v = node[key];
        if (!v.is_number()) {
            error = path + "." + key + ": expected a number";
            return fallback;
        }
        float f = v.get<float>();
        // A JSON number such as 1e39 does not fit a float and would otherwise put infinity into
        // the vertices.
        if (!std::isfinite(f)) {
            error = path + "." + key + ": " + v.dump() + " is too large for a float";
            return fallback;
        }
        // The value is returned even when it is too small; only the error text tells the caller to
        // discard it.
        if (!(f >= minimum)) error = path + "." + key + ": must be at least " + std::to_string(minimum);
        return f;
    }

    int Int(const char* key, int fallback, int minimum, int maximum)
    {
        Note(key);
        if (!error.empty() || !node.contains(key)) return fallback;
        const json& v = node[key];
        // 2.0 is refused too, because the parser stores a number with a fraction part as floating
        // point.
        if (!v.is_number_integer()) {
            error = path + "." + key + ": expected a whole number";
            return fallback;
        }
        int i = v.get<int>();
        if (i < minimum || i > maximum) {
            error = path + "." + key + ": must be between " + std::to_string(minimum) + " and " +
                    std::to_string(maximum);
        }
        return i;
    }

    Vector3 Vec3(const char* key, Vector3 fallback)
    {
        Note(key);
        if (!error.empty() || !node.contains(key)) return fallback;
        const json& v = node[key];
        // One number stands for all three axes: a scale of 2 means (2, 2, 2).
        if (v.is_number()) {
            float f = v.get<float>();
            return {f, f, f};
        }
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
            error = path + "." + key + ": expected [x, y, z]";
            return fallback;
        }
        return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    }

    Color Col(const char* key, Color fallback)
    {
        Note(key);
        if (!error.empty() || !node.contains(key)) return fallback;
        const json& v = node[key];
        if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
            bool numbers = std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number(); });
            if (numbers) {
                // Three numbers leave the color opaque.
                return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
                        v.size() == 4 ? v[3].get<float>() : 1};
            }
        }
        if (v.is_string()) {
            std::string s = v.get<std::string>();
            if (s.size() == 7 && s[0] == '#') {
                unsigned rgb = 0;
                if (std::sscanf(s.c_str() + 1, "%6x", &rgb) == 1) {
                    // "#ff8000" reads as 0xff8000, which splits into the bytes 255, 128 and 0.
                    return Color::FromBytes((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
                }
            }
        }
        error = path + "." + key + ": expected [r, g, b], [r, g, b, a] or \"#rrggbb\"";
        return fallback;
    }
};

bool BuildInto(const json& d, const std::string& path, std::string& error, Mesh& out, int lod,
               const std::vector<std::string>& alsoKnown = {});
// Keys that BuildMerge reads from a part itself. The generator inside the part does not ask for
// them, so without this list they would be reported as unknown; a new part key has to be added
// here as well.
const std::vector<std::string> PART_KEYS = {"subMesh", "position", "rotation", "scale", "color", "bone"};

bool BuildMerge(const json& d, const std::string& path, std::string& error, Mesh& out, int lod)
{
    if (!d.contains("parts") || !d["parts"].is_array()) {
        error = path + ".parts: expected a list of parts";
        return false;
    }
    MeshBuilder builder;
    int currentSubMesh = 0;
    // Parts are grouped by sub-mesh so that each sub-mesh is one contiguous index range.
    int maxSubMesh = 0;
    // Only finds the highest number. Entries of the wrong type are passed over here and reported
    // by the reader in the loop below.
    for (const json& part : d["parts"]) {
        if (part.is_object() && part.contains("subMesh") && part["subMesh"].is_number_integer()) {
            maxSubMesh = std::max(maxSubMesh, part["subMesh"].get<int>());
        }
    }
    if (maxSubMesh > 15) {
        error = path + ": at most 16 sub-meshes";
        return false;
    }
    for (int sub = 0; sub <= maxSubMesh; ++sub) {
        // Called between groups only, since Build closes the last one. For parts in sub-meshes 0,
        // 1, 0 the first and third are added, then the range is closed, then the second follows. A
        // number without parts gets an empty range.
        if (sub > 0) builder.BeginSubMesh();
        for (size_t i = 0; i < d["parts"].size(); ++i) {
            const json& part = d["parts"][i];
            std::string partPath = path + ".parts[" + std::to_string(i) + "]";
            if (!part.is_object()) {
                error = partPath + ": expected an object";
                return false;
            }
            DescriptionReader r{part, partPath, error};
            int partSub = r.Int("subMesh", 0, 0, 15);
            if (!error.empty()) return false;
            if (partSub != sub) continue;
            Mesh shape;
            // A part may itself be a merge. The level of detail is passed down so that all parts
            // get coarser together.
            if (!BuildInto(part, partPath, error, shape, lod, PART_KEYS)) return false;
            Vector3 position = r.Vec3("position", Vector3::zero());
            Vector3 rotation = r.Vec3("rotation", Vector3::zero());
            Vector3 scale = r.Vec3("scale", Vector3::one());
            Color color = r.Col("color", Color::white());
            // -1 means no bone of its own; the part then keeps whatever weights a nested merge
            // gave it.
            int bone = r.Int("bone", -1, -1, Mesh::MAX_BONES - 1);
            if (!error.empty()) return false;
            builder.AddMesh(shape, Matrix4x4::TRS(position, Quaternion::Euler(rotation), scale), color, bone);
        }
        currentSubMesh = sub;
    }
    (void)currentSubMesh;
    out = builder.Build("Merged");
    return true;
}

bool BuildShape(const json& d, const std::string& path, std::string& error, Mesh& out,
                std::vector<std::string>& asked, int lod);

bool BuildInto(const json& d, const std::string& path, std::string& error, Mesh& out, int lod,
               const std::vector<std::string>& alsoKnown)
{
    // BuildShape adds each key it asks for to this list, so the unknown-key check can run only
    // after it has returned true.
    std::vector<std::string> asked = alsoKnown;
    asked.insert(asked.end(), {"generator", "name"});
    if (!BuildShape(d, path, error, out, asked, lod)) return false;
    if (std::string unknown = Internal::UnknownKeyError(d, asked); !unknown.empty()) {
        error = path + ": " + unknown;
        return false;
    }
    return true;
}

// Fewer segments at a coarser level: half at level 1, a quarter at level 2, never below `floor` (round
// outlines keep ten sides, so a silhouette stays round) nor above what was authored.
int Coarser(int segments, int lod, int floor)
{
    if (lod <= 0) return segments;
    const int divisor = 1 << lod;
    // Rounds up. 24 segments become 12 at level 1; at level 2 the result is 6, which a floor of 10
    // raises to 10. With 8 authored segments the same floor gives 8, since the result never
    // exceeds the input.
    int divided = (segments + divisor - 1) / divisor;
    return std::min(segments, std::max(divided, floor));
}

constexpr int ROUND_FLOOR = 10;
constexpr int SPHERE_RING_FLOOR = 8;

// Picks the generator and reads its fields through the reader. After a reading error a shape may
// still be built from fallback or out-of-range values, so out counts only when the result is true.
bool BuildShape(const json& d, const std::string& path, std::string& error, Mesh& out,
                std::vector<std::string>& asked, int lod)
{
    if (!d.is_object() || !d.contains("generator") || !d["generator"].is_string()) {
        error = path + ".generator: expected the name of a mesh generator";
        return false;
    }
    std::string g = d["generator"].get<std::string>();
    DescriptionReader r{d, path, error, &asked};
    if (g == "box") {
        out = MeshBuilder::Box(r.Vec3("size", Vector3::one()));
    } else if (g == "roundedBox") {
        Vector3 size = r.Vec3("size", Vector3::one());
        float radius = r.Float("radius", 0.1f, 0.0f);
        int segments = Coarser(r.Int("segments", 4, 1, MAX_SEGMENTS), lod, 1);
        out = MeshBuilder::RoundedBox(size, radius, segments);
    } else if (g == "sphere") {
        float radius = r.Float("radius", 0.5f, 0.0f);
        int segments = Coarser(r.Int("segments", 24, 3, MAX_SEGMENTS), lod, ROUND_FLOOR);
        // An even count keeps a row of vertices on the equator, so the outline keeps its full width.
        int rings = Coarser(r.Int("rings", 16, 2, MAX_SEGMENTS), lod, SPHERE_RING_FLOOR);
        out = MeshBuilder::Sphere(radius, segments, rings);
    } else if (g == "capsule") {
        float radius = r.Float("radius", 0.5f, 0.0f);
        float height = r.Float("height", 2.0f, 0.0f);
        int segments = Coarser(r.Int("segments", 24, 3, MAX_SEGMENTS), lod, ROUND_FLOOR);
        // These rings belong to one cap, a quarter turn, so the floor is a quarter as well: 10 / 4
        // = 2. The default of 8 becomes 4 and then 2.
        int rings = Coarser(r.Int("rings", 8, 1, MAX_SEGMENTS), lod, ROUND_FLOOR / 4);
        out = MeshBuilder::Capsule(radius, height, segments, rings);
    } else if (g == "cylinder") {
        float radius = r.Float("radius", 0.5f, 0.0f);
        float height = r.Float("height", 2.0f, 0.0f);
        int segments = Coarser(r.Int("segments", 24, 3, MAX_SEGMENTS), lod, ROUND_FLOOR);
        out = MeshBuilder::Cylinder(radius, height, segments);
    } else if (g == "cone") {
        float radius = r.Float("radius", 0.5f, 0.0f);
        float height = r.Float("height", 1.0f, 0.0f);
        int segments = Coarser(r.Int("segments", 24, 3, MAX_SEGMENTS), lod, ROUND_FLOOR);
        out = MeshBuilder::Cone(radius, height, segments);
    } else if (g == "plane") {
        float width = r.Float("width", 10.0f, 0.0f);
        float depth = r.Float("depth", 10.0f, 0.0f);
        // Not made coarser: the plane keeps its triangle count at each level, so Mesh::Lod finds
        // no saving for it and returns the original.
        int subdivisions = r.Int("subdivisions", 1, 1, MAX_SEGMENTS);
        out = MeshBuilder::Plane(width, depth, subdivisions);
    } else if (g == "quad") {
        float width = r.Float("width", 1.0f, 0.0f);
        float height = r.Float("height", 1.0f, 0.0f);
        out = MeshBuilder::Quad(width, height);
    } else if (g == "merge") {
        // BuildMerge takes the list straight from the JSON, not through the reader, so the key is
        // noted by hand.
        asked.emplace_back("parts");
        return BuildMerge(d, path, error, out, lod);
    } else {
        error = path + ".generator: unknown mesh generator '" + g +
                "' (box, roundedBox, sphere, capsule, cylinder, cone, plane, quad, merge)";
        return false;
    }
    return error.empty();
}
} // namespace

// Returns null and fills the error when the description is not valid. A level outside 0 to 2 is
// clamped. The mesh's own description field stays empty here, so asking a coarse mesh made by
// Mesh::Lod for another level returns that same mesh.
std::shared_ptr<Mesh> MeshBuilder::FromDescription(const nlohmann::json& description, std::string& error,
                                                   int lod)
{
    error.clear();
    auto mesh = std::make_shared<Mesh>();
    try {
        if (!BuildInto(description, "mesh", error, *mesh, std::clamp(lod, 0, Mesh::LOD_COUNT - 1)))
            return nullptr;
    } catch (const nlohmann::json::exception& e) {
        // JSON library exceptions become an ordinary error text, so callers have one way of
        // failing to handle.
        error = std::string("mesh: ") + e.what();
        return nullptr;
    }
    // Replaces the generator's default name, such as "Box"; a name that is not a string is
    // ignored.
    if (description.contains("name") && description["name"].is_string()) mesh->name = description["name"];
    return mesh;
}

} // namespace Engine
