/*
 * Plays a run of levels by injecting taps and the Escape key, one decision per BeforeFrame call.
 * The call works out which screen is up, taps through menus, consent and adverts, and hands the
 * playing screen to Play, which looks for targets and taps one when its reaction time has passed.
 * A try opens in StartTry and is lost through LoseTry; EndLevel records the level's result and
 * either moves on or sets finished, after which BeforeFrame does nothing. Three clocks are kept
 * apart: unscaled time for reactions and stalls, game time for tries, wall time for levels.
 */
#include "game/bot/Bot.h"

#include "game/bot/FingerAim.h"

#include "core/ads/AdsDummyController.h"
#include "core/ads/GDPRPanel.h"
#include "core/startup/GameLoading.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/level/LevelController.h"
#include "game/shooting/GunBehaviour.h"
#include "game/shooting/ShootingController.h"
#include "ui/framework/UIController.h"
#include "ui/pages/UIComplete.h"
#include "ui/pages/UIGame.h"
#include "ui/pages/UIGameOver.h"
#include "ui/pages/UIMainMenu.h"
#include "ui/pages/UIPauseMenu.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace Lumora::Sudsfire {

using namespace Engine;

namespace {

// Twenty looks a second holds at 60 frames a second.
constexpr int LOOK_EVERY_FRAMES = 3;      // the bot takes in the screen twenty times a second
// Over three frames at 60 a second this allows a drift of about 0.04 metres a second.
constexpr float STILL_DISTANCE = 0.002f;  // metres the camera may drift between looks and count as still
constexpr float TAP_JITTER_PIXELS = 2.0f; // a finger is not exact
constexpr float MENU_TAP_X = 0.5f;        // where on the menu's free middle the starting tap goes
constexpr float MENU_TAP_Y = 0.52f;
constexpr float CASUAL_REACTION_SECONDS = 0.45f; // a person who is not braced for the next enemy
// How much later than its reaction time the bot taps something new: the skilled player is steady, the
// casual one less so.
constexpr float SKILLED_REACTION_SPREAD[2] = {-0.03f, 0.12f};
// Added to the casual reaction of 0.45 s this gives waits from 0.35 to 0.75 s.
constexpr float CASUAL_REACTION_SPREAD[2] = {-0.1f, 0.3f};

// Seconds on the steady clock, which setting the system time does not move. The starting point
// means nothing, so use differences only.
double WallNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// The live page of a class, looked up quietly: before the pages are set up there is none.
template <class T> T* Page()
{
    UIController* ui = UIController::Instance();
    if (!ui) return nullptr;
    for (const Ref<UIPage>& page : ui->pages)
        if (T* found = dynamic_cast<T*>(page.Get())) return found;
    return nullptr;
}

// Takes null as not shown, so a failed Page lookup can be passed straight in.
bool Shown(const UIPage* page)
{
    return page && page->IsPageDisplayed();
}

// The centre is later tapped as a screen point, so this relies on the canvas's world units being
// screen pixels. A widget without a RectTransform yields a default Vector2.
Vector2 CentreOf(const Component* widget)
{
    auto* rect = dynamic_cast<const RectTransform*>(widget->transform());
    return rect ? rect->worldRect().center() : Vector2{};
}

bool Tappable(const Button* button)
{
    return button && button->gameObject()->activeInHierarchy() && button->IsInteractable();
}

/// The first button below `root` whose authored click calls `method`.
Button* ButtonCalling(GameObject* root, std::string_view method)
{
    // Null is allowed, so the result of a failed lookup can be passed as the root.
    if (!root) return nullptr;
    for (Button* button : root->GetComponentsInChildren<Button>())
        for (const ActionEntry& entry : button->onClickActions.entries)
            if (entry.method == method) return button;
    return nullptr;
}

template <class T> T* FindInScene(Scene& scene)
{
    for (GameObject* root : scene.GetRootGameObjects())
        if (T* found = root->GetComponentInChildren<T>()) return found;
    return nullptr;
}

GDPRPanel* OpenConsentPanel()
{
    for (const auto& task : GameLoading::loadingTasks())
        if (auto* consent = dynamic_cast<GDPRLoadingTask*>(task.get()))
            if (GDPRPanel* panel = consent->Panel(); panel && panel->gameObject()->activeInHierarchy())
                return panel;
    return nullptr;
}

GameObject* OpenInterstitial()
{
    AdsDummyController* ads = FindInScene<AdsDummyController>(SceneManager::persistentScene());
    if (!ads || !ads->interstitialObject || !ads->interstitialObject->activeInHierarchy()) return nullptr;
    return ads->interstitialObject.Get();
}

UIPauseMenu* PauseMenu()
{
    return FindInScene<UIPauseMenu>(SceneManager::GetActiveScene());
}

// The shooting camera comes first, as shots are fired through it; the main camera stands in while
// there is no shooting controller or it has no camera.
Camera* Eyes()
{
    if (ShootingController* shooting = ShootingController::shootingController.Get())
        if (Camera* camera = shooting->fpsCamera.Get()) return camera;
    return Camera::main();
}

// Counted from 1 for the printed lines: index 2 gives stage 3. 0 means no level is loaded.
int CurrentStageNumber()
{
    LevelController* level = LevelController::instance.Get();
    return level ? level->CurrentStageIndex + 1 : 0;
}

// 0 when no level is loaded; EndLevel takes 0 as not yet known and asks again.
int StageCount()
{
    LevelController* level = LevelController::instance.Get();
    return level ? static_cast<int>(level->levelStages.size()) : 0;
}

std::string Seconds(double s)
{
    // Two decimals, so 7.5 becomes "7.50"; snprintf cuts an overlong number short instead of
    // writing past the buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", s);
    return text;
}

} // namespace

