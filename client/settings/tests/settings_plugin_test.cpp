/*
 * Runs the settings plugin in a small app, frame by frame, and checks what it publishes to other
 * resources and what it leaves on disk. Most tests share one fixture: a settings file may be
 * written first, `start()` builds the app and runs the first frame, `change()` or hand-fed input
 * alters something, and `frame()` lets the plugin react. The outcome is then read back from the
 * world, from the file, or from two counting systems in `Last`. The config folder is a temporary
 * one that `APPDATA` points at, so the environment must be set before anything loads or saves. A
 * derived fixture puts a real hidden window in place before the plugin is added, and its tests
 * need a display.
 */
#include "client/settings/settings_plugin.hpp"

#include <cmath>
#include <expected>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/config_files.hpp"
#include "client/base/states.hpp"
#include "client/play/sign_in/tests/fixture.hpp"
#include "client/settings/first_start.hpp"
#include "client/settings/settings_file.hpp"
#include "client/toolkit/hud_layout_editor.hpp"
#include "client/toolkit/hud_placement.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/toast.hpp"

namespace vornhall::settings {
namespace {
namespace settings_plugin_test {

using namespace ecs;
using input::KeyCode;

constexpr float not_a_number = std::numeric_limits<float>::quiet_NaN();
constexpr float infinite = std::numeric_limits<float>::infinity();

/// Counts the frames in which `SoundVolumes` was written.
struct VolumeWrites {
    int count = 0;
};

// Counts writes, not different values: a system that stored the same volumes again would still
// raise the count. The frame in which the resource is new is left out by `is_added()`, so
// publishing the volumes at the start leaves the count at 0.
void count_volume_writes(Res<wc3::SoundVolumes> volumes, ResMut<VolumeWrites> writes) {
    if (volumes.is_changed() && !volumes.is_added()) {
        ++writes->count;
    }
}

/// Every toast written (resource).
struct Toasts {
    std::vector<base::Toast> shown;
};

// Copies the messages into a resource that is never emptied, so a test can run several frames and
// then tell a toast sent once from one repeated in later frames.
void collect_toasts(MessageReader<base::Toast> toasts, ResMut<Toasts> seen) {
    for (const base::Toast& toast : toasts.read()) {
        seen->shown.push_back(toast);
    }
}

/// A private config folder, optionally with a settings file, and an app built on it with
/// the settings plugin and hand-fed input.
class SettingsApp : public ::testing::Test {
public:
    // The body runs after the members are built, so the environment guard already exists when
    // `APPDATA` is changed and `home` already has a path.
    SettingsApp() { setenv("APPDATA", home.path().c_str(), 1); }

    /// Writes the settings file the next start reads.
    void save_file(const Settings& settings) {
        // A fatal assertion leaves only this function. If the write fails the test is marked as
        // failed, but its body still goes on.
        ASSERT_TRUE(base::write_config_file("settings", write_settings(settings)).has_value());
    }
    std::filesystem::path file_path() { return home / "vornhall" / "settings.ron"; }
    /// The record in the settings file, or none without a readable file.
    std::optional<Settings> file() {
        // Goes to the disk on each call through the folder the environment names at that moment,
        // so it shows what a new start would read and not what the app holds. A missing file and a
        // text that doesn't parse both give none, which is why callers assert before they
        // dereference.
        std::optional<std::string> text = base::read_config_file("settings");
        if (!text) {
            return std::nullopt;
        }
        ron::Result<Settings> settings = read_settings(*text);
        return settings ? std::optional<Settings>(*settings) : std::nullopt;
    }

    /// Builds the app (after the file is in place) and runs one frame.
    void start() {
        // The order matters. Input and interface scale exist before the hook, and the hook runs
        // before the plugin is added, so whatever a subclass inserts there is already in the world
        // when the plugin arrives. No input plugin is added: the tests write to `InputState`
        // themselves.
        app.add_plugins(MinimalPlugins{});
        world().init_resource<input::InputState>();
        world().init_resource<ui::UiScale>();
        before_plugin();
        app.add_plugins(SettingsPlugin{});
        app.init_resource<VolumeWrites>().add_systems(Last, count_volume_writes);
        app.init_resource<Toasts>().add_systems(Last, collect_toasts);
        frame();
    }
    // Runs inside `start()` just before the settings plugin is added; a derived fixture overrides
    // it to put in resources the plugin should find.
    virtual void before_plugin() {}

    World& world() { return app.world(); }
    input::InputState& input() { return world().resource<input::InputState>(); }
    /// One frame; writes made between frames count as newer than every system's last run.
    void frame() {
        // The tick is raised on both sides of the update. The raise before it separates this run
        // from writes made since the last one, and the raise after it gives the test's next writes
        // a newer tick than the systems that have just run. Without that a change made between
        // frames could be taken for one already seen.
        world().increment_change_tick();
        app.update();
        world().increment_change_tick();
        // Comes after the update because tests feed input between frames: clearing it first would
        // drop a press or a scroll before a system saw it. Clearing it here makes a press count as
        // new in one frame only, while a key that stays down remains held.
        input::begin_input_frame(input());
    }
    /// Presses the keys together for one frame and lets them go.
    void tap(const std::vector<KeyCode>& keys) {
        // The keys go down in the order given, all before the one frame runs. They are released
        // after it, so the next tap is a fresh press again, and the release itself belongs to the
        // following frame.
        for (KeyCode key : keys) {
            input().keys.press(key);
        }
        frame();
        for (KeyCode key : keys) {
            input().keys.release(key);
        }
    }
    const Settings& settings() { return world().resource<Settings>(); }
    /// Changes the record as a settings page does: through change-detected access.
    Mut<Settings> change() { return world().resource_mut<Settings>(); }
    float ui_scale() { return world().resource<ui::UiScale>().value; }

