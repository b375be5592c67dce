/*
 * Runs one particle effect on the CPU and reads its settings from JSON. Play, Stop and Halt set
 * the state that the next Simulate acts on. Simulate takes the frame time and the emitter's
 * matrix, moves the living particles, advances the emission clock and returns true once when the
 * effect has ended. New particles come from RunEmission or a direct Emit, and both end in EmitOne,
 * which draws the random start values; size and colour then follow their curves over the
 * particle's age. FromDescription fills a fresh settings object and takes it over only if the
 * whole description is valid.
 */
#include "engine/render/ParticleSimulation.h"
#include "engine/content/FieldVisitor.h"

#include "engine/base/Random.h"
#include "engine/render/Material.h"
#include "engine/render/RenderAssets.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
constexpr float GRAVITY = 9.81f;
// Keeps a cycle longer than zero; a looping effect of no length would keep Simulate's emission
// loop from ever using up its step.
constexpr float MIN_DURATION = 0.01f;
// Checked when a description is read and applied again in EmitOne, which also covers settings
// filled in by code.
constexpr int MAX_PARTICLES_LIMIT = 100000;
} // namespace

// Equal ends return at once and use up no random number.
float MinMaxFloat::Sample() const
{
    return min == max ? min : Random::Range(min, max);
}

// Linear between keys and held flat outside them; the keys must be in ascending time, as the first
// one at or after t ends the search. Keys (0, 1) and (1, 0) give 0.75 at t 0.25. Two keys at the
// same time make a step. Without keys the result is 1, which leaves the start size as it is.
float ParticleCurve::Evaluate(float t) const
{
    if (keys.empty()) return 1.0f;
    if (t <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            float span = b.time - a.time;
            return span > 0 ? Mathf::LerpUnclamped(a.value, b.value, (t - a.time) / span) : b.value;
        }
    }
    return keys.back().value;
}

// Works like ParticleCurve::Evaluate, with white as the neutral result because it is multiplied
// into the start colour.
Color ParticleGradient::Evaluate(float t) const
{
    if (keys.empty()) return Color::white();
    if (t <= keys.front().time) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            float span = b.time - a.time;
            return span > 0 ? Color::LerpUnclamped(a.color, b.color, (t - a.time) / span) : b.color;
        }
    }
    return keys.back().color;
}

// During a running effect this only sets emission on again; clock, delay and saved-up fraction go
// on from where they are. A fresh start resets them and arms the end report, but particles left
// from an earlier run stay.
void ParticleSimulation::Play()
{
    // Forgets the last emitter position, so the first frame does not spread particles along the
    // way from an old place.
    emittedBefore_ = false;
    if (playing_) {
        emitting_ = true;
        return;
    }
    playing_ = true;
    emitting_ = true;
    stopReported_ = false;
    time_ = 0;
    rateAccumulator_ = 0;
    delayLeft_ = std::max(settings.startDelay, 0.0f);
}

// Without `clear` the living particles play out, and Simulate reports the end when the last one is
// gone; with it, the next Simulate reports.
void ParticleSimulation::Stop(bool clear)
{
    // Must read playing_ before it is reset below. Stopping an effect that has already ended
    // therefore causes no second report.
    if (playing_) stopReported_ = false;
    emittedBefore_ = false;
    playing_ = false;
    emitting_ = false;
    if (clear) particles_.clear();
}

// Differs from Stop(true) in marking the end as already reported, so the following Simulate stays
// silent.
void ParticleSimulation::Halt()
{
    emittedBefore_ = false;
    playing_ = false;
    emitting_ = false;
    stopReported_ = true;
    particles_.clear();
}

// Works whether or not the effect is playing, since Simulate moves living particles in either
// case. A count of zero or less adds none.
void ParticleSimulation::Emit(int count, const Matrix4x4& emitter)
{
    for (int i = 0; i < count; ++i)
        EmitOne(emitter);
}

