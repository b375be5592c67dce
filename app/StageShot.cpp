// sudsfire-content shot: stages as the player sees them, their travel and where taps reach, for reviewing
// content.
#include "app/StageShot.h"

#include "app/LevelHarness.h"
#include "app/ShotViews.h"
#include "engine/content/Assets.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/render/Window.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "game/level/BaseEnemy.h"
#include "game/level/LevelController.h"
#include "game/level/LevelStage.h"
#include "game/level/LevelsDatabase.h"
#include "game/level/TravelClearance.h"
#include "game/player/PlayerController.h"
#include "game/session/PhysicsHelper.h"
#include "game/shooting/ShootingController.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace Lumora::Sudsfire {

using namespace Engine;

namespace {

// Turns command-line requests into PNG pictures of game stages. The arguments become a list of
// jobs, whose level and stage upper limits are checked before a window opens; the game then starts
// once and a Shooter works through the jobs in order. For a job it loads the level if another one
// stands, places the player at the stage, lets some frames pass and reads the drawn frame back.
// The views share one camera, player and built level, so a view that disturbs them must restore
// them or have the level built again. Frames run undrawn except the last before a capture.
constexpr float FRAME = LevelHarness::FRAME;
constexpr int FIRST_SETTLE_FRAMES = 20; // the player placed, a few frames for animation and particles
constexpr int SETTLE_FRAMES = 3;        // for the pictures after the first, the level already standing
constexpr int RELOAD_SETTLE_FRAMES = 8; // after another level is built
constexpr int TRAVEL_FRAMES = 6;        // pictures in a travel strip
constexpr int TRAVEL_SHRINK = 2;        // each of them at half size

// One requested picture. Level and stage count from 1, so both are lowered by one wherever they
// index a list; a request without a stage gets stage 1, and one without --view gets the start
// view.
struct Job
{
    int level = 0, stage = 1;
    std::string out;
    std::string view = "start";
};

bool ParseNumber(const std::string& text, int& out)
{
    // Six digits at most keeps std::stoi from overflowing, and the digits-only test keeps it from
    // throwing on signs, letters or an empty string.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::stoi(text);
    return out >= 1;
}

bool IsView(const std::string& v)
{
    // Take tests for start, reach and path and treats whatever is left as travel, so a name added
    // here needs its own branch there.
    return v == "start" || v == "path" || v == "reach" || v == "travel";
}

/// LEVEL [STAGE] OUT.png [--view VIEW], once or more.
bool ParseJobs(const std::vector<std::string>& args, std::vector<Job>& jobs, std::string& error)
{
    for (size_t i = 0; i < args.size();) {
        Job job;
        if (!ParseNumber(args[i], job.level)) {
            error = "'" + args[i] + "' is no level number (from 1)";
            return false;
        }
        ++i;
        // The stage is optional, so an argument that parses as a number is taken as the stage: "3
        // 2 a.png" is level 3, stage 2, while "3 a.png" leaves stage at 1.
        if (i < args.size() && ParseNumber(args[i], job.stage)) ++i;
        // An option in the file name's place is refused, so "3 --view path" reports the missing
        // name rather than writing a picture called "--view".
        if (i >= args.size() || args[i].rfind("--", 0) == 0) {
            error = "level " + std::to_string(job.level) + ": wants the picture's file name (OUT.png)";
            return false;
        }
        job.out = args[i++];
        // The option belongs to the file name just before it. "3 2 a.png --view path 4 b.png"
        // gives two jobs, the second with the start view.
        if (i < args.size() && args[i] == "--view") {
            if (i + 1 >= args.size() || !IsView(args[i + 1])) {
                error = "--view wants start, path, reach or travel";
                return false;
            }
            job.view = args[i + 1];
            i += 2;
        }
        jobs.push_back(job);
    }
    // Reached with no jobs only when there were no arguments, since each pass of the loop either
    // adds a job or returns an error.
    if (jobs.empty()) error = "nothing to draw";
    return !jobs.empty();
}

std::optional<ShotImage> Capture(const ForwardRenderer& renderer)
{
    ShotImage image;
    image.rgba = renderer.ReadFramePixels(image.width, image.height);
    if (image.rgba.empty()) return std::nullopt;
    return image;
}

/// Frames of play with only the last one drawn: a software renderer takes most of a picture's time.
void Step(int frames)
{
    // Step(20) runs 19 undrawn frames and one drawn; Step(1) skips the loop and draws its single
    // frame. Drawing is left switched on afterwards.
    Application::headless = true;
    for (int i = 1; i < frames; ++i)
        Application::Step(FRAME);
    Application::headless = false;
    Application::Step(FRAME);
}

/// The travel from a stage: to the next stage's start point, or from the last one to its next-stage anchor.
std::vector<Vector3> TravelOf(const LevelStage& stage, const Transform*& end)
{
    LevelController* controller = LevelController::instance.Get();
    // The anchor stands unless a following stage exists, in which case that stage's start point
    // replaces it. The caller gets the chosen end too, because the travel view needs its rotation
    // for the arrival.
    end = stage.NextStagePosition();
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number on an empty
    // list.
    for (size_t i = 0; i + 1 < controller->levelStages.size(); ++i)
        if (controller->levelStages[i].Get() == &stage && controller->levelStages[i + 1])
            end = controller->levelStages[i + 1]->PlayerStartPosition();
    return LevelController::TravelPath(stage, end);
}

/// The closest approach of that travel, placed in the built level.
std::optional<TravelClearance> ClosestOf(const LevelData& data, int level, int stage, const LevelStage& built,
                                         const TravelBody& body)
{
    const int stages = static_cast<int>(data.Stages().size());
    // Stage counts from 1. With five stages, stage 3 looks for the measured travel from 3 to 4,
    // and stage 5 goes on to the template below. Measure takes a database, so the level is wrapped
    // in one of its own, which spares measuring the others.
    if (stage < stages) {
        LevelsDatabase one;
        one.levels.push_back(data);
        for (TravelClearance c : TravelClearanceCheck::Measure(one, body))
            if (c.fromStage == stage && c.toStage == stage + 1) return c;
        return std::nullopt;
    }
    // The last stage's travel to its anchor, measured on the template alone at the origin.
    GameObject* stageTemplate = data.Stages()[stage - 1];
    if (!stageTemplate) return std::nullopt;
    std::vector<TravelClearance> alone = TravelClearanceCheck::MeasureStage(*stageTemplate, body);
    // The second entry is the one used here; a shorter list means there is no closest approach to
    // show.
    if (alone.size() < 2) return std::nullopt;
    TravelClearance c = alone[1];
    // The template was measured at the origin, so its point has to go through the built stage's
    // transform to land where the stage stands in the level.
    c.position = built.transform()->TransformPoint(c.position);
    (void)level;
    return c;
}

// Takes the pictures one job at a time and remembers which level stands, so that jobs in a row on
// the same level need no rebuild. It holds references to the renderer and the database, which must
// outlive it.
class Shooter
{
public:
    Shooter(ForwardRenderer& renderer, const LevelsDatabase& levels, std::optional<TravelBody> body)
        : renderer(renderer), levels(levels), body(body)
    {}