    ::vornhall::test::ScopedEnvironment environment{"APPDATA", "XDG_CONFIG_HOME", "HOME"};
    ::vornhall::test::TempDir home;
    // Declared last and so destroyed first, while the temporary folder and the environment guard
    // still exist.
    App app;
};

// --- Sanitising ---

TEST(SettingsSanitising, VolumesAndTheInterfaceScaleAreClampedAndNonFiniteGivesOne) {
    struct Case {
        float in;
        float volume;
        float scale;
    };
    // A volume is held to 0..1 and a scale to 0.7..1.5, so 2.0 gives 1.0 as a volume and 1.5 as a
    // scale. Non-finite input is not clamped to the nearer end: minus infinity gives 1.0 for both,
    // not 0.0 and 0.7.
    for (Case c : std::vector<Case>{{0.5f, 0.5f, 0.7f},
                                    {-0.2f, 0.0f, 0.7f},
                                    {1.2f, 1.0f, 1.2f},
                                    {2.0f, 1.0f, 1.5f},
                                    {not_a_number, 1.0f, 1.0f},
                                    {infinite, 1.0f, 1.0f},
                                    {-infinite, 1.0f, 1.0f}}) {
        EXPECT_EQ(sanitize_volume(c.in), c.volume) << c.in;
        EXPECT_EQ(sanitize_ui_scale(c.in), c.scale) << c.in;
    }
}

TEST(WindowFit, AWindowSmallerThanTheFittedSizeShrinksTheInterfaceDownToTheSmallestSupported) {
    struct Case {
        glm::vec2 logical;
        float fit;
    };
    // The fit is the smaller of width / 1280 and height / 720, held to 0.75..1. For 1280 x 630
    // that is min(1, 0.875) = 0.875, and 640 x 360 would give 0.5 but stops at 0.75. A larger
    // window never enlarges the interface. An empty size or one with a NaN side gives 1 instead of
    // the lower bound.
    for (Case c : std::vector<Case>{{{2560.0f, 1440.0f}, 1.0f},
                                    {{1920.0f, 1080.0f}, 1.0f},
                                    {{1280.0f, 720.0f}, 1.0f},
                                    {{1280.0f, 800.0f}, 1.0f},
                                    {{1120.0f, 630.0f}, 0.875f},
                                    {{1280.0f, 630.0f}, 0.875f},
                                    {{1120.0f, 1000.0f}, 0.875f},
                                    {{960.0f, 540.0f}, 0.75f},
                                    {{640.0f, 360.0f}, 0.75f},
                                    {{0.0f, 0.0f}, 1.0f},
                                    {{not_a_number, 540.0f}, 1.0f}}) {
        EXPECT_FLOAT_EQ(window_fit(c.logical), c.fit) << c.logical.x << " x " << c.logical.y;
    }
}

// --- Start ---

TEST_F(SettingsApp, StartPublishesTheFileSanitisedAndWritesNothing) {
    Settings saved;
    saved.volume = {.master = 2.0f,
                    .effects = not_a_number,
                    .voice = -1.0f,
                    .interface = 0.25f,
                    .ambience = infinite,
                    .music = 0.5f,
                    .stereo = false};
    saved.ui_scale = 2.0f;
    saved.graphics.screen = Screen::Fullscreen;
    save_file(saved);
    // Both the time and the text are noted before the start. Comparing the text alone would miss a
    // rewrite with the same bytes.
    const auto written = std::filesystem::last_write_time(file_path());
    const std::string text = ::vornhall::test::read_file(file_path());
    start();
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    EXPECT_EQ(settings().ui_scale, 2.0f) << "the record keeps what the file holds";
    // A NaN is not equal to itself, so it is tested with `isnan`. That it arrives here also shows
    // that the file format carries a NaN through writing and reading.
    EXPECT_TRUE(std::isnan(settings().volume.effects));
    EXPECT_EQ(ui_scale(), 1.5f);
    EXPECT_EQ(world().resource<wc3::SoundVolumes>(), (wc3::SoundVolumes{.master = 1.0f,
                                                                        .effects = 1.0f,
                                                                        .voice = 0.0f,
                                                                        .interface = 0.25f,
                                                                        .ambience = 1.0f,
                                                                        .music = 0.5f,
                                                                        .stereo = false}));
    EXPECT_EQ(world().resource<Wheel>(), Wheel{});
    EXPECT_EQ(world().resource<HoldUiScale>(), HoldUiScale{});
    EXPECT_EQ(::vornhall::test::read_file(file_path()), text);
    EXPECT_EQ(std::filesystem::last_write_time(file_path()), written) << "starting saves nothing";
    EXPECT_EQ(world().resource<VolumeWrites>().count, 0);

    // Camera speed has nothing to do with volumes or scale. Changing it must save the whole
    // record, out-of-range values included, and yet leave the published volumes alone.
    change()->controls.camera_speed = 1.5f;
    frame();
    ASSERT_TRUE(file());
    EXPECT_EQ(file()->controls.camera_speed, 1.5f) << "the first change saves";
    EXPECT_EQ(file()->ui_scale, 2.0f) << "the file is written from the unclamped record";
    EXPECT_EQ(ui_scale(), 1.5f);
    EXPECT_EQ(world().resource<VolumeWrites>().count, 0)
        << "volumes that did not change are not written";
}

TEST_F(SettingsApp, TheInterfaceScaleIsTheRecordsTimesTheFitOfTheWindowsLogicalSize) {
    Settings saved;
    saved.ui_scale = 1.2f;
    save_file(saved);
    start();
    struct Case {
        ui::UiSurface surface;
        float scale;
    };
    // The surface size is in physical pixels and is divided by its scale factor before the fit.
    // 2240 x 1260 at factor 2 is 1120 x 630 and fits at 0.875, the same as the first row; 1920 x
    // 1080 at factor 2 is 960 x 540 and fits at 0.75, so the scale becomes 1.2 * 0.75 = 0.9.
    for (Case c : std::vector<Case>{{{{1120.0f, 630.0f}, 1.0f}, 1.2f * 0.875f},
                                    {{{2240.0f, 1260.0f}, 2.0f}, 1.2f * 0.875f},
                                    {{{1920.0f, 1080.0f}, 1.0f}, 1.2f},
                                    {{{1920.0f, 1080.0f}, 2.0f}, 1.2f * 0.75f}}) {
        world().insert_resource(c.surface);
        frame();
        EXPECT_FLOAT_EQ(ui_scale(), c.scale)
            << c.surface.size.x << " at " << c.surface.scale_factor;
    }
    EXPECT_EQ(settings().ui_scale, 1.2f) << "the record keeps the player's own scale";
}

TEST_F(SettingsApp, WithoutAFileTheDefaultsRunAndTheFirstChangeCreatesIt) {
    start();
    frame();
    EXPECT_EQ(settings(), default_settings());
    EXPECT_FALSE(std::filesystem::exists(file_path()));
    // Flips the value instead of setting a fixed one, so this is a real change whatever the
    // default is.
    change()->graphics.bloom = !settings().graphics.bloom;
    frame();
    EXPECT_EQ(file(), settings());
    frame();
    // Deleting the file makes any further save visible: if a quiet frame wrote the record, the
    // file would be back.
    std::filesystem::remove(file_path());
    frame();
    EXPECT_FALSE(std::filesystem::exists(file_path())) << "a frame without a change saves nothing";
}

TEST_F(SettingsApp, SteadyFramesWriteNothing) {
    start();
    // 20 pixels are too few for a step, so they stay gathered in `Wheel`. The steady frames that
    // follow therefore run with a remainder in place, which must not be written again each frame.
    input().scroll.pixels.y = 20.0f;
    frame();
    const FrameWrites writes = count_frame_writes(app, 5);
    for (std::string_view name : {"Settings", "SoundVolumes", "UiScale", "Wheel"}) {
        EXPECT_FALSE(writes.by_type.contains(name)) << writes.describe();
    }
}

TEST_F(SettingsApp, ARecordReplacedLaterIsAChangeAndSaved) {
    start();
    Settings other;
    other.ui_scale = 1.2f;
    // Replaces the whole resource instead of writing through `change()`. The plugin must treat
    // this as a change too, both for saving and for the interface scale.
    world().insert_resource(other);
    frame();
    EXPECT_EQ(file(), other);
    EXPECT_EQ(ui_scale(), 1.2f);
}

// --- The default antialiasing fitted to the driver ---

TEST(SettingsDriverFit, OnlyASoftwareRasterisersMultisamplingBecomesFxaa) {
    struct Case {
        const char* renderer;
        Antialiasing asked;
        Antialiasing fitted;
    };
    // A software rasteriser is told by its renderer name. The AMD string contains "LLVM" as well,
    // so that word alone must not decide. An empty name means the driver is not known and changes
    // nothing, and on a software rasteriser only `Msaa` is replaced: `Smaa` and `Off` stay.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", Antialiasing::Msaa, Antialiasing::Fxaa},
        {"softpipe", Antialiasing::Msaa, Antialiasing::Fxaa},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", Antialiasing::Smaa, Antialiasing::Smaa},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", Antialiasing::Off, Antialiasing::Off},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", Antialiasing::Msaa,
         Antialiasing::Msaa},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", Antialiasing::Msaa, Antialiasing::Msaa},
        {"", Antialiasing::Msaa, Antialiasing::Msaa},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderer);
        Graphics asked = default_settings().graphics;
        asked.antialiasing = c.asked;
        Graphics expected = asked;
        expected.antialiasing = c.fitted;
        // Compares the whole graphics section, so a fit that touched another field would fail as
        // well.
        EXPECT_EQ(fit_graphics_to_driver(asked, render::RenderDriver{.renderer = c.renderer}),
                  expected);
    }
}

