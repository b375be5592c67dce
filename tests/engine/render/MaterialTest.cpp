/*
 * Checks that values given by name, by JSON description or by a renderer's property block arrive
 * in the fields that are read later, and that bad input is refused with a message naming the
 * field. Material tests come first, then property blocks on two renderers sharing one material,
 * then the JSON content loaded through RenderAssets. The content test sets the static content
 * root, loads each file by name and resets the root at its end. The tables of bad descriptions
 * pair a JSON text with a fragment its error must contain.
 */
#include "engine/render/Material.h"
#include "engine/render/ParticleSimulation.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "tests/support/HeadlessFixture.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace Engine::Testing {
namespace {

TEST(MaterialTest, NamedPropertiesReachTheFieldsTheShadersRead)
{
    Material m;
    // A name that has a field of its own writes that field. "_Custom" has none, so it is stored
    // under its name and read back with GetFloat; a name never set reads 0.
    m.SetFloat("_Grayscale", 0.75f);
    m.SetColor("_Color", Color::red());
    // Setting by id must reach the same field as setting by name.
    m.SetColor(Shader::PropertyToID("_EmissionColor"), Color(0.2f, 0.1f, 0, 1));
    m.SetFloat("_Custom", 3);
    EXPECT_EQ(m.grayscale, 0.75f);
    EXPECT_EQ(m.color, Color::red());
    EXPECT_EQ(m.emissionColor, Color(0.2f, 0.1f, 0, 1));
    EXPECT_EQ(m.GetFloat("_Custom"), 3);
    EXPECT_EQ(m.GetFloat("_Missing"), 0);
    EXPECT_EQ(Shader::PropertyToID("_Grayscale"), HashId("_Grayscale"));
}

TEST(MaterialTest, DescriptionsReadEveryFieldOrNameTheBadOne)
{
    using nlohmann::json;
    std::string error;
    auto m = Material::FromDescription(json::parse(R"({"name": "Foam", "shader": "unlit", "blend": "additive",
        "color": "#ff8000", "emission": [0.1, 0.2, 0.3], "grayscale": 2, "texture": "face:angry", "doubleSided": true})"),
                                       "content", error);
    // Stops here on failure, since the pointer is dereferenced below; the error text then says
    // which field was refused.
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->shader, ShaderType::Unlit);
    EXPECT_EQ(m->blendMode, BlendMode::Additive);
    // The hex pairs ff, 80 and 00 are 255, 128 and 0.
    EXPECT_EQ(m->color, Color::FromBytes(255, 128, 0));
    EXPECT_EQ(m->grayscale, 1.0f) << "clamped to 0..1";
    EXPECT_TRUE(m->mainTexture);
    EXPECT_TRUE(m->doubleSided);

    // Each row breaks a single field, by an unknown name, a wrong type, too few numbers or a path
    // that climbs out of the content folder, so the message can only be about that field.
    const std::pair<const char*, const char*> BAD[] = {
        {R"({"shader": "toon"})", "material.shader"},
        {R"({"blend": "multiply"})", "material.blend"},
        {R"({"color": [1, 0]})", "material.color"},
        {R"({"texture": "../../etc/passwd"})", "stay inside the content folder"},
        {R"({"texture": "face:sleepy"})", "material.texture"},
        {R"({"grayscale": "yes"})", "material.grayscale"},
    };
    for (auto [text, fragment] : BAD) {
        EXPECT_FALSE(Material::FromDescription(json::parse(text), "content", error)) << text;
        EXPECT_NE(error.find(fragment), std::string::npos) << text << " gave: " << error;
    }
}

class RendererPropertyBlockTest : public HeadlessFixture
{
};