void ParticleSimulation::EmitOne(const Matrix4x4& emitter)
{
    int cap = std::clamp(settings.maxParticles, 0, MAX_PARTICLES_LIMIT);
    // At the cap the new particle is dropped; older ones are not replaced.
    if (static_cast<int>(particles_.size()) >= cap) return;

    Vector3 position, direction = Vector3::forward();
    switch (settings.shape) {
    case ParticleShapeType::None:
        break;
    case ParticleShapeType::Sphere: {
        position = Random::insideUnitSphere() * settings.shapeRadius;
        // Particles fly outwards from the centre. With radius 0 the position has no direction of
        // its own, so a random one is drawn.
        direction = position.sqrMagnitude() > 1e-10f ? position.normalized() : Random::onUnitSphere();
        break;
    }
    case ParticleShapeType::Cone: {
        Vector2 c = Random::insideUnitCircle();
        // The same point c sets both the place on the base and the tilt: the centre flies straight
        // and the rim leans by the full angle. At 45 degrees spread is 1, so c (1, 0) leans 45
        // degrees and c (0.5, 0) about 27. The limit of 89 keeps the tangent finite.
        float spread = std::tan(Mathf::Clamp(settings.shapeAngle, 0.0f, 89.0f) * Mathf::Deg2Rad);
        position = Vector3(c.x * settings.shapeRadius, c.y * settings.shapeRadius, 0);
        direction = Vector3(c.x * spread, c.y * spread, 1).normalized();
        break;
    }
    }

    Particle p;
    float speed = settings.startSpeed.Sample();
    p.startSize = std::max(settings.startSize.Sample(), 0.0f);
    // World particles go through the emitter's matrix once, at birth, and do not follow it
    // afterwards. Local ones keep coordinates relative to the emitter.
    if (settings.simulationSpace == ParticleSimulationSpace::World) {
        p.position = emitter.MultiplyPoint3x4(position) + spreadAt_;
        p.velocity = emitter.MultiplyVector(direction * speed);
        Vector3 s = emitter.lossyScale();
        // Size is a single number, so the largest axis of the emitter's scale is used.
        p.startSize *= std::max({s.x, s.y, s.z});
    } else {
        p.position = position;
        p.velocity = direction * speed;
    }
    // Size and colour are set for age 0 here because Simulate emits after its update loop, so a
    // new particle is not updated until the next call.
    p.size = p.startSize * settings.sizeOverLifetime.Evaluate(0);
    p.startColor = settings.randomBetweenColors
                       ? Color::Lerp(settings.startColor, settings.startColor2, Random::value())
                       : settings.startColor;
    p.color = p.startColor * settings.colorOverLifetime.Evaluate(0);
    p.rotation = settings.startRotation.Sample();
    p.angularVelocity = settings.angularVelocity.Sample();
    // The floor keeps Simulate's age / lifetime from dividing by zero.
    p.lifetime = std::max(settings.startLifetime.Sample(), 1e-4f);
    particles_.push_back(p);
}

// Covers the half-open span from `from` up to but not including `to`, so a burst on the border of
// two frames fires once: at 0.1 s it belongs to 0.1-0.2, not to 0-0.1.
void ParticleSimulation::RunEmission(float from, float to, const Matrix4x4& emitter)
{
    for (const ParticleBurst& b : settings.bursts) {
        for (int c = 0; c < std::max(b.cycles, 1); ++c) {
            // Time 0.5, interval 0.2 and 3 cycles fire at 0.5, 0.7 and 0.9. With interval 0 all
            // cycles fire together.
            float t = b.time + c * std::max(b.repeatInterval, 0.0f);
            if (t < from || t >= to) continue;
            // Drawn anew for each cycle, so some repeats of a burst may fire and others not.
            if (b.probability < 1.0f && Random::value() > b.probability) continue;
            int lo = std::min(b.minCount, b.maxCount), hi = std::max(b.minCount, b.maxCount);
            Emit(lo == hi ? lo : Random::Range(lo, hi + 1), emitter);
        }
    }
    if (settings.rateOverTime > 0) {
        // Fractions are carried between frames: 10 per second at 60 frames per second adds about
        // 0.167 a frame, so one particle comes every sixth frame.
        rateAccumulator_ += settings.rateOverTime * (to - from);
        // The small slack keeps whole counts whole despite float sums (10/s for 2.5 s is 25, not 24).
        int n = static_cast<int>(rateAccumulator_ + 1e-3f);
        rateAccumulator_ -= n;
        for (int k = 0; k < n; ++k) {
            // frameMove_ points from the emitter's present place back to the last one. Four
            // particles start at 0.875, 0.625, 0.375 and 0.125 of that way, so a fast emitter
            // leaves an even trail instead of clumps.
            spreadAt_ = frameMove_ * (1.0f - (k + 0.5f) / n);
            EmitOne(emitter);
        }
        // Cleared so that bursts and direct Emit calls start at the emitter itself.
        spreadAt_ = Vector3();
    }
}