    bool Take(const Job& job, int settle)
    {
        LevelController* controller = LevelController::instance.Get();
        PlayerController* player = PlayerController::GetPlayer();
        ShootingController* shooting = ShootingController::shootingController.Get();
        Camera* camera = shooting ? shooting->fpsCamera.Get() : nullptr;
        if (!controller || !player || !camera) return Fail(job, "the game has no level, player or camera");
        // Loaded starts at 0, which no parsed level equals, so the first job loads its level as
        // well.
        if (job.level != loaded) {
            controller->LoadLevel(job.level - 1);
            Step(1);
            LevelHarness::HidePages();
            loaded = job.level;
            // The larger count wins: the first job keeps its 20 frames, while a later job that
            // changes level goes from 3 to 8.
            settle = std::max(settle, RELOAD_SETTLE_FRAMES);
        }
        // Looked up after the load, since loading replaces the stages that stood before.
        LevelStage* stage = controller->levelStages[job.stage - 1].Get();
        if (!stage) return Fail(job, "the stage did not build");
        player->OnStageReached(*stage);
        Step(settle);
        // Start and reach are the same frame; the tint is painted on the captured pixels, so
        // nothing in the scene has to be undone.
        if (job.view == "start" || job.view == "reach") {
            std::optional<ShotImage> image = Capture(renderer);
            if (!image) return Fail(job, "nothing was drawn");
            if (job.view == "reach") DrawTapReach(*image, *camera, *stage);
            return Write(*image, job);
        }
        const Transform* end = nullptr;
        std::vector<Vector3> path = TravelOf(*stage, end);
        if (job.view == "path") return Path(job, *stage, *camera, path);
        return Travel(job, *stage, *player, path, end);
    }

private:
    ForwardRenderer& renderer;
    const LevelsDatabase& levels;
    // Empty when the player prefab is not found or gives no body. The path view then comes without
    // its overlay, and the travel view uses the live player's speed.
    std::optional<TravelBody> body;
    int loaded = 0;

    // Returns false so that a caller can report and give up in one statement.
    bool Fail(const Job& job, const std::string& why)
    {
        std::fprintf(stderr, "sudsfire-content shot: level %d, stage %d: %s\n", job.level, job.stage,
                     why.c_str());
        return false;
    }
    bool Write(const ShotImage& image, const Job& job)
    {
        if (!image.WritePng(job.out)) return Fail(job, "cannot write '" + job.out + "'");
        return true;
    }