TEST_F(SettingsApp, ADefaultAntialiasingIsFittedOnceTheRendererIsKnownAndTheChoiceSaved) {
    // The marker says that the antialiasing is only a default and may be fitted. It has to be in
    // the world before the fit can happen, and the plugin removes it once the fit is done.
    world().insert_resource(DefaultAntialiasing{});
    world().init_resource<render::RenderDriver>();
    start();
    frame();
    EXPECT_EQ(settings(), default_settings()) << "nothing is fitted before the driver is known";
    EXPECT_TRUE(world().has_resource<DefaultAntialiasing>());

    // Until now the driver resource existed without a known renderer, as before the first drawing.
    // Naming a software rasteriser is what sets off the fit.
    world().resource_mut<render::RenderDriver>()->renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    frame();
    frame();
    EXPECT_EQ(settings().graphics.antialiasing, Antialiasing::Fxaa);
    EXPECT_FALSE(world().has_resource<DefaultAntialiasing>());
    ASSERT_TRUE(file().has_value()) << "the fitted defaults are kept for the next start";
    EXPECT_EQ(file()->graphics.antialiasing, Antialiasing::Fxaa);

    // The renderer is still a software one, but the marker is gone, so `Msaa` is now taken as the
    // player's choice and is not replaced a second time.
    change()->graphics.antialiasing = Antialiasing::Msaa;
    frame();
    frame();
    EXPECT_EQ(settings().graphics.antialiasing, Antialiasing::Msaa)
        << "the player's own choice afterwards stands";
}