// All jitter is drawn from this one generator, so a seed repeats the same sequence of draws as
// long as the order of the Jitter calls stays the same.
Bot::Bot(const Settings& s, std::function<void(const std::string&)> printer)
    : settings(s), print(std::move(printer)), random(s.seed ^ 0x5eedb075ull)
{
    levelNumber = settings.firstLevel;
    current.level = levelNumber;
    // The first level's wall time starts here, so it includes start-up loading and the menu.
    levelStartWall = WallNow();
}

Bot::Settings Bot::Settings::For(Player player)
{
    Settings s;
    s.player = player;
    if (player == Player::Casual) s.reactionSeconds = CASUAL_REACTION_SECONDS;
    return s;
}

const char* Bot::PlayerName(Player player)
{
    return player == Player::Casual ? "casual" : "skilled";
}

float Bot::Jitter(float low, float high)
{
    return std::uniform_real_distribution<float>(low, high)(random);
}

// Spreads the point by up to two pixels each way, without holding it to the screen. The braces fix
// the order of the draws, x before y, which keeps seeded runs repeatable.
void Bot::Tap(Vector2 p)
{
    const Vector2 at{p.x + Jitter(-TAP_JITTER_PIXELS, TAP_JITTER_PIXELS),
                     p.y + Jitter(-TAP_JITTER_PIXELS, TAP_JITTER_PIXELS)};
    // Counts menu taps too, unlike current.taps, which Play raises for shots at targets.
    ++tapCount;
    if (settings.tap)
        settings.tap(at);
    else
        Input::InjectTap(at);
}

// Adds no jitter, since TapAsPerson has already put the miss into the point.
void Bot::TapAt(Vector2 p)
{
    // A finger that misses past the edge taps the edge.
    const float right = static_cast<float>(std::max(Engine::Screen::width() - 1, 0));
    // On a screen 1080 pixels wide the last column is 1079. The floor at 0 keeps the clamp's
    // bounds in order when the screen has no size, which std::clamp requires.
    const float top = static_cast<float>(std::max(Engine::Screen::height() - 1, 0));
    const Vector2 at{std::clamp(p.x, 0.0f, right), std::clamp(p.y, 0.0f, top)};
    ++tapCount;
    if (settings.tap)
        settings.tap(at);
    else
        Input::InjectTap(at);
}

// Drawn once per sighting and stored by Play; drawing anew each frame would let a target become
// ready by a lucky draw.
double Bot::ReadyAfterSight(double now)
{
    const float* spread = Casual() ? CASUAL_REACTION_SPREAD : SKILLED_REACTION_SPREAD;
    return now + settings.reactionSeconds + Jitter(spread[0], spread[1]);
}

