/*
 * Checks the easing functions that map a progress p from 0..1 to an eased value, both the built-in
 * types and those sampled from curves. Built-in types are compared with known values, at their
 * ends and for having a function each. Custom functions go through Ease::Initialise, which fills a
 * registry that lookups by name or hash then read, so it has to run before them. The last tests
 * feed the same path from the authored settings asset and check the error for malformed data.
 */
#include "core/tween/Ease.h"
#include "engine/base/Hash.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <set>

using namespace Lumora;
using Engine::AnimationCurve;
using Engine::Keyframe;
using T = Ease::Type;

namespace {

// An in-out type is half of its In curve at 2p in the first half, mirrored in the second:
// CubicInOut(0.25) = 0.5 * 0.5^3 = 0.0625 and CubicInOut(0.75) = 1 - 0.0625 = 0.9375. QuadOutIn
// follows this shape too, in spite of its name: 2 * 0.25^2 = 0.125.
TEST(Ease, StandardFunctionsMatchTheirEquationsAtSamplePoints)
{
    struct Case
    {
        T type;
        float p;
        float expected;
    };
    // Values worked out by hand from the closed-form equations.
    const Case CASES[] = {
        {T::Linear, 0.3f, 0.3f},
        {T::QuadIn, 0.5f, 0.25f},
        {T::QuadOut, 0.5f, 0.75f},
        {T::QuadOutIn, 0.25f, 0.125f},
        {T::QuadOutIn, 0.75f, 0.875f},
        {T::CubicIn, 0.5f, 0.125f},
        {T::CubicOut, 0.5f, 0.875f},
        {T::CubicInOut, 0.25f, 0.0625f},
        {T::CubicInOut, 0.75f, 0.9375f},
        {T::QuartIn, 0.5f, 0.0625f},
        {T::QuartOut, 0.5f, 0.9375f},
        {T::QuartInOut, 0.25f, 0.03125f},
        {T::QuartInOut, 0.75f, 0.96875f},
        {T::QuintIn, 0.5f, 0.03125f},
        {T::QuintOut, 0.5f, 0.96875f},
        {T::QuintInOut, 0.75f, 0.984375f},
        {T::SineIn, 0.5f, 0.29289322f},
        {T::SineOut, 0.5f, 0.70710678f},
        {T::SineInOut, 0.5f, 0.5f},
        {T::CircIn, 0.6f, 0.2f},
        {T::CircOut, 0.6f, 0.91651514f},
        {T::CircInOut, 0.25f, 0.0669873f},
        {T::ExpoIn, 0.5f, 0.03125f},
        {T::ExpoOut, 0.5f, 0.96875f},
        {T::ExpoInOut, 0.25f, 0.015625f},
        {T::ElasticIn, 0.5f, -0.02209709f},
        {T::ElasticOut, 0.5f, 1.02209709f},
        {T::ElastinInOut, 0.25f, -0.01104854f},
        {T::ElastinInOut, 0.75f, 1.01104854f},
        {T::BackIn, 0.5f, -0.375f},
        {T::BackOut, 0.5f, 1.375f},
        {T::BackInOut, 0.25f, -0.1875f},
        {T::BounceIn, 0.5f, 0.28125f},
        {T::BounceOut, 0.5f, 0.71875f},
        {T::BounceOut, 0.2f, 0.3025f},
        {T::BounceOut, 0.85f, 0.92595568f},
        {T::BounceOut, 0.95f, 0.973f},
        {T::BounceInOut, 0.25f, 0.140625f},
        {T::BounceInOut, 0.75f, 0.859375f},
    };
    for (const Case& c : CASES) {
        EXPECT_NEAR(Ease::Interpolate(c.p, c.type), c.expected, 2e-6f)
            << "type " << static_cast<int>(c.type) << " at " << c.p;
        // Compared exactly, since the function object and the static call must give the same
        // result and not just a close one.
        EXPECT_EQ(Ease::GetFunction(c.type)->Interpolate(c.p), Ease::Interpolate(c.p, c.type));
    }
}

TEST(Ease, EveryTypeStartsAtZeroAndEndsAtOneWithItsOwnFunction)
{
    // A set keeps one entry per pointer, so two types sharing a function would leave it smaller
    // than TYPES_COUNT. The loop relies on the enum values running from 0 without gaps.
    std::set<const Ease::IEasingFunction*> functions;
    for (int i = 0; i < Ease::TYPES_COUNT; i++) {
        T type = static_cast<T>(i);
        const Ease::IEasingFunction* f = Ease::GetFunction(type);
        ASSERT_NE(f, nullptr) << "type " << i;
        functions.insert(f);
        EXPECT_NEAR(f->Interpolate(0.0f), 0.0f, 1e-3f) << "type " << i;
        EXPECT_NEAR(f->Interpolate(1.0f), 1.0f, 1e-3f) << "type " << i;
    }
    EXPECT_EQ(functions.size(), static_cast<size_t>(Ease::TYPES_COUNT));
}

// The bare equation 2^(10(p - 1)) gives 2^-10, about 0.00098, at p = 0. The tolerance of 1e-3 in
// the test above would let that pass, so the ends are compared exactly here.
TEST(Ease, ExponentialEndsAreExact)
{
    EXPECT_EQ(Ease::Interpolate(1.0f, T::ExpoOut), 1.0f);
    EXPECT_EQ(Ease::Interpolate(0.0f, T::ExpoIn), 0.0f);
    EXPECT_EQ(Ease::Interpolate(0.0f, T::ExpoInOut), 0.0f);
    EXPECT_EQ(Ease::Interpolate(1.0f, T::ExpoInOut), 1.0f);
}

TEST(Ease, BackInDipsBelowTheStart)
{
    // The value is p^3 - p * sin(pi * p) at 0.5: 0.125 - 0.5 = -0.375.
    EXPECT_FLOAT_EQ(Ease::Interpolate(0.5f, T::BackIn), -0.375f);
}

TEST(Ease, CustomEasingSamplesTheCurveOverItsOwnTimeRange)
{
    EasingSettings settings;
    CustomEasingFunction hump;
    hump.name = "Hump";
    // Up to 1 at time 1 and back down to 0 at time 2.
    hump.easingCurve = AnimationCurve{Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 0)};
    CustomEasingFunction duplicate;
    duplicate.name = "Hump";
    duplicate.easingCurve = AnimationCurve::Linear(0, 0, 1, 1);
    // Both share a name but differ in shape: had the second one won, p = 0.5 would give 0.5 and p
    // = 1 would give 1.
    settings.customEasingFunctions = {hump, duplicate};
    Ease::Initialise(settings);