TEST_F(SettingsApp, OnlyAFileThatNamesTheAntialiasingHoldsThePlayersChoice) {
    struct Case {
        const char* name;
        /// The settings file's text (none: no file).
        std::optional<std::string> text;
        bool chooses;
        Antialiasing loaded;
    };
    // What counts is whether readable text names the field inside the graphics section, not which
    // value it has: `Msaa` written out is a choice although it equals the default. The same name
    // in another section does not count. The last text does contain the name, but it doesn't
    // parse, so it is no choice and the default is loaded.
    const Case cases[] = {
        {"no file", std::nullopt, false, Antialiasing::Msaa},
        {"the whole record written", write_settings(default_settings()), true, Antialiasing::Msaa},
        {"antialiasing alone", "(graphics: (antialiasing: Msaa))", true, Antialiasing::Msaa},
        {"antialiasing off among others", "(volume: (master: 0.5), graphics: (vsync: false, "
                                          "antialiasing: Off))",
         true, Antialiasing::Off},
        {"a named record", "Settings(graphics: Graphics(antialiasing: Smaa))", true,
         Antialiasing::Smaa},
        {"graphics without it", "(graphics: (shadows: Low, resolution: 50))", false,
         Antialiasing::Msaa},
        {"no graphics section", "(volume: (master: 0.5))", false, Antialiasing::Msaa},
        {"the name in another section", "(interface: (antialiasing: Off))", false,
         Antialiasing::Msaa},
        {"an unreadable file", "(graphics: (antialiasing: Off", false, Antialiasing::Msaa},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, so that the case with no text really starts without
        // a file. Removing a folder that doesn't exist is no error.
        std::filesystem::remove_all(home / "vornhall");
        if (c.text) {
            ASSERT_TRUE(base::write_config_file("settings", *c.text).has_value());
        }
        const LoadedSettings loaded = load_settings_with_choices();
        EXPECT_EQ(loaded.chooses_antialiasing, c.chooses);
        EXPECT_EQ(loaded.settings.graphics.antialiasing, c.loaded);
        if (c.text) {
            // The check on the bare text must agree with what the loader reports, for readable and
            // unreadable text alike.
            EXPECT_EQ(names_antialiasing(*c.text), c.chooses);
        }
    }
}

TEST_F(SettingsApp, AFileWithoutTheAntialiasingIsFittedOnASoftwareRasteriserAndTheFitSaved) {
    ASSERT_TRUE(base::write_config_file("settings", "(graphics: (shadows: Low))").has_value());
    // Does what an application does before it adds the plugin: the marker goes in only when the
    // file made no choice. If the loader wrongly reported one, the marker would be absent and the
    // check for `Fxaa` below would fail.
    if (!load_settings_with_choices().chooses_antialiasing) {
        world().insert_resource(DefaultAntialiasing{});
    }
    // NOTE: the renderer, and so the driver, is known once the first frame has drawn.
    world().init_resource<render::RenderDriver>();
    start();
    world().resource_mut<render::RenderDriver>()->renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    frame();
    frame();
    EXPECT_EQ(settings().graphics.antialiasing, Antialiasing::Fxaa);
    EXPECT_EQ(settings().graphics.shadows, ShadowQuality::Low) << "the rest is the file's";
    ASSERT_TRUE(file().has_value());
    EXPECT_EQ(file()->graphics.antialiasing, Antialiasing::Fxaa);
    // Saving writes the whole record, so a file that never named the antialiasing names it from
    // now on. The fit therefore happens once for a file and not at each start.
    EXPECT_TRUE(names_antialiasing(*base::read_config_file("settings")))
        << "the next start finds the fitted value as a choice";
}

TEST_F(SettingsApp, AStartWithASavedFileKeepsItsAntialiasingOnASoftwareRasteriser) {
    save_file(default_settings());
    // The driver is known to be a software one from the first frame, yet without the marker
    // nothing is fitted. The fit hangs on the marker, not on the driver alone.
    world().insert_resource(render::RenderDriver{.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)"});
    start();
    frame();
    EXPECT_EQ(settings().graphics.antialiasing, Antialiasing::Msaa);
}

/// The application read the record for its window and left it as `Settings`.
class SettingsLoadedByTheApp : public SettingsApp {
public:
    // A record already in the world takes the place of the file. Its 0.9 differs from the 1.4 the
    // test saves, so the value seen later tells which source was used.
    void before_plugin() override {
        Settings loaded;
        loaded.ui_scale = 0.9f;
        world().insert_resource(loaded);
    }
};

TEST_F(SettingsLoadedByTheApp, TheRecordTheAppLoadedIsTakenAndNotSaved) {
    Settings in_file;
    in_file.ui_scale = 1.4f;
    save_file(in_file);
    start();
    frame();
    EXPECT_EQ(settings().ui_scale, 0.9f) << "the file is not read a second time";
    EXPECT_EQ(ui_scale(), 0.9f);
    EXPECT_EQ(file()->ui_scale, 1.4f) << "taking the record over is no change";
}

TEST_F(SettingsApp, SoundVolumesFollowTheRecordOnlyWhenTheyDiffer) {
    start();
    change()->volume.master = 0.5f;
    frame();
    EXPECT_EQ(world().resource<wc3::SoundVolumes>().master, 0.5f);
    EXPECT_EQ(world().resource<VolumeWrites>().count, 1);
    // 7.0 is published as 1.0, which differs from the volume before it and so counts as a write.
    // The later 3.0 also clamps to 1.0, so nothing is published, although the file still takes the
    // raw 3.0: saving follows the record, publishing follows the clamped result.
    change()->volume.music = 7.0f;
    frame();
    EXPECT_EQ(world().resource<wc3::SoundVolumes>().music, 1.0f);
    EXPECT_EQ(world().resource<VolumeWrites>().count, 2);
    change()->volume.music = 3.0f;  // still 1 once clamped
    frame();
    EXPECT_EQ(world().resource<VolumeWrites>().count, 2);
    EXPECT_EQ(file()->volume.music, 3.0f);
    change()->volume.stereo = false;
    frame();
    EXPECT_FALSE(world().resource<wc3::SoundVolumes>().stereo);
    EXPECT_EQ(world().resource<VolumeWrites>().count, 3);
}

// --- Saving failures ---

TEST_F(SettingsApp, AFailedWriteWarnsAndTheNextChangeTriesAgain) {
    start();
    LogCapture logs;
    // A plain file where the config folder should be: the folder can't be made.
    { std::ofstream blocker(home / "blocker"); }
    // A folder can't be created below a plain file, whatever rights the user has, so this failure
    // doesn't depend on the account the tests run under.
    setenv("APPDATA", (home / "blocker").c_str(), 1);
    change()->ui_scale = 1.25f;
    frame();
    EXPECT_EQ(logs.count("couldn't save the settings: "), 1);
    frame();
    EXPECT_EQ(logs.count("couldn't save the settings: "), 1) << "no change, no new attempt";
    EXPECT_EQ(ui_scale(), 1.25f) << "the game goes on";

    unsetenv("APPDATA");
    change()->ui_scale = 1.3f;
    frame();
    EXPECT_EQ(logs.count("couldn't save the settings: no config folder"), 1);

    setenv("APPDATA", home.path().c_str(), 1);
    change()->ui_scale = 1.35f;
    frame();
    ASSERT_TRUE(file());
    EXPECT_EQ(file()->ui_scale, 1.35f);
    // The shorter text matches both failures so far, one for the blocked folder and one for the
    // missing one. A total of 2 shows that the last save logged nothing.
    EXPECT_EQ(logs.count("couldn't save the settings"), 2);
}

TEST_F(SettingsApp, AnUnreadableFileIsKeptAsideAndThePlayerToldOnce) {
    std::filesystem::create_directories(file_path().parent_path());
    { std::ofstream(file_path()) << "(ui_scale: oops"; }
    start();
    // The toast is gathered over several frames, so one sent again in a later frame would show up
    // in the count below.
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    const std::filesystem::path copy = home / "vornhall" / "settings.ron.unreadable";
    const std::vector<base::Toast>& shown = world().resource<Toasts>().shown;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, base::ToastKind::Bad);
    EXPECT_EQ(shown[0].text,
              "Your settings file couldn't be read, so the game started with the default "
              "settings. A copy of it is kept at " +
                  copy.string());
    // With the copy kept, the first change may write the file anew.
    change()->ui_scale = 1.25f;
    frame();
    ASSERT_TRUE(file());
    EXPECT_EQ(file()->ui_scale, 1.25f);
    // The copy must still hold the damaged text byte for byte after the original has been replaced
    // by a good file.
    std::ifstream kept(copy);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "(ui_scale: oops");
    EXPECT_EQ(world().resource<Toasts>().shown.size(), 1u);
}