// The order matters: living particles move and expire first, then new ones are emitted, and last
// the end is tested. A negative dt counts as 0.
bool ParticleSimulation::Simulate(float dt, const Matrix4x4& emitter)
{
    if (dt < 0) dt = 0;
    if (!particles_.empty()) {
        Vector3 gravity = Vector3::down() * (GRAVITY * settings.gravityModifier);
        if (settings.simulationSpace == ParticleSimulationSpace::Local) {
            // Local velocities are in the emitter's space, so world gravity is turned into it;
            // otherwise a tilted emitter would make particles fall sideways.
            gravity = emitter.inverse().MultiplyVector(gravity);
        }
        // The share of velocity kept this step: drag 2 and dt 0.1 keep 0.8. The floor at 0 lets a
        // long frame stop a particle instead of reversing it.
        float keep = std::max(0.0f, 1.0f - settings.drag * dt);
        for (Particle& p : particles_) {
            p.age += dt;
            // Velocity is updated before position, so this step's gravity and drag already act on
            // the move.
            p.velocity = (p.velocity + gravity * dt) * keep;
            p.position += p.velocity * dt;
            p.rotation += p.angularVelocity * dt;
            float t = Mathf::Clamp01(p.age / p.lifetime);
            p.size = p.startSize * settings.sizeOverLifetime.Evaluate(t);
            p.color = p.startColor * settings.colorOverLifetime.Evaluate(t);
        }
        // Removal keeps the survivors in their order of birth.
        particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                        [](const Particle& p) { return p.age >= p.lifetime; }),
                         particles_.end());
    }

    if (playing_ && emitting_) {
        // Beyond this a frame's move is a jump (a pooled object placed anew), not a way travelled.
        constexpr float MAX_FRAME_MOVE = 3.0f;
        const Vector3 here = emitter.MultiplyPoint3x4(Vector3());
        frameMove_ = Vector3();
        // The spread applies only in world space, from the second emitting frame after Play, and
        // for moves under 3 units; otherwise frameMove_ stays zero.
        if (emittedBefore_ && settings.simulationSpace == ParticleSimulationSpace::World &&
            (lastEmitterPosition_ - here).sqrMagnitude() < MAX_FRAME_MOVE * MAX_FRAME_MOVE)
            frameMove_ = lastEmitterPosition_ - here;
        // Stored even when the spread is not used, so after a jump the next frame measures from
        // the new place.
        lastEmitterPosition_ = here;
        emittedBefore_ = true;
        float step = dt;
        if (delayLeft_ > 0) {
            // The delay uses up only its share of the frame: with dt 0.1 and 0.04 left, 0.06 still
            // goes to emission.
            float used = std::min(step, delayLeft_);
            delayLeft_ -= used;
            step -= used;
        }
        float duration = std::max(settings.duration, MIN_DURATION);
        // A frame that crosses the end of a cycle is split there. With duration 1, time_ 0.9 and
        // dt 0.3, a looping effect emits for 0.9-1 and then for 0-0.2, so bursts early in the next
        // cycle are not missed.
        while (step > 0 && emitting_) {
            float advance = std::min(step, duration - time_);
            RunEmission(time_, time_ + advance, emitter);
            time_ += advance;
            step -= advance;
            if (time_ >= duration) {
                if (settings.looping) {
                    time_ = 0;
                } else {
                    time_ = duration;
                    // Only emission ends here; playing_ stays set until the last particle has
                    // died.
                    emitting_ = false;
                }
            }
        }
    }

    // Clearing playing_ first lets the same call report the end. stopReported_ then keeps later
    // calls from repeating it.
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
    if (!playing_ && particles_.empty() && !stopReported_) {
        stopReported_ = true;
        return true;
    }
    return false;
}

