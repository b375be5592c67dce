/*
 * Creates start-up runners and checks what they set up: modules, frame rate, audio, and the saves
 * written when the game loses focus or ends. A test first hands over its module list with
 * UseModules, because MakeRunner runs the first half of every module at once; the next frame runs
 * the second half. The save tests change a value, trigger a save point and read the file back from
 * the disk. Runner, controllers and platform settings are static, so tests that loop over cases
 * call TearDown and SetUp before each one.
 */
#include "tests/core/startup/StartupFixture.h"

#include "core/audio/AudioController.h"
#include "core/save/SaveFileFormat.h"
#include "core/save/SaveKeyHash.h"
#include "core/save/Serializer.h"
#include "core/save/SimpleSaveObjects.h"
#include "core/startup/AudioControllerInitModule.h"
#include "core/startup/PrefsInitModule.h"
#include "core/startup/TemplateInitModule.h"
#include "engine/content/Assets.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Scene.h"

#include <chrono>
#include <thread>

using namespace Lumora;
using Engine::GameObject;
using Engine::Object;
using Engine::RefreshRate;
using Engine::SceneManager;
using Engine::Screen;
using Lumora::Testing::ReadyReporter;
using Lumora::Testing::RecordingInitModule;

namespace {

// Adds nothing to its base; it gives these tests a suite name of their own.
class InitialiserTest : public Lumora::Testing::StartupFixture
{
};

// The first half is checked with no frame stepped, the second after exactly one. Each half goes
// through the whole list before the other begins, so A and B alternate within a half and are not
// finished one by one.
TEST_F(InitialiserTest, ModulesRunInListOrderInTwoHalves)
{
    UseModules(List(Recorder("A"), Recorder("B")));
    MakeRunner();
    EXPECT_EQ(RecordingInitModule::calls, (std::vector<std::string>{"create A", "create B"}));
    EXPECT_TRUE(Initialiser::IsInititalized());
    EXPECT_FALSE(Initialiser::IsStartInitialized());
    // The list above names only the two recorders; the tween engine is there because UseModules
    // was not told to leave it out. An ASSERT, since the next line uses the pointer.
    ASSERT_NE(Tween::instance, nullptr);
    EXPECT_EQ(Tween::instance->gameObject(), Initialiser::InitialiserGameObject());

    StepFrames(1);
    // The record keeps growing, so this also shows that the first half did not run again.
    EXPECT_EQ(RecordingInitModule::calls,
              (std::vector<std::string>{"create A", "create B", "start A", "start B"}));
    EXPECT_TRUE(Initialiser::IsStartInitialized());
    EXPECT_NE(AudioController::audioListener(), nullptr);
    // The runner and what lives on it survive scene loads.
    EXPECT_EQ(Initialiser::InitialiserGameObject()->scene(), &SceneManager::persistentScene());
}

// Takes the game through a full load, returns to the first scene so that a second runner appears,
// and then destroys both, the second one first.
TEST_F(InitialiserTest, ASecondRunnerIsInertAndItsEndKeepsTheFirstOnesState)
{
    UseModules(List(Recorder("A")));
    // The game reports ready without delay, so the three seconds below cover the minimum time of
    // the loading screen and the load is over when the asserts run.
    ReadyReporter::framesBeforeReady = 0;
    RegisterScenes();
    StepSeconds(3.0f);
    ASSERT_EQ(SceneManager::GetActiveScene().name(), "Game");
    ASSERT_FALSE(GameLoading::isLoading());
    GameObject* first = Initialiser::InitialiserGameObject();
    ASSERT_NE(first, nullptr);
    // Counts from here on, after the first load has ended, so any event must come from the second
    // runner.
    int loadEvents = 0;
    GameLoading::OnLoading.Add([&](float, const std::string&) { ++loadEvents; });

    // Back to the first scene: it builds a runner of its own.
    SceneManager::LoadScene(0);
    StepFrames(3);
    // Read only after the frames have run: the reloaded scene has replaced the pointer by then.
    // The two asserts that follow make sure that the rest of the test really looks at a second
    // object.
    Initialiser* second = lastRunner;
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->gameObject(), first);
    // One entry per half: the second runner has run no module.
    EXPECT_EQ(RecordingInitModule::calls, (std::vector<std::string>{"create A", "start A"}));
    EXPECT_EQ(loadEvents, 0);
    EXPECT_FALSE(GameLoading::isLoading());
    EXPECT_EQ(Initialiser::InitialiserGameObject(), first);
    // Modules run again would have put a second tween engine on the first runner's object.
    EXPECT_EQ(first->GetComponents<Tween>().size(), 1u);
    // Long enough for a load to reach the game scene, as it did above. Still being in "Loading"
    // shows that none was started.
    StepSeconds(3.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Loading");

    // The order matters: the end of the second runner must leave the flag set, and only the end of
    // the first may clear it. A frame is stepped before each check so that the object is gone.
    Object::Destroy(second->gameObject());
    StepFrames(1);
    EXPECT_TRUE(Initialiser::IsInititalized());
    Object::Destroy(first);
    StepFrames(1);
    EXPECT_FALSE(Initialiser::IsInititalized());
    // The second half stays done for the process.
    EXPECT_TRUE(Initialiser::IsStartInitialized());
}

// The display's rate is used only if the settings ask for it and the ratio gives a usable number;
// otherwise the default rate applies.
TEST_F(InitialiserTest, TheFrameRateFollowsTheDisplayWhenAskedAndKnown)
{
    struct Case
    {
        bool automatic;
        // Empty when the platform does not know the rate.
        std::optional<RefreshRate> display;
        AllowedFrameRates defaultRate;
        int expected;
    };
    // 60000/1001 is 59.94 and gives 59, so the ratio is cut and not rounded. A zero on either side
    // of the ratio falls back to the default, 60 and 120 here. In the last case the display says
    // 120, but automatic is off and 30 wins.
    const Case CASES[] = {
        {true, RefreshRate{120, 1}, AllowedFrameRates::Rate60, 120},
        {true, std::nullopt, AllowedFrameRates::Rate90, 90},
        {true, RefreshRate{60000, 1001}, AllowedFrameRates::Rate30, 59},
        {true, RefreshRate{0, 1}, AllowedFrameRates::Rate60, 60},
        {true, RefreshRate{144, 0}, AllowedFrameRates::Rate120, 120},
        {false, RefreshRate{120, 1}, AllowedFrameRates::Rate30, 30},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE("expected " + std::to_string(c.expected));
        // The framework has already called SetUp once and will call TearDown after the last case,
        // so each round starts by ending the previous one.
        TearDown();
        SetUp();
        UseModules();
        // Has to come before MakeRunner: the runner applies the rate while it is being made, and
        // the checks below step no frame.
        Screen::SetRefreshRateRatio(c.display);
        ScreenSettings screen;
        screen.setFrameRateAutomatically = c.automatic;
        screen.defaultFrameRate = c.defaultRate;
        screen.sleepTimeout = 45;
        MakeRunner(screen);
        EXPECT_EQ(Screen::targetFrameRate(), c.expected);
        EXPECT_EQ(Screen::sleepTimeout(), 45);
    }
    // A second runner still applies its own screen settings.
    ScreenSettings other;
    // The display still reports 120 from the last case. Getting 30 shows that these settings, with
    // automatic left at its default, do not follow it.
    other.defaultFrameRate = AllowedFrameRates::Rate30;
    other.sleepTimeout = Engine::SleepTimeout::NeverSleep;
    MakeRunner(other);
    EXPECT_EQ(Screen::targetFrameRate(), 30);
    EXPECT_EQ(Screen::sleepTimeout(), Engine::SleepTimeout::NeverSleep);
}

TEST_F(InitialiserTest, FrameRatesInContentAreNamesOrAllowedNumbers)
{
    struct Case
    {
        const char* json;
        bool ok;
        // Not looked at when ok is false.
        AllowedFrameRates expected;
    };
    const Case CASES[] = {
        {R"({"defaultFrameRate": "Rate120"})", true, AllowedFrameRates::Rate120},
        {R"({"defaultFrameRate": 90})", true, AllowedFrameRates::Rate90},
        {R"({"defaultFrameRate": 75})", false, AllowedFrameRates::Rate60},
        {R"({"defaultFrameRate": "Rate75"})", false, AllowedFrameRates::Rate60},
        {R"({"defaultFrameRate": true})", false, AllowedFrameRates::Rate60},
    };
    for (const Case& c : CASES) {
        auto r = Engine::ReadDataAsset<ScreenSettings>(nlohmann::json::parse(c.json), "screen.json");
        ASSERT_EQ(r.ok(), c.ok) << c.json;
        // The error must name the field, so that whoever edits the content finds the wrong entry.
        if (!c.ok) {
            EXPECT_EQ(r.error().path, "defaultFrameRate") << r.error().ToString();
            continue;
        }
        EXPECT_EQ(r.value()->defaultFrameRate, c.expected) << c.json;
        // Writes the value out and reads it again. The written form is left open; it only has to
        // lead back to the same rate.
        Engine::WriteContext ctx;
        auto written = Engine::FieldTraits<ScreenSettings>::Write(*r.value(), ctx);
        auto again = Engine::ReadDataAsset<ScreenSettings>(written, "written.json");
        ASSERT_TRUE(again.ok()) << written.dump();
        EXPECT_EQ(again.value()->defaultFrameRate, c.expected);
    }
}

TEST_F(InitialiserTest, AMissingTemplateIsReportedAndTheOthersAreMade)
{
    // The prefabs are made in the template scene, apart from the scene that runs, and the module
    // makes copies under the runner.
    Engine::Scene& templates = SceneManager::templateScene();
    auto module = std::make_unique<TemplateInitModule>();
    module->prefabs.emplace_back(GameObject::CreateIn(templates, "Debug Overlay"));
    // Placed between two good entries, so the test fails if the loop stops at the missing one.
    module->prefabs.emplace_back(nullptr);
    module->prefabs.emplace_back(GameObject::CreateIn(templates, "Message Canvas"));
    // Filled by push_back because a braced list would have to copy the unique_ptr.
    std::vector<std::unique_ptr<InitModule>> list;
    list.push_back(std::move(module));
    UseModules(std::move(list));
    Initialiser* runner = MakeRunner();
    EXPECT_EQ(log->Count("[Initialiser]: Custom prefab can't be null!"), 1);
    EXPECT_NE(runner->transform()->Find("Debug Overlay"), nullptr);
    EXPECT_NE(runner->transform()->Find("Message Canvas"), nullptr);
    // Two children for three entries: the missing one leaves no empty object behind.
    EXPECT_EQ(runner->transform()->childCount(), 2);
}

TEST_F(InitialiserTest, TheAudioControllerReadsTheSettingsThePrefsModuleSetUp)
{
    // A registry of the module's own, with a volume default that the game's asset does not have.
    PrefsSettings prefs;
    prefs.settings.settingInfos = {{PrefsSettings::Key::Vibration, PrefsSettings::FieldType::Bool, 0},
                                   {PrefsSettings::Key::Volume, PrefsSettings::FieldType::Float, 0}};
    prefs.settings.boolSettings = {{true, true}};
    prefs.settings.floatSettings = {{0.3f, 0.3f}};
    AudioSettings audio;

    struct Case
    {
        bool prefsFirst;
        bool withPrefs;
        bool expectController;
        // Null means that no message from the initialiser may appear at all.
        const char* error; // fragment of the error logged, or null
    };
    // The wrong order is reported, yet the controller still comes up and finds the volume. Without
    // the prefs module there is nothing to read from, and no controller is made.
    const Case CASES[] = {
        {true, true, true, nullptr},
        {false, true, true, "put the Prefs Settings module before it"},
        {false, false, false, "add the Prefs Settings module"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(std::string("prefs first ") + (c.prefsFirst ? "yes" : "no") + ", with prefs " +
                     (c.withPrefs ? "yes" : "no"));
        TearDown();
        SetUp();
        auto prefsModule = std::make_unique<PrefsInitModule>();
        prefsModule->prefsSettings = &prefs;
        auto audioModule = std::make_unique<AudioControllerInitModule>();
        audioModule->audioSettings = &audio;
        std::vector<std::unique_ptr<InitModule>> list;
        // At most one of the two conditions around the audio module holds, so the prefs module is
        // moved once at the most. In the last case it is never moved and is freed at the end of
        // the round.
        if (c.withPrefs && c.prefsFirst) list.push_back(std::move(prefsModule));
        list.push_back(std::move(audioModule));
        if (c.withPrefs && !c.prefsFirst) list.push_back(std::move(prefsModule));
        UseModules(std::move(list));
        MakeRunner();
        StepFrames(1);
        if (c.error)
            EXPECT_TRUE(log->ContainsFragment(c.error));
        else
            EXPECT_FALSE(log->ContainsFragment("[Initialiser]"));
        // An ASSERT, because the lines below use the instance.
        ASSERT_EQ(AudioController::instance() != nullptr, c.expectController);
        if (!c.expectController) continue;
        EXPECT_EQ(AudioController::instance()->gameObject(), Initialiser::InitialiserGameObject());
        EXPECT_EQ(PrefsSettings::Instance(), &prefs);
        EXPECT_FLOAT_EQ(AudioController::GetVolume(), 0.3f);
    }
    // The published instance is the local prefs above, so it is withdrawn before that object goes
    // out of scope.
    PrefsSettings::Unpublish();
}

// Checks the list in the game's own content, where a wrong order would otherwise show up only at
// start-up.
TEST_F(InitialiserTest, TheGamesModuleListLoadsWithPrefsBeforeAudio)
{
    auto loaded = Engine::Assets::Load<ProjectInitSettings>("databases/project_init_settings");
    ASSERT_TRUE(loaded.ok()) << loaded.error().ToString();
    std::vector<std::string> names;
    for (const auto& m : loaded.value()->initModules)
        names.push_back(m->moduleName);
    // Gives the position of a name, or the size of the list if it is absent. That is why both
    // names are asserted to be below the size before a position serves as an index. A missing
    // prefs module fails as well, since the size is not less than the position of the audio
    // module.
    auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    ASSERT_LT(at("Tween"), static_cast<long>(names.size()));
    ASSERT_LT(at("Audio Controller"), static_cast<long>(names.size()));
    EXPECT_LT(at("Prefs Settings"), at("Audio Controller"));
    // A name is only a text in the content; the cast checks that the module behind it has the
    // right type.
    auto* audio =
        dynamic_cast<AudioControllerInitModule*>(loaded.value()->initModules[at("Audio Controller")].get());
    ASSERT_NE(audio, nullptr);
    EXPECT_NE(audio->audioSettings, nullptr);
}

// ---- save points ----

constexpr const char* KEY = "level_index";

/// The value of the level-index save object in the file as it is on the disk right now.
std::optional<int> LevelIndexOnDisk()
{
    // Does not wait for the writer, so a write still under way counts as not there. No file, a
    // file that cannot be decoded and a missing entry all give nullopt.
    auto bytes =
        Engine::DataFolder::ReadFile(Serializer::PersistentDataPath() + SaveController::SAVE_FILE_NAME);
    if (!bytes) return std::nullopt;
    SaveFileFormat::DecodeResult result = SaveFileFormat::Decode(*bytes);
    if (!result.save || !result.save->saveObjects) return std::nullopt;
    for (const auto& container : *result.save->saveObjects) {
        // The file identifies save objects by the hash of their key, not by the key's text.
        if (container->hash != SaveKeyHash(KEY) || !container->json) continue;
        // With false as the last argument, bad JSON gives a discarded value instead of an
        // exception, and is_object then says no.
        auto json = nlohmann::json::parse(*container->json, nullptr, false);
        if (json.is_object() && json.contains("value")) return json["value"].get<int>();
    }
    return std::nullopt;
}

// A slow disk: the write on the worker takes a while, so only a caller that waits sees the file.
Engine::DataFolder::WriteFault SlowDisk(Engine::DataFolder::WriteStep step)
{
    // The sleep comes at the rename step, so for 150 ms there is no finished file under the final
    // name. Returning None lets the write go on normally.
    if (step == Engine::DataFolder::WriteStep::Rename)
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return Engine::DataFolder::WriteFault::None;
}

TEST_F(InitialiserTest, LosingFocusAndQuittingWriteAPendingSave)
{
    enum class How
    {
        FocusLost,
        Quit,
        EndOfRun
    };
    const How CASES[] = {How::FocusLost, How::Quit, How::EndOfRun};
    // Goes up for each case, to 11, 12 and 13, so a file left by an earlier case could not pass
    // for the new one.
    int value = 10;
    for (How how : CASES) {
        SCOPED_TRACE(static_cast<int>(how));
        TearDown();
        SetUp();
        std::filesystem::remove(Serializer::PersistentDataPath() + SaveController::SAVE_FILE_NAME);
        UseModules();
        MakeRunner();
        StepFrames(1);
        SaveController::Initialise(false, false);
        auto level = SaveController::GetSaveObject<SimpleIntSave>(KEY);
        ASSERT_NE(level, nullptr);
        level->SetValue(++value);
        // Only marks the change; writing is left to a save point.
        SaveController::MarkAsSaveIsRequired();
        StepFrames(2);
        // Without this wait, a write wrongly queued on the worker could be missed by the check
        // below.
        SaveController::WaitForPendingWrites();
        ASSERT_EQ(LevelIndexOnDisk(), std::nullopt) << "nothing is written before a save point";

        // Set after the check above, so it slows down only the write at the save point.
        Engine::DataFolder::SetWriteFaultHook(&SlowDisk);
        switch (how) {
        // Losing focus does not wait for the write, so the test has to. The two ways of quitting
        // must have the file complete by themselves.
        case How::FocusLost:
            Engine::Application::SetFocus(false);
            StepFrames(1);
            SaveController::WaitForPendingWrites();
            break;
        case How::Quit:
            Engine::Application::Quit();
            StepFrames(1);
            break; // no wait: the quit handler waited for the write
        case How::EndOfRun:
            // No frame follows here: the save and the wait both have to happen inside this call.
            Engine::Application::QuitNow();
            break;
        }
        EXPECT_EQ(LevelIndexOnDisk(), value);
        EXPECT_TRUE(log->Contains("[Save Controller]: Game is saved!"));
    }
}

// Passes three save points, focus lost, focus regained and quit, without marking a change. Neither
// a file nor the log message may appear.
TEST_F(InitialiserTest, FocusLossWithoutAPendingChangeWritesNothing)
{
    UseModules();
    MakeRunner();
    std::filesystem::remove(Serializer::PersistentDataPath() + SaveController::SAVE_FILE_NAME);
    SaveController::Initialise(false, false);
    Engine::Application::SetFocus(false);
    StepFrames(1);
    Engine::Application::SetFocus(true);
    StepFrames(1);
    Engine::Application::QuitNow();
    EXPECT_FALSE(std::filesystem::exists(Serializer::PersistentDataPath() + SaveController::SAVE_FILE_NAME));
    EXPECT_FALSE(log->Contains("[Save Controller]: Game is saved!"));
}

// Where the platform has no threads (the browser) the write runs at the end of the frame that lost focus:
// the file is whole when the frame ends, before the page can be frozen, with nobody waiting for it.
TEST_F(InitialiserTest, WithoutThreadsAFocusLossSaveIsOnTheDiskWhenItsFrameEnds)
{
    // The setting belongs to the whole process, so the last line puts it back. The checks in this
    // test are EXPECTs for that reason too: a failed ASSERT would return before that line.
    const bool threads = Engine::Platform::HasThreads();
    Engine::Platform::SetThreads(false);
    std::filesystem::remove(Serializer::PersistentDataPath() + SaveController::SAVE_FILE_NAME);
    UseModules();
    MakeRunner();
    StepFrames(1);
    SaveController::Initialise(false, false);
    SaveController::GetSaveObject<SimpleIntSave>(KEY)->SetValue(42);
    SaveController::MarkAsSaveIsRequired();
    // On the main thread the sleep happens inside StepFrames, so the frame takes longer but still
    // ends with the file written.
    Engine::DataFolder::SetWriteFaultHook(&SlowDisk);
    Engine::Application::SetFocus(false);
    StepFrames(1);
    Engine::DataFolder::SetWriteFaultHook(nullptr);
    // WaitForPendingWrites is left out on purpose: without threads it writes what is queued itself
    // and would hide a frame end that wrote nothing.
    EXPECT_EQ(LevelIndexOnDisk(), 42);
    EXPECT_TRUE(log->Contains("[Save Controller]: Game is saved!"));
    Engine::Platform::SetThreads(threads);
}

} // namespace