// The folder that takes the copy's name holds another folder. A folder with contents can't be
// removed or replaced like a file, so the name stays taken.
TEST_F(SettingsApp, AnUnreadableFileThatCantBeKeptAsideIsNeverWrittenOver) {
    // The copy's name is taken by a folder, so the bytes can't be kept aside.
    std::filesystem::create_directories(home / "vornhall" / "settings.ron.unreadable" / "x");
    { std::ofstream(file_path()) << "(ui_scale: oops"; }
    // Set up before the start so that a message from the start would be counted along with those
    // from the two changes. The count of 1 below covers all of these frames.
    LogCapture logs;
    start();
    change()->ui_scale = 1.25f;
    frame();
    change()->ui_scale = 1.3f;
    frame();
    std::ifstream kept(file_path());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "(ui_scale: oops");
    EXPECT_EQ(logs.count("the settings aren't saved: "), 1);
    EXPECT_EQ(ui_scale(), 1.3f) << "the game goes on with the changes";
    const std::vector<base::Toast>& shown = world().resource<Toasts>().shown;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              "Your settings file couldn't be read or copied, so the game leaves it as it is and "
              "won't save settings this time. The file is " +
                  file_path().string());
}

// --- The mouse wheel ---

struct Scroll {
    input::ScrollUnit unit = input::ScrollUnit::Pixel;
    float amount = 0.0f;
};

// One frame of input and what `Wheel` must hold after it: the step made, or none, and the pixels
// still gathered towards the next one.
struct WheelFrame {
    Scroll scroll;
    std::optional<WheelStep> step;
    float pixels = 0.0f;
};

struct WheelCase {
    const char* name;
    std::vector<WheelFrame> frames;
};

constexpr input::ScrollUnit px = input::ScrollUnit::Pixel;
constexpr input::ScrollUnit lines = input::ScrollUnit::Line;

TEST_F(SettingsApp, TheWheelMakesAtMostOneStepAFrame) {
    start();
    // Pixels gather until they reach 50 either way; then one step is made and the remainder goes
    // to 0, so 30 + 30 = 60 steps up and the extra 10 are lost. Turning round drops what was
    // gathered: 30 and then -30 leaves -30, not 0. Scroll in lines makes one step by its sign,
    // however many lines there are, and doesn't touch the gathered pixels.
    const std::vector<WheelCase> cases = {
        {"30 and 30 up", {{{px, 30}, {}, 30}, {{px, 30}, WheelStep::Up, 0}}},
        {"30 up then 30 down", {{{px, 30}, {}, 30}, {{px, -30}, {}, -30}}},
        {"gathered pixels do not fade",
         {{{px, 30}, {}, 30}, {{px, 0}, {}, 30}, {{px, 0}, {}, 30}, {{px, 20}, WheelStep::Up, 0}}},
        {"what lies past 50 is dropped", {{{px, 80}, WheelStep::Up, 0}, {{px, 30}, {}, 30}}},
        {"50 down", {{{px, -50}, WheelStep::Down, 0}}},
        {"three lines are one step", {{{lines, 3}, WheelStep::Up, 0}}},
        {"lines leave the pixels", {{{px, 30}, {}, 30}, {{lines, -1}, WheelStep::Down, 30}}},
        {"non-finite scroll is none", {{{px, not_a_number}, {}, 0}, {{lines, infinite}, {}, 0}}},
    };
    for (const WheelCase& c : cases) {
        // All cases run in one app, so a remainder from the case before would shift the point at
        // which the next one steps.
        world().insert_resource(Wheel{});
        int index = 0;
        for (const WheelFrame& f : c.frames) {
            if (f.scroll.unit == px) {
                input().scroll.pixels.y = f.scroll.amount;
            } else {
                input().scroll.lines.y = f.scroll.amount;
            }
            input().scroll.pixels.x = 40.0f;  // sideways scroll is not used
            frame();
            const Wheel& wheel = world().resource<Wheel>();
            EXPECT_EQ(wheel.step, f.step) << c.name << ", frame " << index;
            EXPECT_EQ(wheel.pixels, f.pixels) << c.name << ", frame " << index;
            ++index;
        }
        // No scroll is fed for this frame, so a step still present would be the old one.
        frame();
        EXPECT_FALSE(world().resource<Wheel>().step) << c.name << ": a step lasts one frame";
    }
}