void Bot::TapAsPerson(const Camera& camera, const BotVision::Target& target)
{
    TapAt(FingerAim::Miss(FingerAim::VisibleCentre(camera, target), settings.aimErrorMillimetres,
                          Engine::Screen::dpi(), random));
}

// Has to be called frame after frame with the same widget: the first call starts the wait, and a
// later one taps. With a reaction of 0.45 s the tap falls 0.45 to 0.70 s after first sight. The
// pointer is compared, never followed, so any stable address will do as identity.
void Bot::TapWidget(const void* widget, Vector2 centre, double now)
{
    if (widget != widgetInView) {
        widgetInView = widget;
        widgetReadyAt = now + settings.reactionSeconds + Jitter(0.0f, 0.25f);
        return;
    }
    if (now < widgetReadyAt) return;
    Tap(centre);
    widgetInView = nullptr; // the next sight of it (if the tap did nothing) waits again
}

// The order decides when several screens are up at once: overlays that would catch the tap come
// before the pages below them. When nothing is recognised the answer is Loading, on which the bot
// just waits.
Bot::Screen Bot::LookAtScreen() const
{
    if (OpenInterstitial()) return Screen::Interstitial;
    if (OpenConsentPanel()) return Screen::Consent;
    if (GameLoading::isLoading()) return Screen::Loading;
    if (UIPauseMenu* pause = PauseMenu(); pause && pause->GamePaused()) return Screen::Paused;
    if (Shown(Page<UIComplete>())) return Screen::Complete;
    if (Shown(Page<UIGameOver>())) return Screen::GameOver;
    if (Shown(Page<UIMainMenu>())) return Screen::Menu;
    if (Shown(Page<UIGame>())) return Screen::Playing;
    return Screen::Loading;
}

void Bot::BeforeFrame()
{
    if (finished) return;
    // Unscaled, so that reaction waits still run out while the game's own time is stopped.
    const double now = Time::unscaledTime;
    const Screen screen = LookAtScreen();
    const Screen before = lastScreen;
    lastScreen = screen;

    // A try begins on entering the playing screen, not on each frame of it. Coming back from a
    // pause continues the running try.
    if (screen == Screen::Playing && before != Screen::Playing && !tryRunning) StartTry(now);
    // Adds the try's time before the switch below, because EndLevel reads levelGameSeconds there.
    // A pause leaves the try open.
    if (tryRunning && screen != Screen::Playing && screen != Screen::Paused) {
        levelGameSeconds += Time::time - tryStartGame;
        tryRunning = false;
    }

    switch (screen) {
    case Screen::Loading:
        break;
    case Screen::Interstitial:
        if (Button* close = ButtonCalling(OpenInterstitial(), "CloseInterstitialButton"); Tappable(close))
            TapWidget(close, CentreOf(close), now);
        break;
    case Screen::Consent:
        // LookAtScreen found this panel in the same call, so it is used without a null check.
        if (GDPRPanel* panel = OpenConsentPanel(); Tappable(panel->acceptButton.Get()))
            TapWidget(panel->acceptButton.Get(), CentreOf(panel->acceptButton.Get()), now);
        break;
    case Screen::Menu:
        levelReported = false;
        // The page itself serves as the widget's identity, as the tap goes to a free spot and not
        // to a button.
        TapWidget(Page<UIMainMenu>(),
                  {Engine::Screen::width() * MENU_TAP_X, Engine::Screen::height() * MENU_TAP_Y}, now);
        break;
    case Screen::Playing:
        Play(now);
        break;
    case Screen::Paused:
        // A pause the bot asked for leads to a restart; any other is resumed.
        if (pauseRequested) {
            if (Button* restart = ButtonCalling(PauseMenu()->pauseMenu.Get(), "RestartGame");
                Tappable(restart))
                TapWidget(restart, CentreOf(restart), now);
        } else if (Button* resume = ButtonCalling(PauseMenu()->pauseMenu.Get(), "ResumeGame");
                   Tappable(resume)) {
            TapWidget(resume, CentreOf(resume), now);
        }
        break;
    case Screen::Complete: {
        // The page stays up for many frames, and the flag lets the level be recorded on the first
        // of them. StartTry or the menu clears it.
        if (!levelReported) {
            levelReported = true;
            EndLevel(true);
            if (finished) return;
        }
        auto* complete = Page<UIComplete>();
        CanvasGroup* group = complete->continueButtonGroup.Get();
        // The continue button is left alone until its group is active and takes input.
        if (group && group->gameObject()->activeInHierarchy() && group->interactable) {
            Button* button = group->GetComponentInChildren<Button>();
            if (Tappable(button)) TapWidget(button, CentreOf(button), now);
        }
        break;
    }
    case Screen::GameOver: {
        // BeforeFrame has already closed the try, so LoseTry adds no time here. The replay button
        // below starts the next try, hence no restart through the pause menu.
        if (!levelReported) {
            levelReported = true;
            LoseTry("the player died", false);
            if (finished) return;
        }
        auto* gameOver = Page<UIGameOver>();
        if (Tappable(gameOver->replayButton.Get()))
            TapWidget(gameOver->replayButton.Get(), CentreOf(gameOver->replayButton.Get()), now);
        break;
    }
    }
}