    /// From above: the stage's floor and the travel over it.
    bool Path(const Job& job, LevelStage& stage, Camera& camera, const std::vector<Vector3>& path)
    {
        // These points only frame the view from above: the travel plus two opposite corners of
        // each floor collider's bounds, so the picture takes in the floor as well as the path.
        std::vector<Vector3> points = path;
        for (const Collider* c : stage.gameObject()->GetComponentsInChildren<Collider>(false))
            if (c->gameObject()->layer() == PhysicsHelper::LAYER_FLOOR) {
                Bounds b = c->bounds();
                points.push_back(b.min());
                points.push_back(b.max());
            }
        std::vector<Vector3> controls = stage.GetCameraPath();
        // The stage's own camera path is joined by the travel's last point, so the drawn controls
        // reach the destination. An empty path has no last point to add.
        if (!path.empty()) controls.push_back(path.back());
        ShootingController* shooting = ShootingController::shootingController.Get();
        GameObject* hand =
            shooting && shooting->handContainer ? shooting->handContainer->gameObject() : nullptr;
        Transform* t = camera.transform();
        // The camera's local pose and far plane are kept because later jobs look through this same
        // camera.
        const Vector3 position = t->localPosition();
        const Quaternion rotation = t->localRotation();
        const float far = camera.farClipPlane;
        if (hand) hand->SetActive(false);
        const Transform* start = stage.PlayerStartPosition();
        LookDownOn(camera, points, start ? start->forward() : Vector3::forward());
        // From high up the ground could lie beyond the far plane. At a height of 90 the plane goes
        // to at least 100; a plane already farther stays as it is.
        camera.farClipPlane = std::max(far, t->position().y + 10.0f);
        Step(2);
        std::optional<ShotImage> image = Capture(renderer);
        if (image && body) {
            std::optional<TravelClearance> closest =
                ClosestOf(levels.Levels()[job.level - 1], job.level, job.stage, stage, *body);
            DrawTravel(*image, camera, controls, path, *body, closest ? &*closest : nullptr);
            // A tight spot is printed as a note and does not fail the job: the picture is still
            // written and the exit code is unaffected.
            if (closest && closest->clearance < TravelClearanceCheck::MINIMUM_CLEARANCE) {
                // The measurement did not see the level's place in the full database, so the
                // number is filled in before it is printed.
                closest->level = job.level;
                std::printf("  too close: %s\n", closest->Describe().c_str());
            }
        }
        // Restored before the check for a missing image, so a failed capture does not leave the
        // camera overhead for the next job.
        t->SetLocalPositionAndRotation(position, rotation);
        camera.farClipPlane = far;
        if (hand) hand->SetActive(true);
        if (!image) return Fail(job, "nothing was drawn");
        return Write(*image, job);
    }

    /// Pictures along the travel, side by side, as the player sees the way.
    bool Travel(const Job& job, LevelStage& stage, PlayerController& player, const std::vector<Vector3>& path,
                const Transform* end)
    {
        // The stage's enemies are down by the time the player leaves; the level is built afresh after.
        for (const Ref<BaseEnemy>& e : stage.Enemies())
            if (e) e->gameObject()->SetActive(false);
        // Forgetting the level makes the next job rebuild it, even for the same number, which
        // brings back the enemies switched off here. It is set before the captures, so it also
        // holds when one of them fails.
        loaded = 0;
        Transform* t = player.transform();
        const float speed = body ? body->movementSpeed : player.movementSpeed;
        // The whole walk is worked out from the player's present pose before the loop below starts
        // moving the player.
        std::vector<TravelPose> poses = TravelClearanceCheck::Walk(path, t->position(), t->rotation(), speed);
        ShotImage strip;
        for (int k = 0; k < TRAVEL_FRAMES; ++k) {
            // Spaces the pictures evenly by distance, not by time: over 30 metres the six fall at
            // 0, 6, 12, 18, 24 and 30.
            float want = poses.back().travelled * static_cast<float>(k) / (TRAVEL_FRAMES - 1);
            // Finds the first pose at or past the wanted distance; the binary search relies on
            // travelled never decreasing along the walk.
            auto at = std::lower_bound(poses.begin(), poses.end(), want,
                                       [](const TravelPose& p, float d) { return p.travelled < d; });
            // Rounding can put the wanted distance just past the last pose, in which case the last
            // pose serves.
            const TravelPose& pose = at == poses.end() ? poses.back() : *at;
            // The last picture is the arrival, turned to the next start point's facing.
            if (k == TRAVEL_FRAMES - 1 && end)
                t->SetPositionAndRotation(end->position(), end->rotation());
            else
                t->SetPositionAndRotation(pose.position, pose.rotation);
            Step(2);
            std::optional<ShotImage> frame = Capture(renderer);
            if (!frame) return Fail(job, "nothing was drawn");
            ShotImage small = frame->Shrunk(TRAVEL_SHRINK);
            // The first picture sets the strip's size, so the others must match it. Pictures 270
            // pixels wide make 6 * 270 + 5 * 2 = 1630, and the fill value shows through in the
            // two-pixel gaps.
            if (strip.rgba.empty()) {
                strip.width = small.width * TRAVEL_FRAMES + (TRAVEL_FRAMES - 1) * 2;
                strip.height = small.height;
                strip.rgba.assign(static_cast<size_t>(strip.width) * strip.height * 4, 40);
            }
            // Left edge of picture k, gaps included: with 270-pixel pictures, the third starts at
            // 2 * 272 = 544. Rows are copied one by one because the strip's rows are longer than
            // the picture's.
            const int x0 = k * (small.width + 2);
            for (int y = 0; y < small.height; ++y)
                std::copy_n(&small.rgba[static_cast<size_t>(y) * small.width * 4], small.width * 4,
                            &strip.rgba[(static_cast<size_t>(y) * strip.width + x0) * 4]);
        }
        return Write(strip, job);
    }
};

} // namespace

