/*
 * Follows the light of the town from a phase of the day, 0 at midnight and 0.5 at noon, to the
 * values the renderer reads. The plain tests cover the steps on the way: parsing a phase from
 * text, choosing between a pinned phase, the launch hour and the wall clock, and blending the rows
 * of the day table. The DayWorld tests run the plugin in a small app, where the phase and the
 * town's light decide the sun, ambient light, haze, sky tint, lamps, shafts and grade. A phase
 * pinned by show() stays pinned for later updates; without one the manual clock's wall time drives
 * the day.
 */
#include "client/play/scenery/daylight.hpp"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/state.hpp"
#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"

#include "client/base/states.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/wc3/tests/allocations.hpp"
#include "content/scenery/queries.hpp"

namespace vornhall::play::scenery {
namespace {

using content::Color;

/// A town light with a warm sun, a bluish ambient, a fog and a grade that moves every field.
TownLight town_light() {
    TownLight town;
    // The azimuth is the base for the table's offsets, which are added to it. The illuminance is
    // what the day scales: 0.35 × 6000 = 2100 at midnight.
    town.lighting.sun = {.color = Color{1.0f, 0.84f, 0.62f},
                         .illuminance = 6000.0f,
                         .azimuth_degrees = 340.0f,
                         .elevation_degrees = 36.0f};
    town.lighting.ambient = {.color = Color{0.9f, 0.92f, 1.0f}, .brightness = 1100.0f};
    town.lighting.fog =
        content::scenery::Fog{.color = Color{0.8f, 0.84f, 0.9f}, .visibility = 800.0f};
    town.grade = {.exposure = 0.1f,
                  .temperature = 0.05f,
                  .tint = 0.02f,
                  .saturation = 1.1f,
                  .contrast = 1.05f,
                  .shadows = 0.01f,
                  .highlights = 0.95f};
    return town;
}

// Scenery colours are stored as sRGB while the lights hold linear values, so expected colours need
// the same conversion. The alpha is dropped.
glm::vec3 linear(Color c) { return glm::vec3(render::srgb_color(c.r, c.g, c.b)); }

/// A world in the town with a manual clock, the daylight plugin, a sun, a fogged world camera
/// and a sky dome.
class DayWorld : public ::testing::Test {
protected:
    DayWorld() {
        app.add_plugins(ecs::MinimalPlugins{});
        clock = &ecs::use_manual_clock(app);
        add_app_states(app);
        app.init_resource<render::RenderWorld>()
            .init_resource<BakedSurfaces>()
            .init_resource<WorldGrade>()
            .init_resource<render::AmbientLight>()
            .add_plugins(DaylightPlugin{});
        ecs::World& world = app.world();
        // The plugin reads the time-of-day variable when it is built, so a value set in the
        // environment of the test run would pin every test here. Dropping it lets the manual clock
        // or show() decide.
        world.resource<TimeOfDayOverride>().phase.reset();
        // Setting the next state only queues the change and the update carries it out. The sun is
        // spawned afterwards, so it begins its life inside InWorld, the state whose end removes
        // it.
        world.resource<ecs::NextState<AppState>>().set(AppState::Town);
        app.update();
        sun = world.spawn(Sun{}, render::DirectionalLight{}, transform::Transform{},
                          ecs::DespawnOnExit<InWorld>{InWorld{}});
        camera = world.spawn(WorldCamera{}, render::DistanceFog{});
        dome = world.spawn(SkyDome{});
        world.resource<TownDay>().town = town_light();
    }
    /// Pins the phase and runs a frame.
    void show(float phase) {
        // The pin outlasts this call: a plain app.update() afterwards shows the same phase again.
        app.world().resource<TimeOfDayOverride>().phase = phase;
        app.update();
    }
    ecs::World& world() { return app.world(); }
    // The sun goes away with InWorld, so this must not be called once a test has left the world:
    // there would be no component to refer to.
    const render::DirectionalLight& light() { return *world().get<render::DirectionalLight>(sun); }