    const Ease::IEasingFunction* f = Ease::GetCustomEasingFunction("Hump");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f, Ease::GetCustomEasingFunction(Engine::HashId("Hump")));
    // The first function with the name wins, and p = 0.5 is the middle of its 0..2 range.
    EXPECT_NEAR(f->Interpolate(0.5f), 1.0f, 1e-6f);
    EXPECT_NEAR(f->Interpolate(1.0f), 0.0f, 1e-6f);
    // A quarter of the 0..2 range is time 0.5 on the curve.
    EXPECT_NEAR(f->Interpolate(0.25f), hump.easingCurve.Evaluate(0.5f), 1e-6f);

    Engine::LogCapture log;
    EXPECT_EQ(Ease::GetCustomEasingFunction("Missing"), nullptr);
    EXPECT_TRUE(log.ContainsFragment("\"Missing\" is not registered"));
}

TEST(Ease, CurveEasingFunctionUsesTheLastKeyTime)
{
    AnimationCurveEasingFunction f(AnimationCurve::Linear(0, 0, 4, 2));
    EXPECT_FLOAT_EQ(f.totalEasingTime, 4.0f);
    // p = 0.5 becomes time 0.5 * 4 = 2, where the line from 0 to 2 has reached 1. Values are not
    // rescaled to 0..1.
    EXPECT_NEAR(f.Interpolate(0.5f), 1.0f, 1e-6f);
}

} // namespace

#include "engine/content/Assets.h"

namespace {

TEST(EasingSettings, AuthoredCurvesLoadAndRegister)
{
    Engine::Assets::SetRoot(SUDSFIRE_SOURCE_DIR "/content");
    auto settings = Engine::Assets::Load<EasingSettings>("databases/easing_settings");
    ASSERT_TRUE(settings) << settings.error().ToString();
    ASSERT_FALSE((*settings)->customEasingFunctions.empty());
    Ease::Initialise(**settings);
    for (const CustomEasingFunction& f : (*settings)->customEasingFunctions) {
        const Ease::IEasingFunction* registered = Ease::GetCustomEasingFunction(f.name);
        ASSERT_NE(registered, nullptr) << f.name;
        // Just the start is checked: a custom curve may end away from 1, as the hump above does.
        EXPECT_NEAR(registered->Interpolate(0), 0.0f, 1e-6f) << f.name;
    }
    Engine::Assets::UnloadAll();
}

// A string stands where a number belongs, and the error must give the full path to it, array
// indices included, so that an author can find the key.
TEST(EasingSettings, BadContentNamesTheField)
{
    auto r = Engine::ReadDataAsset<EasingSettings>(
        nlohmann::json::parse(
            R"({"customEasingFunctions": [{"name": "A", "easingCurve": {"keys": [{"time": "x"}]}}]})"),
        "easing.json");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().ToString().find("customEasingFunctions[0].easingCurve.keys[0].time"),
              std::string::npos)
        << r.error().ToString();
}

} // namespace