int RunStageShot(const std::vector<std::string>& args)
{
    std::vector<Job> jobs;
    std::string error;
    if (!ParseJobs(args, jobs, error)) {
        std::fprintf(
            stderr,
            "sudsfire-content shot: %s; wants LEVEL [STAGE] OUT.png [--view start|path|reach|travel], "
            "repeatable\n",
            error.c_str());
        return 2;
    }
    auto levels = Assets::Load<LevelsDatabase>(LevelsDatabase::ASSET_NAME);
    if (!levels) {
        std::fprintf(stderr, "sudsfire-content shot: %s\n", levels.error().ToString().c_str());
        return 1;
    }
    const int count = static_cast<int>(levels.value()->Levels().size());
    // Every job is checked before the first is drawn, so a level or stage number too high late in
    // the list stops the run before the game starts. The level is tested first because it indexes
    // the list that gives the stage count.
    for (const Job& job : jobs) {
        if (job.level > count) {
            std::fprintf(stderr, "sudsfire-content shot: level %d: the game has %d levels\n", job.level,
                         count);
            return 1;
        }
        const int stages = static_cast<int>(levels.value()->Levels()[job.level - 1].Stages().size());
        if (job.stage > stages) {
            std::fprintf(stderr, "sudsfire-content shot: stage %d: level %d has %d stages\n", job.stage,
                         job.level, stages);
            return 1;
        }
    }

    WindowSettings settings;
    settings.hidden = true;
    std::unique_ptr<Window> window = Window::Open(settings);
    if (!window) {
        std::fprintf(
            stderr,
            "sudsfire-content shot: no display or GL 3.3 context to draw with (run it under xvfb-run)\n");
        return 1;
    }
    Application::headless = false;
    ForwardRenderer* renderer = ForwardRenderer::Install();
    // Stays 1 unless the game reaches its menu; after that, only a failed job sets it back to 1.
    int code = 1;
    {
        // The inner block ends the harness's life after the application has quit and the renderer
        // is uninstalled, but before the window is closed.
        LevelHarness harness("sudsfire-shot", jobs.front().level);
        // The loading screen is not drawn.
        Application::headless = true;
        const bool started = harness.Start();
        Application::headless = false;
        if (!started) {
            std::fprintf(stderr, "sudsfire-content shot: the game did not reach level %d's menu\n",
                         jobs.front().level);
        } else {
            std::optional<TravelBody> body;
            if (GameObject* player = Assets::GetPrefab("prefabs/player"))
                body = TravelBody::FromPrefab(*player, error);
            Shooter shooter(*renderer, *levels.value(), body);
            code = 0;
            for (size_t i = 0; i < jobs.size(); ++i) {
                const Job& job = jobs[i];
                auto started = std::chrono::steady_clock::now();
                // A failed job marks the exit code and the loop goes on, so the remaining pictures
                // are still attempted.
                if (!shooter.Take(job, i == 0 ? FIRST_SETTLE_FRAMES : SETTLE_FRAMES)) {
                    code = 1;
                    continue;
                }
                double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
                std::printf("level %d, stage %d of %zu, %s view: %s (%.2f s)\n", job.level, job.stage,
                            levels.value()->Levels()[job.level - 1].Stages().size(), job.view.c_str(),
                            job.out.c_str(), seconds);
                std::fflush(stdout);
            }
        }
        Application::QuitNow();
        ForwardRenderer::Uninstall();
    }
    // Closed last because the renderer's GL work, its teardown included, needs the window's
    // context.
    window.reset();
    return code;
}

} // namespace Lumora::Sudsfire