TEST_F(RendererPropertyBlockTest, BlocksAreCopiedInAndOutAndMaterialCopiesArePerRenderer)
{
    // Both renderers start on one material, so a change leaking from one to the other would show.
    auto shared = std::make_shared<Material>();
    GameObject* a = GameObject::Create("A");
    MeshRenderer* ra = a->AddComponent<MeshRenderer>();
    ra->SetSharedMaterial(shared);
    GameObject* b = GameObject::Create("B");
    MeshRenderer* rb = b->AddComponent<MeshRenderer>();
    rb->SetSharedMaterial(shared);

    MaterialPropertyBlock block;
    // Reading from a renderer without a block yields an empty block, so callers can always get,
    // change and set.
    ra->GetPropertyBlock(block);
    EXPECT_TRUE(block.isEmpty());
    EXPECT_EQ(block.GetFloat(ShaderProperty::Grayscale), 0) << "an unset value reads 0";
    block.SetFloat(ShaderProperty::Grayscale, 0.4f);
    ra->SetPropertyBlock(block);
    block.SetFloat(ShaderProperty::Grayscale, 0.9f); // the renderer keeps its own copy
    MaterialPropertyBlock readBack;
    ra->GetPropertyBlock(readBack);
    EXPECT_EQ(readBack.GetFloat(ShaderProperty::Grayscale), 0.4f);
    EXPECT_FALSE(rb->HasPropertyBlock());

    // The first call to material() gives rb its own copy and puts it in place of the shared one.
    // From then on sharedMaterial() returns that copy too, while ra stays on the original.
    rb->material()->color = Color::red();
    EXPECT_EQ(shared->color, Color::white()) << "material() copies before changing";
    EXPECT_EQ(ra->sharedMaterial(), shared.get());
    EXPECT_NE(rb->sharedMaterial(), shared.get());
    EXPECT_EQ(rb->material(), rb->sharedMaterial()) << "the copy is made once";
}

// Every effect and material the game ships loads without error.
TEST(RenderContentTest, ShippedEffectsAndMaterialsLoad)
{
    namespace fs = std::filesystem;
    // Built from the source directory, so the test does not depend on the folder it is started
    // from.
    std::string root = std::string(SUDSFIRE_SOURCE_DIR) + "/content";
    RenderAssets::SetContentRoot(root);
    int effects = 0, materials = 0;
    for (const char* folder : {"materials", "effects"}) {
        // directory_iterator throws on a missing folder. Skipping it here leaves the minimum
        // counts below to report the missing content.
        if (!fs::exists(root + "/" + folder)) continue;
        for (const auto& entry : fs::directory_iterator(root + "/" + folder)) {
            if (entry.path().extension() != ".json") continue;
            // The loaders take a bare name and add the extension themselves: foam_splash.json is
            // asked for as foam_splash.
            std::string name = entry.path().stem().string();
            std::string error;
            if (std::string(folder) == "effects") {
                ParticleSystemSettings s;
                EXPECT_TRUE(RenderAssets::GetEffect(name, s, error)) << error;
                // An effect with no bursts and a rate of 0 would load without error and still show
                // nothing.
                EXPECT_TRUE(s.bursts.size() > 0 || s.rateOverTime > 0) << name << " emits nothing";
                ++effects;
            } else {
                EXPECT_TRUE(RenderAssets::GetMaterial(name, error)) << error;
                ++materials;
            }
        }
    }
    // Without a minimum the loop would also pass on empty folders, having checked nothing.
    EXPECT_GE(effects, 5) << "foam splash, muzzle flash, fluid stream, emotions, congratulation";
    EXPECT_GE(materials, 1);
    std::string error;
    ParticleSystemSettings s;
    EXPECT_FALSE(RenderAssets::GetEffect("no_such_effect", s, error));
    EXPECT_NE(error.find("no_such_effect.json: cannot open"), std::string::npos) << error;
    // An effect name must not lead out of its folder.
    EXPECT_FALSE(RenderAssets::GetEffect("../secrets", s, error));
    // The content root is static and outlives the test, so the folder set above is not left behind
    // for later tests.
    RenderAssets::SetContentRoot("");
}

TEST(RenderContentTest, EffectDescriptionsNameTheBadField)
{
    using nlohmann::json;
    // The fragments give the full path to the value, with an index inside arrays, as in
    // effect.bursts[0].count. Values of the right type but out of range, such as a lifetime of 0,
    // are refused as well.
    const std::pair<const char*, const char*> BAD[] = {
        {R"({"startLifetime": 0})", "effect.startLifetime"},
        {R"({"bursts": [{"count": "many"}]})", "effect.bursts[0].count"},
        {R"({"shape": {"type": "donut"}})", "effect.shape.type"},
        {R"({"stopAction": "explode"})", "effect.stopAction"},
        {R"({"colorOverLifetime": [[0, "blue"]]})", "effect.colorOverLifetime"},
        {R"({"maxParticles": -1})", "effect.maxParticles"},
    };
    for (auto [text, fragment] : BAD) {
        // Settings and error are new for each row, so a message from an earlier row cannot satisfy
        // this one.
        ParticleSystemSettings s;
        std::string error;
        EXPECT_FALSE(s.FromDescription(json::parse(text), "content", error)) << text;
        EXPECT_NE(error.find(fragment), std::string::npos) << text << " gave: " << error;
    }
}

} // namespace
} // namespace Engine::Testing
