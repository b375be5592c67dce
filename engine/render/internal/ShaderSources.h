/*
 * Holds the GLSL text for lit meshes, depth, particles, canvas quads and sprites, with the
 * attribute slots that C++ code binds vertex data to. The layout qualifiers repeat those slots as
 * literal numbers, so a changed enum value must be changed in the strings too. Vertex and fragment
 * bodies meet through v_ variables, whose names and types must match on both sides. Mesh and
 * particle bodies also read per-instance data from slot 6 upward, while canvas and sprite bodies
 * take all their data per vertex.
 */
#pragma once

// GLSL bodies in the subset shared by GLSL 330 core and GLSL ES 300 (GLDevice adds the version line).
namespace Engine::Internal::ShaderSources {

// Attribute slots, shared by every mesh VAO and the instance stream.
enum Attribute
{
    POSITION = 0,
    NORMAL = 1,
    UV = 2,
    COLOR = 3,
    // The shader reads these as floats and rounds them, so the bytes must be supplied
    // unnormalized: a normalized index 3 would arrive as 3/255 and round to bone 0. CANVAS_VERTEX
    // uses the same slot for its mode.
    BONE_INDICES = 4,
    // Used without dividing by their sum, so the four must add up to 1; a sum of 0.5 would pull
    // the vertex halfway to the model's origin.
    BONE_WEIGHTS = 5,
    // An attribute slot holds at most four floats, so a matrix takes four. Slots 6 to 12 together
    // carry 7 x 4 = 28 floats, which is INSTANCE_FLOATS. Particles reuse 6 for centre and size and
    // 7 for rotation.
    INSTANCE_MODEL = 6, // 6..9, one column each
    INSTANCE_COLOR = 10,
    INSTANCE_PARAMS = 11,   // x: _Grayscale, y: _Glossiness
    // The w component is not read.
    INSTANCE_EMISSION = 12, // rgb: _EmissionColor
};

// Skinning blends the vertex in model space from four bones, then the instance matrix places it in
// the world, so bone matrices must not contain the model transform. Bone i reads rows i * 3 to i *
// 3 + 2; index 63 ends at row 191, the last one. Normals go in with w = 0, which drops the bones'
// translation. Adding 0.5 before the integer cast rounds the index instead of truncating it.
inline const char* LIT_VERTEX = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
layout(location = 4) in vec4 a_BoneIndices;
layout(location = 5) in vec4 a_BoneWeights;
layout(location = 6) in vec4 i_Model0;
layout(location = 7) in vec4 i_Model1;
layout(location = 8) in vec4 i_Model2;
layout(location = 9) in vec4 i_Model3;
layout(location = 10) in vec4 i_Color;
layout(location = 11) in vec4 i_Params;
layout(location = 12) in vec4 i_Emission;

uniform mat4 u_ViewProj;
uniform mat4 u_LightViewProj;
uniform int u_Skinned;
// Three rows of a 3x4 matrix per bone: 64 bones in 192 vectors keeps within the ES 3.0 uniform budget.
uniform vec4 u_Bones[192];

out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
out vec4 v_Color;
out vec4 v_LightPos;
out vec4 v_Params;
out vec3 v_Emission;

vec3 BonePoint(int i, vec4 p)
{
    return vec3(dot(u_Bones[i * 3], p), dot(u_Bones[i * 3 + 1], p), dot(u_Bones[i * 3 + 2], p));
}

void main()
{
    mat4 model = mat4(i_Model0, i_Model1, i_Model2, i_Model3);
    vec4 local = vec4(a_Position, 1.0);
    vec4 localNormal = vec4(a_Normal, 0.0);
    vec3 world;
    vec3 normal;
    if (u_Skinned != 0) {
        ivec4 bi = ivec4(a_BoneIndices + 0.5);
        vec4 w = a_BoneWeights;
        world = BonePoint(bi.x, local) * w.x + BonePoint(bi.y, local) * w.y + BonePoint(bi.z, local) * w.z +
                BonePoint(bi.w, local) * w.w;
        normal = BonePoint(bi.x, localNormal) * w.x + BonePoint(bi.y, localNormal) * w.y +
                 BonePoint(bi.z, localNormal) * w.z + BonePoint(bi.w, localNormal) * w.w;
        world = (model * vec4(world, 1.0)).xyz;
        normal = mat3(model) * normal;
    } else {
        world = (model * local).xyz;
        normal = mat3(model) * a_Normal;
    }
    v_WorldPos = world;
    v_Normal = normal;
    v_UV = a_UV;
    v_Color = a_Color * i_Color;
    v_Params = i_Params;
    v_Emission = i_Emission.rgb;
    v_LightPos = u_LightViewProj * vec4(world, 1.0);
    gl_Position = u_ViewProj * vec4(world, 1.0);
}
)";