    ecs::App app;
    ecs::ManualClock* clock = nullptr;
    ecs::Entity sun;
    ecs::Entity camera;
    ecs::Entity dome;
};

TEST(TimeOfDayText, StrictFiniteNumbersAreWrappedIntoADay) {
    struct Case {
        const char* text;
        std::optional<float> phase;
    };
    // The accepted texts show the wrap: 2.5 drops two whole days to 0.5, -0.25 counts back from
    // midnight to 0.75, and 1 is midnight again. 1e39 is a valid number but too large for a float.
    // The literal with \xff is split in two because the escape would otherwise take the 0 after it
    // as a further hex digit.
    const Case cases[] = {
        {"0.5", 0.5f},   {"2.5", 0.5f},        {"-0.5", 0.5f},   {"-0.25", 0.75f},
        {"0", 0.0f},     {"1", 0.0f},          {"1e-1", 0.1f},   {"abc", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {"", std::nullopt}, {" 0.5", std::nullopt},
        {"0.5 ", std::nullopt}, {"\xff" "0.5", std::nullopt}, {"1e39", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<float> got = parse_time_of_day(c.text);
        ASSERT_EQ(got.has_value(), c.phase.has_value());
        if (got) {
            EXPECT_NEAR(*got, *c.phase, 1e-6f);
            // The range is checked apart from the value, since the tolerance above would let a
            // tiny negative phase pass for 0.
            EXPECT_GE(*got, 0.0f);
            EXPECT_LT(*got, 1.0f);
        }
    }
}

TEST(TimeOfDayText, TheVariableIsReadWhenThePluginIsBuiltAndBeatsTheHourOption) {
    ::setenv(time_of_day_variable, "-0.25", 1);
    ecs::App app;
    app.add_plugins(DaylightPlugin{});
    ::unsetenv(time_of_day_variable);
    // The variable is already gone by now, so the phase can only have been read while the plugin
    // was being built.
    const TimeOfDayOverride& pinned = app.world().resource<TimeOfDayOverride>();
    ASSERT_TRUE(pinned.phase.has_value());
    EXPECT_FLOAT_EQ(*pinned.phase, 0.75f);

    ecs::ManualClock clock;
    base::LaunchOptions options;
    // With all three sources at hand the pinned 0.75 wins. Without a pin the hour option gives
    // 0.25, and the clock is asked only when neither is there.
    options.hour = 0.25f;
    EXPECT_FLOAT_EQ(current_day_phase(pinned, &options, clock), 0.75f);
    EXPECT_FLOAT_EQ(current_day_phase(TimeOfDayOverride{}, &options, clock), 0.25f);

    ::setenv(time_of_day_variable, "abc", 1);
    // A text that does not parse pins nothing, so the app falls back to the other sources instead
    // of stopping at a phase of 0.
    ecs::App ignored;
    ignored.add_plugins(DaylightPlugin{});
    ::unsetenv(time_of_day_variable);
    EXPECT_FALSE(ignored.world().resource<TimeOfDayOverride>().phase.has_value());
}

TEST(DayPhase, TheClockGivesTheTownsDayAndTimeBeforeTheEpochCountsAsZero) {
    ecs::ManualClock clock;
    // With days of 2400 s this moment lies 923 s into a day, a phase of about 0.385, so the
    // comparison is not made at a day's start.
    clock.set_wall(std::chrono::system_clock::time_point{} + std::chrono::seconds(1'700'000'123));
    EXPECT_FLOAT_EQ(current_day_phase(TimeOfDayOverride{}, nullptr, clock),
                    content::scenery::day_phase(1'700'000'123.0));
    clock.set_wall(std::chrono::system_clock::time_point{} - std::chrono::hours(24 * 400));
    EXPECT_FLOAT_EQ(current_day_phase(TimeOfDayOverride{}, nullptr, clock), 0.0f);
}

TEST(DayTable, KeyRowsShowExactlyAndTheDayCloses) {
    TownLight town = town_light();
    town.lighting.sun.elevation_degrees = 60.0f;
    const std::array<DayRow, 11> table = day_table(town);

    // On a key the blend has to return the row itself, so these comparisons are exact. The offset
    // of 250 here and 267.5 at 0.225, halfway to the next key, put that key's offset at 285, as a
    // smoothstep of one half is one half.
    const DayRow at_02 = day_at(table, 0.2f);
    EXPECT_EQ(at_02.sun_strength, 0.245f);
    EXPECT_EQ(at_02.azimuth_offset, 250.0f);
    EXPECT_EQ(at_02.elevation, 20.0f);
    EXPECT_EQ(at_02.haze, glm::vec3(0.12f, 0.12f, 0.2f));

    EXPECT_FLOAT_EQ(day_at(table, 0.4f).elevation, 45.0f);
    // Noon takes the elevation from the town's own sun, 60 here, and the keys at either side of it
    // match each other.
    EXPECT_FLOAT_EQ(day_at(table, 0.5f).elevation, 60.0f);
    EXPECT_FLOAT_EQ(day_at(table, 0.6f).elevation, 45.0f);

    // Midnight and the day's last moment: the same light, 180° and 540° the same direction.
    const DayRow first = day_at(table, 0.0f);
    const DayRow last = day_at(table, 0.9999f);
    EXPECT_NEAR(first.sun_strength, last.sun_strength, 1e-4f);
    EXPECT_NEAR(first.elevation, last.elevation, 1e-2f);
    // The two offsets differ by about 360 as numbers although they point the same way, so the
    // directions are compared and not the angles. The 340 is the azimuth of town_light().
    const glm::vec3 a = sun_direction(first.azimuth_offset + 340.0f, first.elevation);
    const glm::vec3 b = sun_direction(last.azimuth_offset + 340.0f, last.elevation);
    EXPECT_NEAR(glm::length(a - b), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(first.ambient_color - last.ambient_color), 0.0f, 1e-4f);

    // Halfway between two keys the smoothstep is at its middle.
    EXPECT_NEAR(day_at(table, 0.225f).azimuth_offset, 267.5f, 1e-3f);
}

TEST_F(DayWorld, NoonReproducesTheSceneryAndANightDimsIt) {
    const TownLight town = town_light();
    show(0.5f);
    EXPECT_EQ(light().color, linear(town.lighting.sun.color));
    EXPECT_FLOAT_EQ(light().illuminance, 6000.0f);
    const transform::Transform placed = *world().get<transform::Transform>(sun);
    const transform::Transform scenery_sun = sun_transform(340.0f, 36.0f);
    // Two quaternions of opposite sign are the same rotation, so the turned z axes are compared
    // instead of the components.
    EXPECT_LT(glm::length(placed.rotation * glm::vec3(0, 0, 1) -
                          scenery_sun.rotation * glm::vec3(0, 0, 1)),
              1e-5f);
    EXPECT_EQ(placed.translation, glm::vec3(0.0f));
    const render::AmbientLight& ambient = world().resource<render::AmbientLight>();
    EXPECT_FLOAT_EQ(ambient.brightness, 1100.0f);
    EXPECT_EQ(ambient.color, linear(town.lighting.ambient.color));
    const glm::vec4 fog = render::srgb_color(0.8f, 0.84f, 0.9f);
    EXPECT_EQ(world().get<render::DistanceFog>(camera)->color, fog);
    EXPECT_EQ(world().resource<render::RenderWorld>().settings.clear_color, fog);
    // The tint is the hour's haze divided by the scenery's fog colour. At noon the haze is that
    // fog, which gives 1 in each channel.
    EXPECT_LT(glm::length(world().get<SkyDome>(dome)->daylight_tint - glm::vec3(1.0f)), 1e-5f);
    EXPECT_EQ(world().resource<LampLevel>().level, 1.0f);
    EXPECT_FLOAT_EQ(world().resource<ShaftGlow>().glow, 0.3f);
    EXPECT_NEAR(world().resource<BakedSurfaces>().exposure_cut, 0.0f, 0.005f);
    // The noon grade is the town's grade field by field, so at this hour the day adds nothing to
    // it.
    EXPECT_EQ(world().resource<WorldGrade>(),
              (WorldGrade{0.1f, 0.05f, 0.02f, 1.1f, 1.05f, 0.01f, 0.95f}));

    show(0.0f);
    EXPECT_FLOAT_EQ(light().illuminance, 0.35f * 6000.0f);
    EXPECT_FLOAT_EQ(world().resource<LampLevel>().level, 1.8f);
    EXPECT_NEAR(world().resource<BakedSurfaces>().exposure_cut, 0.7f, 1e-5f);
    EXPECT_FLOAT_EQ(world().resource<ShaftGlow>().glow, 1.0f);
    EXPECT_FLOAT_EQ(world().resource<WorldGrade>().temperature, 0.0f);
    EXPECT_FLOAT_EQ(world().resource<WorldGrade>().saturation, 1.1f * 0.88f);
    // The direction is the way the light travels, so a light that stands above has a negative y.
    EXPECT_LT(light().direction.y, 0.0f) << "the moon lights from above";
    const glm::vec3 tint = world().get<SkyDome>(dome)->daylight_tint;
    // The division is made on the sRGB values, before any conversion: red is 0.09 / 0.8 = 0.1125
    // and blue 0.2 / 0.9, about 0.222.
    EXPECT_NEAR(tint.r, 0.09f / 0.8f, 1e-5f);
    EXPECT_NEAR(tint.b, 0.2f / 0.9f, 1e-5f);
}

TEST_F(DayWorld, FullRainAtNoonDimsTheSunAndGreysTheGrade) {
    world().insert_resource(rain::Raining{1.0f});
    show(0.5f);
    // Full rain leaves 0.45 of the noon sun, 2700, takes 0.2 off the exposure and multiplies the
    // saturation by 0.8.
    EXPECT_FLOAT_EQ(light().illuminance, 0.45f * 6000.0f);
    EXPECT_FLOAT_EQ(world().resource<WorldGrade>().exposure, 0.1f - 0.2f);
    EXPECT_FLOAT_EQ(world().resource<WorldGrade>().saturation, 1.1f * 0.8f);
    world().resource<rain::Raining>().level = 3.0f;
    app.update();
    EXPECT_FLOAT_EQ(light().illuminance, 0.45f * 6000.0f) << "the rain is clamped to 1";
}

TEST_F(DayWorld, AnArenaKeepsItsSceneryLightAndPutsTheLevelsBack) {
    // Midnight first moves the lamps to 1.8, so the return to 1 further down is a real change.
    show(0.0f);
    ASSERT_FLOAT_EQ(world().resource<LampLevel>().level, 1.8f);
    world().resource<TownDay>().town.reset();
    // With the town gone these values stand for light set by an arena. They are written after the
    // reset, so an update that still applied the day would overwrite them and fail the checks.
    world().insert(sun, render::DirectionalLight{.illuminance = 1234.0f});
    world().resource<render::AmbientLight>().brightness = 77.0f;
    // The grade is not put back as the lamps are: the midnight grade stays until something else
    // writes it.
    const WorldGrade before = world().resource<WorldGrade>();
    app.update();
    EXPECT_EQ(world().resource<LampLevel>().level, 1.0f);
    EXPECT_EQ(world().resource<ShaftGlow>().glow, 1.0f);
    EXPECT_EQ(light().illuminance, 1234.0f);
    EXPECT_EQ(world().resource<render::AmbientLight>().brightness, 77.0f);
    EXPECT_EQ(world().resource<WorldGrade>(), before);
}

TEST_F(DayWorld, ASceneryWithoutFogLeavesTheHazeAloneAndTheRestFollowsTheDay) {
    TownLight town = town_light();
    town.lighting.fog.reset();
    world().resource<TownDay>().town = town;
    // The clear colour and the fog get values that the day table would not give, so any write by
    // the day shows up.
    world().resource<render::RenderWorld>().settings.clear_color =
        glm::vec4(0.1f, 0.2f, 0.3f, 1.0f);
    world().get_mut<render::DistanceFog>(camera)->color = glm::vec4(0.4f);
    show(0.0f);
    EXPECT_EQ(world().resource<render::RenderWorld>().settings.clear_color,
              glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(world().get<render::DistanceFog>(camera)->color, glm::vec4(0.4f));
    // The tint needs a fog colour to divide by. Without one the dome keeps its plain 1 even at
    // midnight, while the ambient light still drops to 0.3 × 1100 = 330.
    EXPECT_EQ(world().get<SkyDome>(dome)->daylight_tint, glm::vec3(1.0f));
    EXPECT_FLOAT_EQ(world().resource<render::AmbientLight>().brightness, 0.3f * 1100.0f);
}

TEST_F(DayWorld, ASunStraightUpStaysDefined) {
    TownLight town = town_light();
    // At 90 degrees the light travels straight down, parallel to the usual up axis. A rotation
    // built from their cross product would then divide by a length of zero and fill with NaN.
    town.lighting.sun.elevation_degrees = 90.0f;
    world().resource<TownDay>().town = town;
    show(0.5f);
    const glm::quat rotation = world().get<transform::Transform>(sun)->rotation;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(std::isfinite(rotation[i]));
    }
    EXPECT_NEAR(glm::length(rotation), 1.0f, 1e-4f);
    // A light shines along its local -z axis, so turning that axis has to give straight down.
    EXPECT_LT(glm::length(rotation * glm::vec3(0, 0, -1) - glm::vec3(0, -1, 0)), 1e-3f);
}

TEST_F(DayWorld, ASteadyFrameWritesNoWatchedValueAndAllocatesNothing) {
    // The first frame writes the values for the new phase and the next lets them settle. Only
    // after that do frames at the same phase have nothing left to change.
    show(0.3f);
    app.update();
    const ecs::FrameWrites steady = ecs::count_idle_writes(app, 2);
    for (const std::string_view watched :
         {"LampLevel", "ShaftGlow", "WorldGrade", "BakedSurfaces", "SkyDome"}) {
        EXPECT_FALSE(steady.by_type.contains(watched)) << steady.describe();
    }
    // NOTE: the first run registers the one-shot system; the second is the frame's cost.
    (void)world().run_system_once(apply_daylight);
    // The counter is read between the two runs, so what the registration allocates stays out of
    // the comparison.
    const std::size_t before = wc3::testing::allocations();
    (void)world().run_system_once(apply_daylight);
    EXPECT_EQ(wc3::testing::allocations(), before);
}

TEST_F(DayWorld, TheSunTurnsInStepsThatTheDayCatchesUpWith) {
    // NOTE: the wall clock's reading of a day's start; each case starts a share of a day
    // after it and runs 30 s in frames of 0.1 s.
    constexpr std::int64_t day_start = 708'000 * 2400;
    struct Case {
        const char* name;
        double share;
    };
    // Thirty seconds are 0.0125 of a 2400 s day. Dawn starts at 0.19 and ends at 0.2025, so its
    // run passes the table's key at 0.2.
    for (const Case& c : {Case{"night", 0.05}, Case{"dawn", 0.19}, Case{"morning", 0.3},
                          Case{"noon", 0.5}, Case{"dusk", 0.81}}) {
        SCOPED_TRACE(c.name);
        clock->set_wall(std::chrono::system_clock::time_point{} +
                        std::chrono::seconds(day_start + std::llround(c.share * 2400.0)));
        // NOTE: a far direction first, so the first frame takes the day's.
        world().get_mut<render::DirectionalLight>(sun)->direction = glm::vec3(0.0f, 1.0f, 0.0f);
        int steps = 0;
        int held = 0;
        glm::vec3 shown{0.0f};
        for (int frame = 0; frame < 300; ++frame) {
            clock->advance(std::chrono::milliseconds(100));
            app.update();
            // The day's direction is worked out afresh from the same clock the app reads. This
            // matches only because no phase is pinned in this test.
            const float phase = current_day_phase(TimeOfDayOverride{}, nullptr, *clock);
            const DayRow day = day_at(day_table(town_light()), phase);
            // An offset near 540 plus 340 gives 880, which wraps to 160. The wrap keeps the angle
            // small, where a float is finest, and the check of 1e-6 below depends on that.
            const glm::vec3 exact =
                sun_direction(std::fmod(day.azimuth_offset + 340.0f, 360.0f), day.elevation);
            const glm::vec3 now = light().direction;
            // The shown sun may lag behind the day, but by less than one step; the factor leaves
            // room for rounding.
            ASSERT_LT(glm::length(now - exact), sun_step * 1.001f) << "frame " << frame;
            const glm::quat rotation = world().get<transform::Transform>(sun)->rotation;
            ASSERT_LT(glm::length(rotation * glm::vec3(0, 0, -1) - now), 1e-5f)
                << "the rotation shows the direction, frame " << frame;
            // A held direction is not written again, so it stays equal to the last bit. The first
            // frame has no earlier direction to compare with and counts neither as held nor as a
            // step.
            if (frame > 0 && now == shown) {
                ++held;
                continue;
            }
            ASSERT_LT(glm::length(now - exact), 1e-6f) << "a step takes the day's direction";
            if (frame > 0) {
                ++steps;
                // A new direction is taken only once the day has moved at least sun_step away from
                // the shown one, so smaller moves must not appear.
                ASSERT_GE(glm::length(now - shown), sun_step) << "frame " << frame;
            }
            shown = now;
        }
        EXPECT_GT(steps, 0) << "the sun follows the day";
        EXPECT_GT(held, steps) << "most frames show the direction of the last step";
    }
}

TEST_F(DayWorld, LeavingTheWorldClearsTheTownAndTheLamps) {
    // Midnight raises the lamps to 1.8 first, so the 1 after leaving shows that they were put
    // back.
    show(0.0f);
    world().resource<ecs::NextState<AppState>>().set(AppState::Lobby);
    app.update();
    EXPECT_FALSE(world().resource<TownDay>().town.has_value());
    EXPECT_EQ(world().resource<LampLevel>().level, 1.0f);
}

}  // namespace
}  // namespace vornhall::play::scenery