TEST_F(SettingsApp, TheWheelKnowsWhenThePointerIsOverTheInterface) {
    start();
    const Entity page = world().spawn(ui::Node{});
    const Entity unit = world().spawn();
    // Set again before each frame below, since `frame()` clears the scroll once it has been used.
    input().scroll.lines.y = 1.0f;
    frame();
    EXPECT_FALSE(world().resource<Wheel>().over_ui) << "no hover map";
    world().insert_resource(ui::HoverMap{.hits = {unit}});
    input().scroll.lines.y = 1.0f;
    frame();
    EXPECT_FALSE(world().resource<Wheel>().over_ui) << "a world entity is not the interface";
    // The interface entity is second in the list, so looking at the first hit alone would not be
    // enough. An entity counts as interface here because it has a `ui::Node`.
    world().insert_resource(ui::HoverMap{.hits = {unit, page}});
    input().scroll.lines.y = 1.0f;
    frame();
    EXPECT_TRUE(world().resource<Wheel>().over_ui);
    EXPECT_EQ(world().resource<Wheel>().step, WheelStep::Up) << "the step still happens";
}

// --- Alt+Enter ---

struct ToggleCase {
    Screen saved;
    std::vector<KeyCode> keys;
    std::vector<Screen> after;
};

TEST(SettingsToggle, AltEnterSwitchesBetweenAWindowAndFullScreen) {
    using enum Screen;
    const std::vector<KeyCode> alt_enter = {KeyCode::AltLeft, KeyCode::Enter};
    // From a window the switch goes to `Borderless`. A saved `Fullscreen` is remembered, so the
    // switch goes to the window and back to `Fullscreen`. Either Alt and either Enter work, and an
    // extra Control or Shift doesn't prevent it, but one key of the pair alone does nothing. These
    // apps have no window, so no refusal sets the record back.
    const std::vector<ToggleCase> cases = {
        {Windowed, alt_enter, {Borderless, Windowed, Borderless}},
        {Fullscreen, alt_enter, {Windowed, Fullscreen, Windowed, Fullscreen}},
        {Borderless, alt_enter, {Windowed, Borderless}},
        {Windowed, {KeyCode::Enter}, {Windowed, Windowed}},
        {Windowed, {KeyCode::NumpadEnter}, {Windowed}},
        {Windowed, {KeyCode::AltRight}, {Windowed}},
        {Windowed,
         {KeyCode::ControlLeft, KeyCode::AltLeft, KeyCode::Enter},
         {Borderless, Windowed}},
        {Fullscreen,
         {KeyCode::ShiftLeft, KeyCode::AltRight, KeyCode::NumpadEnter},
         {Windowed, Fullscreen}},
    };
    for (const ToggleCase& c : cases) {
        // The fixture can't be created by itself, because `TestBody` is pure virtual in the test
        // base class. A small subclass inside the loop gives each case its own app and config
        // folder, which are gone before the next case begins.
        struct Run : SettingsApp {
            void TestBody() override {}
        } run;
        Settings saved;
        saved.graphics.screen = c.saved;
        run.save_file(saved);
        run.start();
        std::size_t i = 0;
        for (Screen expected : c.after) {
            run.tap(c.keys);
            EXPECT_EQ(run.settings().graphics.screen, expected)
                << "case " << &c - &cases[0] << ", press " << i;
            ASSERT_TRUE(run.file());
            // `tap()` runs a single frame, so the switch and the save must both have happened
            // within it.
            EXPECT_EQ(run.file()->graphics.screen, expected) << "saved in the same frame";
            ++i;
        }
    }
}

TEST_F(SettingsApp, HoldingAltAndEnterTogglesOnce) {
    start();
    // The keys are pressed once and never released. In the second and third frame they are held
    // but no longer newly pressed, so an odd count of switches would not be enough to hide a
    // repeat: two would end in the window, and three would pass through it.
    input().keys.press(KeyCode::AltLeft);
    input().keys.press(KeyCode::Enter);
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    EXPECT_EQ(settings().graphics.screen, Screen::Borderless);
}

TEST_F(SettingsApp, AnAltEnterLetGoWithinOneFrameTogglesAsHeldAtTheEnter) {
    start();
    // NOTE: a quick tap (or a slow frame) brings every event of the chord in one frame.
    const auto within_one_frame = [&](std::initializer_list<std::pair<KeyCode, bool>> keys) {
        for (const auto& [code, down] : keys) {
            // Goes through the event path so that the order of the events within the frame is
            // kept. The state at the end of the frame would not do: by then both keys are up.
            input::apply_input_event(
                input(), input::KeyboardInput{code, {},
                                              down ? input::ButtonState::Pressed
                                                   : input::ButtonState::Released});
        }
        frame();
    };
    // Neither key is down when the plugin runs. What decides is that Alt was held at the moment
    // Enter went down.
    within_one_frame({{KeyCode::AltLeft, true},
                      {KeyCode::Enter, true},
                      {KeyCode::Enter, false},
                      {KeyCode::AltLeft, false}});
    EXPECT_EQ(settings().graphics.screen, Screen::Borderless);
    // Here Alt is let go before Enter is. It still switches, since only the press of Enter matters
    // and not its release.
    within_one_frame({{KeyCode::AltRight, true},
                      {KeyCode::NumpadEnter, true},
                      {KeyCode::AltRight, false},
                      {KeyCode::NumpadEnter, false}});
    EXPECT_EQ(settings().graphics.screen, Screen::Windowed);
    within_one_frame({{KeyCode::Enter, true},
                      {KeyCode::Enter, false},
                      {KeyCode::AltLeft, true},
                      {KeyCode::AltLeft, false}});
    EXPECT_EQ(settings().graphics.screen, Screen::Windowed) << "Alt came after the Enter";
    within_one_frame({{KeyCode::AltLeft, true},
                      {KeyCode::AltLeft, false},
                      {KeyCode::Enter, true},
                      {KeyCode::Enter, false}});
    EXPECT_EQ(settings().graphics.screen, Screen::Windowed) << "Alt was let go before the Enter";
}