namespace {
using nlohmann::json;

// A single number fills both ends, which Sample returns without a random draw. On failure `out` is
// untouched.
bool ReadMinMax(const json& v, MinMaxFloat& out)
{
    if (v.is_number()) {
        out.min = out.max = v.get<float>();
        return true;
    }
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
        out.min = v[0].get<float>();
        out.max = v[1].get<float>();
        return true;
    }
    return false;
}

// Lists are taken as they are, without clamping, so components above 1 pass; three of them mean
// alpha 1.
bool ReadColor(const json& v, Color& out)
{
    if (v.is_array() && (v.size() == 3 || v.size() == 4) &&
        std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number(); })) {
        out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
               v.size() == 4 ? v[3].get<float>() : 1.0f};
        return true;
    }
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        unsigned x = 0;
        if (s.size() == 7 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%6x", &x) == 1) {
            // For "#ff8000" the shifts give 255, 128 and 0. With eight digits, as below,
            // everything sits 8 bits higher and the lowest byte is alpha.
            out = Color::FromBytes((x >> 16) & 255, (x >> 8) & 255, x & 255);
            return true;
        }
        if (s.size() == 9 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%8x", &x) == 1) {
            out = Color::FromBytes((x >> 24) & 255, (x >> 16) & 255, (x >> 8) & 255, x & 255);
            return true;
        }
    }
    return false;
}
} // namespace