// Shadow() returns 1 for full light, also outside the map. Its bias grows from 0.0006 on surfaces
// facing the light to 0.0025 at grazing angles. With 3 of 9 taps lit and strength 0.6 it returns 1
// - 0.6 * 2/3 = 0.6. Gloss 0.5 gives a specular exponent of 52 and a scale of 0.3. Back faces flip
// their normal so both sides light properly. Emission is added after lighting, so shadows do not
// dim it, and fog comes last, so grayscale leaves the fog colour alone.
inline const char* LIT_FRAGMENT = R"(
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;
in vec4 v_LightPos;
in vec4 v_Params;
in vec3 v_Emission;

uniform sampler2D u_MainTex;
uniform sampler2DShadow u_ShadowMap;
uniform int u_Lit;
uniform int u_ShadowEnabled;
uniform vec2 u_ShadowTexel;
uniform float u_ShadowStrength;
uniform vec3 u_LightDir;   // direction the light travels
uniform vec3 u_LightColor; // colour times intensity
uniform vec3 u_AmbientSky;
uniform vec3 u_AmbientGround;
uniform vec3 u_CameraPos;
uniform int u_FogEnabled;
uniform vec3 u_FogColor;
uniform vec2 u_FogRange; // start, end (world units from the camera)

out vec4 o_Color;

float Shadow(vec3 n)
{
    if (u_ShadowEnabled == 0) return 1.0;
    vec3 p = v_LightPos.xyz / v_LightPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Slope-scaled bias against acne; 3x3 filtered taps for a soft edge.
    float bias = max(0.0025 * (1.0 - dot(n, -u_LightDir)), 0.0006);
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            sum += texture(u_ShadowMap, vec3(p.xy + vec2(float(x), float(y)) * u_ShadowTexel * 1.5, p.z - bias));
        }
    }
    return mix(1.0, sum / 9.0, u_ShadowStrength);
}

void main()
{
    vec4 albedo = texture(u_MainTex, v_UV) * v_Color;
    vec3 color = albedo.rgb;
    if (u_Lit != 0) {
        vec3 n = normalize(v_Normal);
        if (!gl_FrontFacing) n = -n;
        vec3 l = -u_LightDir;
        float diffuse = max(dot(n, l), 0.0);
        float shadow = diffuse > 0.0 ? Shadow(n) : 1.0;
        vec3 v = normalize(u_CameraPos - v_WorldPos);
        vec3 h = normalize(l + v);
        float gloss = v_Params.y;
        float specular = gloss > 0.0 ? pow(max(dot(n, h), 0.0), mix(8.0, 96.0, gloss)) * gloss * 0.6 : 0.0;
        vec3 ambient = mix(u_AmbientGround, u_AmbientSky, n.y * 0.5 + 0.5);
        color = albedo.rgb * (ambient + u_LightColor * diffuse * shadow) + u_LightColor * specular * shadow;
    }
    color += v_Emission;
    float gray = dot(color, vec3(0.299, 0.587, 0.114));
    color = mix(color, vec3(gray), clamp(v_Params.x, 0.0, 1.0));
    if (u_FogEnabled != 0) {
        float d = length(v_WorldPos - u_CameraPos);
        float f = clamp((d - u_FogRange.x) / max(u_FogRange.y - u_FogRange.x, 0.001), 0.0, 1.0);
        color = mix(color, u_FogColor, f);
    }
    o_Color = vec4(color, albedo.a);
}
)";

// Reads no varyings, so it links with a vertex body whatever outputs that has. Without a texture
// lookup or discard, the whole triangle leaves its depth, even where a texture would be
// transparent.
inline const char* DEPTH_FRAGMENT = R"(
out vec4 o_Color;
void main() { o_Color = vec4(1.0); }
)";

// Camera-facing quads: per instance a centre and size, a rotation and a colour.
inline const char* PARTICLE_VERTEX = R"(
layout(location = 0) in vec3 a_Position; // corner of a unit quad, -0.5..0.5 in x and y
layout(location = 2) in vec2 a_UV;
layout(location = 6) in vec4 i_CenterSize;
layout(location = 7) in vec4 i_Rotation; // x: radians
layout(location = 10) in vec4 i_Color;

uniform mat4 u_ViewProj;
uniform vec3 u_CameraRight;
uniform vec3 u_CameraUp;

out vec2 v_UV;
out vec4 v_Color;
out vec3 v_WorldPos;