void Bot::StartTry(double now)
{
    tryRunning = true;
    pauseRequested = false;
    levelReported = false;
    tryStartGame = Time::time;
    // Starts the stall clock afresh; a value from the last try could fail this one at once.
    lastTargetSeen = now;
    nextTapAllowed = now;
    // A full count makes the first Play of the try look at once.
    framesSinceLook = LOOK_EVERY_FRAMES;
    readyAt.clear();
    lastTappedAt.clear();
    seen.clear();
    cameraStill = false;
    current.tries += 1;
    current.stages = StageCount();
}

void Bot::Play(double now)
{
    // Comes before the tryRunning test, because LoseTry has already ended the try. Escape is
    // pressed again on each playing frame until the pause screen is seen.
    if (pauseRequested) {
        Input::InjectKeyDown(KeyCode::Escape);
        Input::InjectKeyUp(KeyCode::Escape);
        return;
    }
    if (!tryRunning) return;
    // Measured in game time, while the stall limit below runs on unscaled time.
    if (Time::time - tryStartGame > settings.tryLimitSeconds) {
        LoseTry("not cleared in " + Seconds(settings.tryLimitSeconds) + " s of game time", true);
        return;
    }
    Camera* camera = Eyes();
    if (!camera) return;

    if (++framesSinceLook >= LOOK_EVERY_FRAMES) {
        framesSinceLook = 0;
        Vector3 position = camera->transform()->position();
        // Compares with the position at the previous look, not the previous frame.
        cameraStill = (position - lastCameraPosition).magnitude() < STILL_DISTANCE;
        lastCameraPosition = position;
        seen = BotVision::Look(*camera);
        // Reaction: a target is tapped only once it has been in view for a while; one that goes out of
        // view is reacted to afresh when it comes back.
        std::map<int, double> stillReady;
        for (const BotVision::Target& t : seen) {
            auto it = readyAt.find(t.id);
            stillReady[t.id] = it != readyAt.end() ? it->second : ReadyAfterSight(now);
        }
        readyAt = std::move(stillReady);
        // A moving camera counts as progress, so a walk between stages with nothing in view is no
        // stall.
        if (!seen.empty() || !cameraStill) lastTargetSeen = now;
    }
    if (now - lastTargetSeen > settings.stallSeconds) {
        LoseTry("nothing to tap for " + Seconds(settings.stallSeconds) + " s", true);
        return;
    }
    // Between looks the targets' screen points are up to two frames old, so tapping while the
    // camera moves would miss.
    if (!cameraStill || now < nextTapAllowed) return;

    // Buttons first (a burst pipe takes enemies with it), then the nearest.
    const BotVision::Target* pick = nullptr;
    for (const BotVision::Target& t : seen) {
        // The same look fills seen and readyAt, so the id is present; a missing one would be
        // inserted as 0 and count as ready.
        if (now < readyAt[t.id]) continue;
        if (auto last = lastTappedAt.find(t.id);
            last != lastTappedAt.end() && now < last->second + settings.retapSeconds)
            continue;
        // A button at 20 metres beats an enemy at 5; between two of a kind the nearer wins, and on
        // a tie the one seen first stays.
        auto better = [](const BotVision::Target& a, const BotVision::Target& b) {
            bool aButton = a.kind == BotVision::Kind::Button, bButton = b.kind == BotVision::Kind::Button;
            if (aButton != bButton) return aButton;
            return a.distance < b.distance;
        };
        if (!pick || better(t, *pick)) pick = &t;
    }
    if (!pick) return;
    if (Casual()) {
        TapAsPerson(*camera, *pick);
        current.taps += 1;
        lastTappedAt[pick->id] = now;
        nextTapAllowed = now + settings.minTapInterval + Jitter(0.0f, 0.08f);
        // With a chance of 0.25 about one tap in four is followed by an extra wait; 0 never adds
        // one.
        if (Jitter(0.0f, 1.0f) < settings.hesitateChance)
            nextTapAllowed += Jitter(settings.hesitateMinSeconds, settings.hesitateMaxSeconds);
        return;
    }
    // The target's own screen point is the fallback when AimFor finds no aim. Likewise the
    // camera's position stands in for the muzzle when there is no gun or shoot point.
    Vector2 where = pick->screen;
    Vector3 muzzle = camera->transform()->position();
    if (ShootingController* shooting = ShootingController::shootingController.Get())
        if (GunBehaviour* gun = shooting->gunBehaviour.Get(); gun && gun->ShootPoint())
            muzzle = gun->ShootPoint()->position();
    if (std::optional<Vector2> aim = BotVision::AimFor(*camera, *pick, muzzle)) where = *aim;
    Tap(where);
    current.taps += 1;
    lastTappedAt[pick->id] = now;
    nextTapAllowed = now + settings.minTapInterval + Jitter(0.0f, 0.08f);
}