// Everything is read into `s`, and *this is replaced only at the end, so a bad description leaves
// the old settings whole. Keys left out take the type's defaults, not the values held before.
bool ParticleSystemSettings::FromDescription(const nlohmann::json& d, const std::string& contentRoot,
                                             std::string& error)
{
    error.clear();
    // Returns false so that each check can report and leave in one statement, with messages such
    // as "effect.bursts[0].count: ...".
    auto fail = [&](const std::string& field, const std::string& what) {
        error = "effect." + field + ": " + what;
        return false;
    };
    if (!d.is_object()) return fail("", "expected an object");
    // A misspelt key is an error instead of being silently ignored. A new setting must be added to
    // this list as well as read below.
    if (std::string unknown = Internal::UnknownKeyError(
            d, {"duration",     "startDelay",  "gravityModifier",  "drag",
                "rateOverTime", "looping",     "playOnAwake",      "startLifetime",
                "startSpeed",   "startSize",   "startRotation",    "angularVelocity",
                "startColor",   "startColor2", "simulationSpace",  "maxParticles",
                "bursts",       "shape",       "sizeOverLifetime", "colorOverLifetime",
                "stopAction",   "material"});
        !unknown.empty()) {
        error = "effect: " + unknown;
        return false;
    }
    ParticleSystemSettings s;
    try {
        // These five share one check before they are read, so the reads below can convert without
        // testing again.
        for (const char* key : {"duration", "startDelay", "gravityModifier", "drag", "rateOverTime"}) {
            if (!d.contains(key)) continue;
            if (!d[key].is_number() || d[key].get<float>() < 0)
                return fail(key, "expected a number of at least 0");
        }
        // A duration of 0 passes the check and is raised to the minimum of 0.01 s.
        if (d.contains("duration")) s.duration = std::max(d["duration"].get<float>(), MIN_DURATION);
        if (d.contains("startDelay")) s.startDelay = d["startDelay"].get<float>();
        if (d.contains("gravityModifier")) s.gravityModifier = d["gravityModifier"].get<float>();
        if (d.contains("drag")) s.drag = d["drag"].get<float>();
        if (d.contains("rateOverTime")) s.rateOverTime = d["rateOverTime"].get<float>();
        for (const char* key : {"looping", "playOnAwake"}) {
            if (d.contains(key) && !d[key].is_boolean()) return fail(key, "expected true or false");
        }
        if (d.contains("looping")) s.looping = d["looping"].get<bool>();
        if (d.contains("playOnAwake")) s.playOnAwake = d["playOnAwake"].get<bool>();
        struct Range
        {
            const char* key;
            MinMaxFloat* value;
        };
        // The pointers lead into `s`, so one loop checks and stores all five ranges. Only the
        // lifetime has a lower limit, tested after the loop.
        for (Range r : {Range{"startLifetime", &s.startLifetime}, Range{"startSpeed", &s.startSpeed},
                        Range{"startSize", &s.startSize}, Range{"startRotation", &s.startRotation},
                        Range{"angularVelocity", &s.angularVelocity}}) {
            if (d.contains(r.key) && !ReadMinMax(d[r.key], *r.value)) {
                return fail(r.key, "expected a number or [min, max]");
            }
        }
        if (s.startLifetime.min <= 0 || s.startLifetime.max <= 0)
            return fail("startLifetime", "must be above 0");
        const char* COLOR_HINT = "expected [r, g, b(, a)] or \"#rrggbb(aa)\"";
        if (d.contains("startColor") && !ReadColor(d["startColor"], s.startColor))
            return fail("startColor", COLOR_HINT);
        if (d.contains("startColor2")) {
            if (!ReadColor(d["startColor2"], s.startColor2)) return fail("startColor2", COLOR_HINT);
            // Giving the second colour is what turns blending on; there is no separate key for it.
            s.randomBetweenColors = true;
        }
        if (d.contains("simulationSpace")) {
            std::string v = d["simulationSpace"].is_string() ? d["simulationSpace"].get<std::string>() : "";
            if (v == "local")
                s.simulationSpace = ParticleSimulationSpace::Local;
            else if (v == "world")
                s.simulationSpace = ParticleSimulationSpace::World;
            else
                return fail("simulationSpace", "expected \"local\" or \"world\"");
        }
        if (d.contains("maxParticles")) {
            // A whole number written as 20.0 is a floating-point value to the JSON library and is
            // refused.
            if (!d["maxParticles"].is_number_integer() || d["maxParticles"].get<int>() < 0 ||
                d["maxParticles"].get<int>() > MAX_PARTICLES_LIMIT) {
                return fail("maxParticles",
                            "expected a whole number from 0 to " + std::to_string(MAX_PARTICLES_LIMIT));
            }
            s.maxParticles = d["maxParticles"].get<int>();
        }
        if (d.contains("bursts")) {
            if (!d["bursts"].is_array()) return fail("bursts", "expected a list");
            for (size_t i = 0; i < d["bursts"].size(); ++i) {
                const json& b = d["bursts"][i];
                std::string path = "bursts[" + std::to_string(i) + "]";
                if (!b.is_object()) return fail(path, "expected an object");
                if (std::string unknown =
                        Internal::UnknownKeyError(b, {"time", "count", "cycles", "interval", "probability"});
                    !unknown.empty())
                    return fail(path, unknown);
                ParticleBurst burst;
                if (b.contains("time")) {
                    if (!b["time"].is_number() || b["time"].get<float>() < 0)
                        return fail(path + ".time", "expected seconds");
                    burst.time = b["time"].get<float>();
                }
                // A burst without "count" emits 10.
                MinMaxFloat count{10, 10};
                if (b.contains("count") &&
                    (!ReadMinMax(b["count"], count) || count.min < 0 || count.max < 0)) {
                    return fail(path + ".count", "expected a count or [min, max]");
                }
                // Fractions are cut off, so [2.9, 5.5] becomes 2 to 5. The two may be in either
                // order, as RunEmission sorts them.
                burst.minCount = static_cast<int>(count.min);
                burst.maxCount = static_cast<int>(count.max);
                if (b.contains("cycles")) {
                    if (!b["cycles"].is_number_integer() || b["cycles"].get<int>() < 1) {
                        return fail(path + ".cycles", "expected a whole number of at least 1");
                    }
                    burst.cycles = b["cycles"].get<int>();
                }
                if (b.contains("interval")) {
                    if (!b["interval"].is_number() || b["interval"].get<float>() < 0) {
                        return fail(path + ".interval", "expected seconds");
                    }
                    burst.repeatInterval = b["interval"].get<float>();
                }
                if (b.contains("probability")) {
                    if (!b["probability"].is_number()) return fail(path + ".probability", "expected 0 to 1");
                    // Values outside 0 to 1 are pulled into range, not refused.
                    burst.probability = Mathf::Clamp01(b["probability"].get<float>());
                }
                s.bursts.push_back(burst);
            }
        }
        if (d.contains("shape")) {
            const json& sh = d["shape"];
            if (!sh.is_object()) return fail("shape", "expected an object");
            if (std::string unknown = Internal::UnknownKeyError(sh, {"type", "radius", "angle"});
                !unknown.empty())
                return fail("shape", unknown);
            // A shape must name its type: a radius or an angle alone is an error.
            std::string type =
                sh.contains("type") && sh["type"].is_string() ? sh["type"].get<std::string>() : "";
            if (type == "sphere")
                s.shape = ParticleShapeType::Sphere;
            else if (type == "cone")
                s.shape = ParticleShapeType::Cone;
            else if (type == "none")
                s.shape = ParticleShapeType::None;
            else
                return fail("shape.type", "expected \"sphere\", \"cone\" or \"none\"");
            if (sh.contains("radius")) {
                if (!sh["radius"].is_number() || sh["radius"].get<float>() < 0)
                    return fail("shape.radius", "expected metres");
                s.shapeRadius = sh["radius"].get<float>();
            }
            if (sh.contains("angle")) {
                if (!sh["angle"].is_number()) return fail("shape.angle", "expected degrees");
                // The same limit as in EmitOne, so the stored angle is the one used.
                s.shapeAngle = Mathf::Clamp(sh["angle"].get<float>(), 0.0f, 89.0f);
            }
        }
        if (d.contains("sizeOverLifetime")) {
            const json& c = d["sizeOverLifetime"];
            if (!c.is_array()) return fail("sizeOverLifetime", "expected a list of [time, value]");
            for (const json& k : c) {
                if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number()) {
                    return fail("sizeOverLifetime", "expected a list of [time, value]");
                }
                // Keys are stored in the order of the list, which Evaluate relies on, so the
                // description must give them in ascending time. An empty list acts as if the key
                // were missing.
                s.sizeOverLifetime.keys.push_back({k[0].get<float>(), k[1].get<float>()});
            }
        }
        if (d.contains("colorOverLifetime")) {
            const json& c = d["colorOverLifetime"];
            if (!c.is_array()) return fail("colorOverLifetime", "expected a list of [time, colour]");
            for (const json& k : c) {
                Color col;
                if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !ReadColor(k[1], col)) {
                    return fail("colorOverLifetime", "expected a list of [time, colour]");
                }
                s.colorOverLifetime.keys.push_back({k[0].get<float>(), col});
            }
        }
        if (d.contains("stopAction")) {
            std::string v = d["stopAction"].is_string() ? d["stopAction"].get<std::string>() : "";
            if (v == "none")
                s.stopAction = ParticleSystemStopAction::None;
            else if (v == "disable")
                s.stopAction = ParticleSystemStopAction::Disable;
            else if (v == "destroy")
                s.stopAction = ParticleSystemStopAction::Destroy;
            else
                return fail("stopAction", "expected \"none\", \"disable\" or \"destroy\"");
        }
        if (d.contains("material")) {
            const json& m = d["material"];
            std::string materialError;
            if (m.is_string()) {
                s.material = RenderAssets::GetMaterial(m.get<std::string>(), materialError);
            } else {
                s.material = Material::FromDescription(m, contentRoot, materialError);
                // Only a material written inside the effect gets these defaults; a named one is
                // used as it stands. One that names its own shader also keeps its own blending.
                if (s.material && !m.contains("shader")) {
                    s.material->shader = ShaderType::Particles;
                    if (!m.contains("blend")) s.material->blendMode = BlendMode::Transparent;
                }
            }
            if (!s.material) return fail("material", materialError);
        }
    } catch (const json::exception& e) {
        // Turns a failed conversion in the JSON library into an ordinary error, with *this still
        // unchanged.
        return fail("", e.what());
    }
    *this = std::move(s);
    return true;
}

} // namespace Engine