void main()
{
    float c = cos(i_Rotation.x), s = sin(i_Rotation.x);
    vec2 corner = vec2(a_Position.x * c - a_Position.y * s, a_Position.x * s + a_Position.y * c) * i_CenterSize.w;
    vec3 world = i_CenterSize.xyz + u_CameraRight * corner.x + u_CameraUp * corner.y;
    v_UV = a_UV;
    v_Color = i_Color;
    v_WorldPos = world;
    gl_Position = u_ViewProj * vec4(world, 1.0);
}
)";

// Additive particles fade to black in fog, because mixing in the fog colour would add it on top of
// a background that already has it. At 20 units with a fog range of 10 to 50, f is 0.25: an
// additive colour keeps 75%, others take a quarter of the fog colour. Alpha is unchanged either
// way. The fog formula matches LIT_FRAGMENT, so keep the two in step.
inline const char* PARTICLE_FRAGMENT = R"(
in vec2 v_UV;
in vec4 v_Color;
in vec3 v_WorldPos;
uniform sampler2D u_MainTex;
uniform vec4 u_Tint;
uniform vec3 u_CameraPos;
uniform int u_FogEnabled;
uniform vec3 u_FogColor;
uniform vec2 u_FogRange;
uniform int u_Additive;
out vec4 o_Color;
void main()
{
    vec4 c = texture(u_MainTex, v_UV) * v_Color * u_Tint;
    if (u_FogEnabled != 0) {
        float d = length(v_WorldPos - u_CameraPos);
        float f = clamp((d - u_FogRange.x) / max(u_FogRange.y - u_FogRange.x, 0.001), 0.0, 1.0);
        c.rgb = u_Additive != 0 ? c.rgb * (1.0 - f) : mix(c.rgb, u_FogColor, f);
    }
    o_Color = c;
}
)";

// Screen-space quads of the UI canvas and overlays; pixels with the origin at the bottom left.
inline const char* CANVAS_VERTEX = R"(
layout(location = 0) in vec2 a_Position;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
layout(location = 4) in float a_Mode;
uniform vec2 u_ScreenSize;
out vec2 v_UV;
out vec4 v_Color;
flat out float v_Mode;
void main()
{
    v_UV = a_UV;
    v_Color = a_Color;
    v_Mode = a_Mode;
    gl_Position = vec4(a_Position / u_ScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Mode 0 is a plain textured quad; a glyph's mode is 1 + dilate steps + 256 * softness steps. Mode
// 2663 unpacks to 102 and 10: the edge moves from 0.5 to 0.3 and the blend widens by about 0.02.
// Dilate steps stop at 255, which puts the edge at 0, hence the separate cut at 0.002. The fwidth
// term keeps the edge about equally sharp on screen at any glyph size. Glyphs use only the
// texture's alpha; their colour comes from the vertex.
inline const char* CANVAS_FRAGMENT = R"(
in vec2 v_UV;
in vec4 v_Color;
flat in float v_Mode;
uniform sampler2D u_MainTex;
out vec4 o_Color;
void main()
{
    vec4 t = texture(u_MainTex, v_UV);
    if (v_Mode > 0.5) {
        // Signed distance field glyphs: the edge sits at 0.5 in alpha, moved out for outlines and shadows and
        // widened for soft shadows (steps of 1/510 packed in the mode).
        float code = floor(v_Mode + 0.5) - 1.0;
        float dilate = mod(code, 256.0) / 510.0;
        float softness = floor(code / 256.0) / 510.0;
        float edge = 0.5 - dilate;
        float d = t.a;
        float w = max(fwidth(d) * 0.75, 0.0001) + softness;
        // Where the field runs out (beyond the glyph's padding) nothing shows, however far the edge moved.
        float a = smoothstep(edge - w, edge + w, d) * step(0.002, d);
        o_Color = vec4(v_Color.rgb, v_Color.a * a);
    } else {
        o_Color = t * v_Color;
    }
}
)";

// World-space sprite quads: corners already placed in the world on the CPU, colour per vertex.
inline const char* SPRITE_VERTEX = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
uniform mat4 u_ViewProj;
out vec2 v_UV;
out vec4 v_Color;
void main()
{
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = u_ViewProj * vec4(a_Position, 1.0);
}
)";

// The cutoff lies just above 1/255 (0.0039), so nearly invisible pixels write neither colour nor
// depth. It tests alpha after the vertex colour is applied, so a fully faded sprite draws nothing.
inline const char* SPRITE_FRAGMENT = R"(
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D u_MainTex;
out vec4 o_Color;
void main()
{
    vec4 c = texture(u_MainTex, v_UV) * v_Color;
    if (c.a < 0.004) discard;
    o_Color = c;
}
)";

} // namespace Engine::Internal::ShaderSources