// Closes a try that failed and picks what follows: another try, or the end of the run once the
// tries are used up.
void Bot::LoseTry(const std::string& why, bool restartThroughPause)
{
    // Play calls this with the try still open, the game-over screen with it closed; the test keeps
    // the time from being added twice.
    if (tryRunning) {
        levelGameSeconds += Time::time - tryStartGame;
        tryRunning = false;
    }
    current.failedStage = CurrentStageNumber();
    current.failure = why;
    print("level " + std::to_string(levelNumber) + ": try " + std::to_string(current.tries) +
          " lost at stage " + std::to_string(current.failedStage) + " of " + std::to_string(current.stages) +
          " (" + why + ")");
    // StartTry has already counted this try, so with maxTries 3 the third loss fails the level.
    if (current.tries >= settings.maxTries) {
        EndLevel(false);
        return;
    }
    pauseRequested = restartThroughPause;
}

void Bot::EndLevel(bool cleared)
{
    current.cleared = cleared;
    current.gameSeconds = levelGameSeconds;
    double wall = WallNow();
    // Covers everything since the level began, with menus and lost tries, whereas gameSeconds sums
    // the tries alone.
    current.wallSeconds = wall - levelStartWall;
    if (current.stages == 0) current.stages = StageCount();
    print(FormatLine(current));
    results.push_back(current);
    // One failed level ends the whole run, with exit code 1.
    if (!cleared) {
        finished = true;
        exitCode = 1;
        return;
    }
    levelNumber += 1;
    // lastLevel is played too: from 3 to 5 means levels 3, 4 and 5.
    if (levelNumber > settings.lastLevel) {
        finished = true;
        return;
    }
    current = LevelResult{};
    current.level = levelNumber;
    levelGameSeconds = 0;
    // Reuses the reading taken above, so no time falls between two levels.
    levelStartWall = wall;
}

// Gives, for example, "level 3: cleared, 1 tap, 4 stages, 2 tries, 41.50 s game, 60.25 s wall".
// The stage and reason of a lost try stay in the record after a later success but are printed for
// a failed level only.
std::string Bot::FormatLine(const LevelResult& r)
{
    std::string line = "level " + std::to_string(r.level) + ": ";
    if (r.cleared)
        line += "cleared";
    else
        line += "FAILED at stage " + std::to_string(r.failedStage) + " (" + r.failure + ")";
    line += ", " + std::to_string(r.taps) + (r.taps == 1 ? " tap, " : " taps, ") + std::to_string(r.stages) +
            (r.stages == 1 ? " stage, " : " stages, ") + std::to_string(r.tries) +
            (r.tries == 1 ? " try, " : " tries, ") + Seconds(r.gameSeconds) + " s game, " +
            Seconds(r.wallSeconds) + " s wall";
    return line;
}

} // namespace Lumora::Sudsfire