TEST(SettingsOnTheSignInScreen, AltEnterTogglesWithoutSubmittingAndEnterTheOtherWayRound) {
    sign_in::testing::ScreenApp screen;
    screen.app.add_plugins(SettingsPlugin{});
    screen.step();
    screen.change_screen().mode = sign_in::FormMode::CreateAccount;
    // The two passwords differ on purpose of the check below: submitting the form leaves an error
    // text, so an empty error shows that no submit took place.
    screen.fill(sign_in::Field::Password, "hunter22");
    screen.fill(sign_in::Field::Confirm, "hunter2");
    // Queues an event for the app to handle in its next step, where the other tests write to
    // `InputState` directly. It knows two keys only: any code other than the left Alt is sent with
    // the name of Enter.
    const auto key = [&](KeyCode code, bool down) {
        const bool alt = code == KeyCode::AltLeft;
        screen.world().resource<input::PendingInput>().events.push_back(input::KeyboardInput{
            code, input::named_key(alt ? input::NamedKey::Alt : input::NamedKey::Enter),
            down ? input::ButtonState::Pressed : input::ButtonState::Released, false, 0});
    };
    const auto screen_mode = [&] { return screen.world().resource<Settings>().graphics.screen; };
    key(KeyCode::AltLeft, true);
    screen.step();
    key(KeyCode::Enter, true);
    screen.step();
    key(KeyCode::Enter, false);
    key(KeyCode::AltLeft, false);
    screen.step();
    EXPECT_EQ(screen_mode(), Screen::Borderless);
    EXPECT_EQ(screen.screen().error, "") << "Alt+Enter does not submit the form";

    key(KeyCode::Enter, true);
    screen.step();
    key(KeyCode::Enter, false);
    screen.step();
    EXPECT_NE(screen.screen().error, "") << "Enter submits (the passwords differ)";
    EXPECT_EQ(screen_mode(), Screen::Borderless) << "Enter alone switches nothing";
}

// --- The interface scale ---

TEST_F(SettingsApp, TheInterfaceScaleFollowsTheRecordWithinATolerance) {
    start();
    world().resource<ui::UiScale>().value = 1.0f + 5e-8f;
    frame();
    EXPECT_EQ(ui_scale(), 1.0f + 5e-8f) << "within 2^-23 counts as equal";
    // The record has not changed here, so the plugin must compare the published scale with it in
    // frames without a change too, not only after one.
    world().resource<ui::UiScale>().value = 1.3f;
    frame();
    EXPECT_EQ(ui_scale(), 1.0f) << "a scale set elsewhere is undone";
    change()->ui_scale = not_a_number;
    frame();
    EXPECT_EQ(ui_scale(), 1.0f);
    change()->ui_scale = 0.2f;
    frame();
    EXPECT_EQ(ui_scale(), 0.7f);
}

TEST_F(SettingsApp, DraggingTheScaleSliderResizesTheInterfaceOnRelease) {
    start();
    // Holding needs both this flag and the left button down. Either one alone lets the scale
    // through, as the release and the last part below show.
    world().insert_resource(HoldUiScale{true});
    // Pressed once and left down, so it counts as held in all three frames of the drag.
    input().mouse_buttons.press(input::mouse_buttons::left);
    for (float value : {1.1f, 1.2f, 1.3f}) {
        change()->ui_scale = value;
        frame();
        EXPECT_EQ(file()->ui_scale, value) << "the file follows the slider";
        EXPECT_EQ(ui_scale(), 1.0f) << "the interface keeps its size under the pointer";
    }
    input().mouse_buttons.release(input::mouse_buttons::left);
    frame();
    EXPECT_EQ(ui_scale(), 1.3f) << "released: applied although the hold flag is still set";

    world().insert_resource(HoldUiScale{false});
    input().mouse_buttons.press(input::mouse_buttons::left);
    change()->ui_scale = 0.8f;
    frame();
    EXPECT_EQ(ui_scale(), 0.8f) << "a held button alone holds nothing";
}

// --- The window: mode and vertical sync ---

/// The settings app with a real (hidden) primary window.
class SettingsWindow : public SettingsApp {
protected:
    void before_plugin() override {
        // The window opens without vertical sync while the default record asks for it, so a later
        // switch can only have come from the plugin. The window must be in the world before the
        // plugin's first frame.
        platform::WindowConfig config;
        config.visible = false;
        config.vsync = false;
        std::expected<platform::Window, std::string> window = platform::Window::open(config);
        ASSERT_TRUE(window.has_value()) << window.error();
        app.insert_non_send_resource(platform::PrimaryWindow{std::move(*window)});
    }
    // Checked here, ahead of the test body, because `start()` in the body opens the window.
    void SetUp() override { VORNHALL_REQUIRE_DISPLAY(); }
    platform::Window& window() { return *world().resource<platform::PrimaryWindow>().window; }
};

/// What a switch to full screen logs when the window system leaves the window as it was.
constexpr std::string_view refused_full_screen =
    "couldn't change the window mode: the window system kept the window at 1280x720";

TEST_F(SettingsWindow, AFullScreenTheWindowSystemRefusesIsNeitherShownNorSaved) {
    // No window system makes a hidden window full screen, as none does any window on a desktop
    // without a window manager: each switch is asked for in the frame its record changed and
    // refused, and the record and the file go back to the window the player really has.
    LogCapture logs;
    start();
    frame();
    const glm::ivec2 size = window().physical_size();
    EXPECT_EQ(logs.count("couldn't change the window mode"), 0) << "starting asks for nothing";
    // The second press is asked for again only because the record went back to the window after
    // the first refusal. Had it stayed at `Borderless`, the second press would have meant a switch
    // to the window and no second refusal would be logged.
    for (int press = 1; press <= 2; ++press) {
        tap({KeyCode::AltLeft, KeyCode::Enter});
        EXPECT_EQ(logs.count(refused_full_screen), press) << "asked in the frame of the press";
        EXPECT_EQ(window().mode(), platform::WindowMode::Windowed) << press;
        EXPECT_EQ(window().physical_size(), size) << press;
        EXPECT_EQ(settings().graphics.screen, Screen::Windowed) << press;
        frame();
        ASSERT_TRUE(file());
        EXPECT_EQ(file()->graphics.screen, Screen::Windowed) << press << ": saved as it is";
    }
    frame();
    frame();
    EXPECT_EQ(logs.count(refused_full_screen), 2) << "without a change of the record nothing";
    change()->graphics.screen = Screen::Fullscreen;
    frame();
    EXPECT_EQ(logs.count(refused_full_screen), 3) << "the game menu's choice is asked for too";
    EXPECT_EQ(settings().graphics.screen, Screen::Windowed);
    // The record changes and is looked at again, but its mode already matches the window's, so no
    // switch is asked for.
    change()->graphics.bloom = false;
    frame();
    EXPECT_EQ(logs.count(refused_full_screen), 3) << "a change that names the window's mode";
    EXPECT_EQ(window().mode(), platform::WindowMode::Windowed);
}

TEST_F(SettingsWindow, ARefusedFullScreenAtTheStartIsShownAsTheWindowButNotWritten) {
    // A saved full screen the window could not open in: the record, and so the game menu,
    // names the window it opened as, but starting writes nothing; the player's first change
    // writes the whole record as it then is.
    Settings saved;
    saved.graphics.screen = Screen::Borderless;
    saved.graphics.bloom = false;
    save_file(saved);
    // Kept as raw text, since a record read back and compared by value would not show a rewrite
    // that only changes the layout of the file.
    const std::optional<std::string> before = base::read_config_file("settings");
    ASSERT_TRUE(before);
    start();
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    EXPECT_EQ(window().mode(), platform::WindowMode::Windowed);
    EXPECT_EQ(settings().graphics.screen, Screen::Windowed);
    // Correcting the mode changes the record without a save, unlike a refusal after a switch in
    // the running game, which does end up in the file.
    EXPECT_EQ(base::read_config_file("settings"), before) << "byte for byte";

    change()->graphics.bloom = true;
    frame();
    ASSERT_TRUE(file());
    EXPECT_EQ(file()->graphics.screen, Screen::Windowed);
    EXPECT_TRUE(file()->graphics.bloom);
}

TEST_F(SettingsWindow, VerticalSyncFollowsTheRecordWhereTheDriverCan) {
    LogCapture logs;
    start();
    // The first frame leaves the window as it was opened, so the change to the record's value is
    // expected in the next frame.
    ASSERT_FALSE(window().vsync());
    // Asks for the value the window already has, which changes nothing but tells whether the
    // driver can set it at all.
    const bool supported = window().set_vsync(false).has_value();
    frame();
    if (!supported) {
        // The software driver of a virtual display has no swap control: the refusal is
        // told once and never reported as done.
        for (int i = 0; i < 4; ++i) {
            // Further frames with the wish still unmet: an attempt repeated in each of them would
            // log more than one message.
            frame();
        }
        EXPECT_FALSE(window().vsync());
        EXPECT_EQ(logs.count("couldn't change the vertical sync"), 1);
        return;
    }
    EXPECT_TRUE(window().vsync()) << "the record asks for it by default";
    change()->graphics.vsync = false;
    frame();
    EXPECT_FALSE(window().vsync());
    // Turns it on behind the plugin's back without a change of the record. One frame must undo it,
    // so the window's state is compared and not only the record's changes.
    ASSERT_TRUE(window().set_vsync(true).has_value());
    frame();
    EXPECT_FALSE(window().vsync()) << "the record is the only source";
}

// --- With the HUD layout editor ---

TEST_F(SettingsApp, ADroppedHudPartEndsUpInTheFile) {
    // Builds the app by hand instead of calling `start()`, because a drag needs real pointer
    // events, layout and hover in place of hand-set input.
    app.add_plugins(MinimalPlugins{}, input::InputPlugin{}, ui::UiPlugin{});
    base::add_app_states(app);
    world().init_resource<toolkit::menu::MenuState>();
    app.add_plugins(toolkit::LayoutPlugin{}, SettingsPlugin{});
    world().insert_resource(ui::UiSurface{{1280.0f, 720.0f}, 1.0f});
    world().resource<NextState<base::AppState>>().set(base::AppState::Town);
    auto send = [&](input::InputEvent event) {
        world().resource<input::PendingInput>().events.push_back(std::move(event));
        // Has the same purpose as the raise in `frame()`: what the test wrote before this update
        // counts as new. Each event gets an update of its own, so the press, the moves and the
        // release arrive in separate frames.
        world().increment_change_tick();
        app.update();
    };
    app.update();
    ui::Node box;
    box.position_type = ui::PositionType::Absolute;
    box.left = ui::px(296);
    box.top = ui::px(500);
    box.width = ui::px(400);
    box.height = ui::px(48);
    world().spawn(box, toolkit::HudMovable{HudPart::Hotbar});
    world().resource<toolkit::menu::MenuState>().editing_layout = true;
    app.update();
    app.update();
    // The box covers 296..696 across and 500..548 down, so this point lies inside it and the press
    // that follows takes hold of the box.
    send(input::CursorMoved{{400, 520}});
    send(input::MouseButtonInput{input::mouse_buttons::left, true});
    send(input::CursorMoved{{413, 520}});
    send(input::CursorMoved{{420, 523}});
    EXPECT_FALSE(std::filesystem::exists(file_path())) << "a drag in progress saves nothing";
    send(input::MouseButtonInput{input::mouse_buttons::left, false});
    app.update();
    ASSERT_TRUE(file());
    // From press to release the pointer moves by (20, 3), yet the saved offset is (24, 4). Added
    // to the box's 296, 500 that gives 320, 504, both multiples of 8, so the offset is not simply
    // the distance the pointer went.
    EXPECT_EQ(file()->hud, (HudLayout{{HudPart::Hotbar, {24.0f, 4.0f}}}));
    EXPECT_EQ(file(), world().resource<Settings>());
}

}  // namespace settings_plugin_test
}  // namespace
}  // namespace vornhall::settings
