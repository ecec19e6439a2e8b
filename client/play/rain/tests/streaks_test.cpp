/*
 * Checks the visible rain in two ways. The first tests call the stepping, mesh, box and texture
 * functions on hand-made state with no app, so positions, alphas and random draws can be compared
 * with worked numbers; the later ones run the plugin in `RainWorld` and look at entities,
 * visibility and stored meshes. Tests that follow single drops fill the list with the 520 that
 * level 1 asks for, so a step neither adds nor cuts drops and spends no random numbers on new
 * ones.
 */
#include <cmath>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/testing.hpp"

#include "client/play/rain/rain.hpp"
#include "client/play/rain/tests/rain_world.hpp"

namespace vornhall::play::rain {
namespace {

using testing::RainWorld;

/// No floors: the ground (height 0) everywhere.
const sim::ZizorShapes no_floors{};

// Centres the box on the camera itself, not 5 m ahead, so a camera at x 0 means a box from −13 to
// 13. The result refers to `no_floors`, which lives as long as the program.
RainFrame frame_at(glm::vec3 camera, float dt, float level) {
    return RainFrame{.floors = no_floors,
                     .camera = camera,
                     .centre = {camera.x, camera.z},
                     .dt = dt,
                     .level = level};
}

/// The alpha of quad `q` of a built mesh.
float alpha_of(const QuadBuffer& buffer, std::size_t q) { return buffer.mesh.colors.at(q * 4).a; }

TEST(RainDrops, TheCountFollowsTheLevel) {
    struct Case {
        float level;
        std::size_t drops;
    };
    // 520 × 0.0102 is 5.304 and rounds to 5; the other levels give whole numbers.
    const Case cases[] = {{0.0102f, 5}, {0.5f, 260}, {1.0f, 520}, {0.25f, 130}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Weather weather;
        // With a zero time step the new drops do not fall, so the bounds below are those of their
        // making: the top is the camera's 4 m plus 5.
        step_rain(weather, frame_at({0, 4, 0}, 0.0f, c.level));
        EXPECT_EQ(weather.drops.size(), c.drops);
        for (const Drop& drop : weather.drops) {
            EXPECT_LE(std::abs(drop.x), box_half);
            EXPECT_LE(std::abs(drop.z), box_half);
            EXPECT_GE(drop.y, 0.0f);
            EXPECT_LE(drop.y, 9.0f);
            EXPECT_GE(drop.speed, 0.7f);
            EXPECT_LE(drop.speed, 1.3f);
        }
    }
    Weather weather;
    step_rain(weather, frame_at({0, 4, 0}, 0.0f, 1.0f));
    const Drop kept = weather.drops[3];
    step_rain(weather, frame_at({0, 4, 0}, 0.0f, 0.0102f));
    ASSERT_EQ(weather.drops.size(), 5u) << "cut to its first drops";
    EXPECT_EQ(weather.drops[3], kept);
}

TEST(RainDrops, AFallFromTheTopTakesItsHeightOverSixteenMetresASecond) {
    Weather weather;
    weather.drops.assign(520, Drop{.x = 0, .y = 9.0f, .z = 0, .speed = 1.0f});
    int frames = 0;
    while (weather.drops[0].y <= 9.0f && weather.drops[0].y > 0.0f - 1e-6f && frames < 100) {
        const float before = weather.drops[0].y;
        step_rain(weather, frame_at({0, 4, 0}, 1.0f / 60.0f, 1.0f));
        ++frames;
        // A rise can only come from a landing, which lifts the drop back over the top.
        if (weather.drops[0].y > before) {
            break;
        }
    }
    // 9 m at 16 m/s takes 33.75 frames, so the landing shows on the 34th, at 0.567 s, inside the
    // one frame allowed.
    EXPECT_NEAR(frames / 60.0f, 0.5625f, 1.0f / 60.0f);
    // 34 frames fall 9.067 m, so the drop is lifted from 0.067 m under the ground to at least 8.93
    // m.
    EXPECT_GE(weather.drops[0].y, 9.0f - 1.0f) << "raised back over the box's top";
}

TEST(RainDrops, ALongFrameMovesAsATenthAndTheBoxWraps) {
    Weather weather;
    // Each coordinate tests one rule: x drifts 0.25 m to 13.24 and wraps, z starts 0.5 m outside
    // the box and wraps, and y falls 1.6 m where the full half second would make it 8.
    weather.drops.assign(520, Drop{.x = 12.99f, .y = 8.0f, .z = -13.5f, .speed = 1.0f});
    step_rain(weather, frame_at({0, 4, 0}, 0.5f, 1.0f));
    EXPECT_NEAR(weather.drops[0].y, 8.0f - 1.6f, 1e-5f);
    EXPECT_NEAR(weather.drops[0].x, -13.0f + 0.24f, 1e-4f) << "past +x shows at −x";
    EXPECT_NEAR(weather.drops[0].z, 12.5f, 1e-4f);

    // The box follows the camera: a drop inside both boxes is not moved by the step.
    weather.drops.assign(520, Drop{.x = 2.0f, .y = 8.0f, .z = 1.0f, .speed = 1.0f});
    // This box spans x from −10 to 16 and z from −15 to 11, so (2, 1) needs no wrapping.
    step_rain(weather, frame_at({3, 4, -2}, 0.0f, 1.0f));
    EXPECT_EQ(weather.drops[0], (Drop{2.0f, 8.0f, 1.0f, 1.0f}));
}

TEST(RainSplashes, DropsHittingTheFloorNearTheCentreMakeRingsThatAgeAway) {
    // A state whose first draw makes a splash.
    std::uint32_t seed = 1;
    while (true) {
        // Drawn from a copy, so `seed` stays one draw before the small number that the step has to
        // see first.
        std::uint32_t probe = seed;
        if (xorshift_unit(probe) < 0.35f) {
            break;
        }
        ++seed;
    }
    // In 0.01 s a drop of speed 1 falls 0.16 m: either of these ends 0.11 m under the ground while
    // the others, at 8 m, stay in the air. The single landing therefore gets the step's first
    // draw.
    const Drop landing{.x = 1.0f, .y = 0.05f, .z = 1.0f, .speed = 1.0f};
    const Drop far_off{.x = 9.5f, .y = 0.05f, .z = 1.0f, .speed = 1.0f};

    Weather near;
    near.rng = seed;
    near.drops.assign(520, Drop{.x = 0, .y = 8.0f, .z = 0, .speed = 1.0f});
    near.drops[0] = landing;
    step_rain(near, frame_at({0, 4, 0}, 0.01f, 1.0f));
    ASSERT_EQ(near.splashes.size(), 1u);
    EXPECT_FLOAT_EQ(near.splashes[0].y, 0.0f);
    EXPECT_NEAR(near.splashes[0].age, 0.01f, 1e-6f);

    Weather far;
    far.rng = seed;
    far.drops.assign(520, Drop{.x = 0, .y = 8.0f, .z = 0, .speed = 1.0f});
    // After its drift this drop is at x 9.525, inside the box's 13 m but past the reach for
    // splashes.
    far.drops[0] = far_off;
    step_rain(far, frame_at({0, 4, 0}, 0.01f, 1.0f));
    EXPECT_TRUE(far.splashes.empty()) << "more than 9 m from the centre";

    Weather full;
    full.rng = seed;
    full.drops.assign(520, Drop{.x = 0, .y = 8.0f, .z = 0, .speed = 1.0f});
    full.drops[0] = landing;
    // These reach an age of 0.11 s in the step, so none expires and the new ring finds no free
    // place.
    full.splashes.assign(most_splashes, Splash{.x = 0, .y = 0, .z = 0, .age = 0.1f});
    step_rain(full, frame_at({0, 4, 0}, 0.01f, 1.0f));
    EXPECT_EQ(full.splashes.size(), most_splashes);
    EXPECT_EQ(full.rng, near.rng) << "the chance is drawn all the same";
    EXPECT_EQ(full.drops[0], near.drops[0]);

    // 0.545 + 0.01 passes the life of 0.55, so this ring goes and the one aged 0.2 moves to the
    // front. No drop lands in this step, so nothing takes the free place.
    full.splashes[0].age = 0.545f;
    full.splashes[1].age = 0.2f;
    step_rain(full, frame_at({0, 4, 0}, 0.01f, 1.0f));
    EXPECT_EQ(full.splashes.size(), most_splashes - 1);
    EXPECT_NEAR(full.splashes[0].age, 0.21f, 1e-5f) << "the rest keep their order";
}

TEST(RainMeshes, RingsGrowAndFadeAndStreaksFadeNearTheEye) {
    Weather weather;
    // A newborn ring, one at half its life and a newborn one away from the centre, so growth,
    // fading by age and fading by distance are seen apart.
    weather.splashes = {Splash{.x = 0, .y = 1.0f, .z = 0, .age = 0.0f},
                        Splash{.x = 0, .y = 1.0f, .z = 0, .age = 0.275f},
                        Splash{.x = 4.5f, .y = 0.0f, .z = 0, .age = 0.0f}};
    const glm::vec3 eye{0.0f, 4.0f, 0.0f};
    weather.drops = {Drop{0, 2.0f, 0, 1.0f}, Drop{0, 1.0f, 0, 1.0f}, Drop{0, -1.0f, 0, 1.0f},
                     Drop{0, -6.0f, 0, 1.0f}};
    QuadBuffer streaks;
    QuadBuffer rings;
    const float level = 0.8f;
    build_rain_meshes(weather, frame_at(eye, 0.0f, level), streaks, rings);

    ASSERT_EQ(rings.mesh.positions.size(), 12u);
    const float young = rings.mesh.positions[1].x - rings.mesh.positions[0].x;
    EXPECT_NEAR(young / 2.0f, 0.045f, 1e-5f);
    EXPECT_NEAR(rings.mesh.positions[0].y, 1.03f, 1e-6f);
    EXPECT_NEAR(alpha_of(rings, 0), 0.12f * level, 1e-6f);
    EXPECT_NEAR((rings.mesh.positions[5].x - rings.mesh.positions[4].x) / 2.0f, 0.225f, 1e-3f);
    EXPECT_NEAR(alpha_of(rings, 1), 0.06f * level, 1e-6f);
    EXPECT_NEAR(alpha_of(rings, 2), 0.5f * 0.12f * level, 1e-6f) << "halfway to 9 m";

    // 2 m from the eye: no streak; 3 m: half; 5 m and 10 m: full.
    ASSERT_EQ(streaks.mesh.positions.size(), 12u);
    // Quad 0 belongs to the second drop, since the first added none.
    EXPECT_NEAR(alpha_of(streaks, 0), 0.5f * 0.15f * level, 1e-6f);
    EXPECT_NEAR(alpha_of(streaks, 1), 0.15f * level, 1e-6f);
    EXPECT_NEAR(alpha_of(streaks, 2), 0.15f * level, 1e-6f);
    const auto& indices = std::get<std::vector<std::uint32_t>>(streaks.mesh.indices);
    EXPECT_EQ(indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10,
                                                   8, 10, 11}));
    // The opaque end of the texture lies at the drop; the streak is 0.7 m along the fall.
    EXPECT_EQ(streaks.mesh.uv0[2], glm::vec2(1, 1));
    // Averaging the two corners of an end cancels the half width and leaves a point on the
    // streak's axis.
    const glm::vec3 top = (streaks.mesh.positions[0] + streaks.mesh.positions[1]) * 0.5f;
    const glm::vec3 bottom = (streaks.mesh.positions[2] + streaks.mesh.positions[3]) * 0.5f;
    EXPECT_NEAR(glm::length(top - bottom), 0.7f, 1e-4f);
    EXPECT_NEAR(glm::length(bottom - glm::vec3(0, 1, 0)), 0.0f, 1e-5f);
}

TEST(RainBox, ItStandsFiveMetresAheadOrUnderACameraLookingDown) {
    transform::Transform camera = transform::Transform::from_xyz(2.0f, 4.0f, 3.0f);
    // With no rotation the view runs along −Z, so 5 m ahead of z 3 is z −2.
    EXPECT_LT(glm::length(box_centre(camera) - glm::vec2(2.0f, -2.0f)), 1e-5f);
    camera.rotation = glm::angleAxis(-1.5707964f, glm::vec3(1, 0, 0));
    EXPECT_LT(glm::length(box_centre(camera) - glm::vec2(2.0f, 3.0f)), 1e-3f);
    camera.rotation = glm::angleAxis(0.6f, glm::vec3(0, 1, 0)) *
                      glm::angleAxis(-0.4f, glm::vec3(1, 0, 0));
    const glm::vec2 ahead = box_centre(camera) - glm::vec2(2.0f, 3.0f);
    // Without the division by the horizontal length, the pitch of 0.4 would shorten this to 5 ×
    // cos 0.4 ≈ 4.6 m.
    EXPECT_NEAR(glm::length(ahead), 5.0f, 1e-4f);
}

TEST(RainTextures, TheStreakDarkensUpwardAndTheRingIsSoft) {
    const render::Image streak = streak_image();
    ASSERT_EQ(streak.width, 1u);
    ASSERT_EQ(streak.height, 32u);
    const auto s = streak.level_bytes(0);
    EXPECT_EQ(s[3], 0);  // round(255 × (0.5/32)^1.5) = round(0.498)
    EXPECT_EQ(s[31 * 4 + 3], 249);
    EXPECT_EQ(s[0], 255);
    const render::Image ring = ring_image();
    ASSERT_EQ(ring.width, 32u);
    const auto r = ring.level_bytes(0);
    EXPECT_EQ(r[(16 * 32 + 16) * 4 + 3], 0) << "clear in the middle";
    // Column 28 lies at a radius of about 0.78, where the curve gives about 233.
    EXPECT_GT(r[(16 * 32 + 28) * 4 + 3], 200) << "the ring near radius 0.8";
}

TEST(RainEntities, TheFirstTownFrameSpawnsThemHiddenAndWithoutASessionNothingMoves) {
    RainWorld w;
    w.options().rain = 1.0f;
    w.spawn_camera({0, 4, 0});
    // With no session the system returns right after spawning, so the level climbs while no drop
    // is made.
    w.frames(30);
    ASSERT_TRUE(w.weather().entities.has_value());
    const RainEntities entities = *w.weather().entities;
    EXPECT_EQ(w.app.world().get<transform::Visibility>(entities.streaks)->mode,
              transform::Visibility::Mode::Hidden);
    EXPECT_TRUE(w.weather().drops.empty());

    w.open_session();
    w.frames(2);
    EXPECT_EQ(w.app.world().get<transform::Visibility>(entities.streaks)->mode,
              transform::Visibility::Mode::Inherited);
    EXPECT_FALSE(w.weather().drops.empty());
    const render::Mesh* streaks = w.render_world().meshes.get(entities.streak_mesh);
    ASSERT_NE(streaks, nullptr);
    EXPECT_FALSE(streaks->positions.empty());

    // The splashes stay hidden, their mesh untouched, until the first drop lands: an empty
    // mesh is never handed to the renderer.
    int frames = 0;
    // The limit of 300 frames, five seconds, ends the wait if no splash comes, and the assertion
    // after the loop then fails.
    while (w.weather().splashes.empty() && frames < 300) {
        EXPECT_EQ(w.app.world().get<transform::Visibility>(entities.splashes)->mode,
                  transform::Visibility::Mode::Hidden);
        w.frames(1);
        ++frames;
    }
    ASSERT_FALSE(w.weather().splashes.empty());
    w.frames(1);
    EXPECT_EQ(w.app.world().get<transform::Visibility>(entities.splashes)->mode,
              transform::Visibility::Mode::Inherited);
    const render::Mesh* splashes = w.render_world().meshes.get(entities.splash_mesh);
    ASSERT_NE(splashes, nullptr);
    EXPECT_FALSE(splashes->positions.empty());

    // Two cameras: the frame is skipped.
    const auto drops = w.weather().drops;
    w.spawn_camera({5, 4, 0});
    w.frames(3);
    EXPECT_EQ(w.weather().drops, drops);
}

TEST(RainEntities, AtALevelOfOneHundredthTheRainHidesAndEmpties) {
    RainWorld w;
    w.open_session();
    w.spawn_camera({0, 4, 0});
    w.options().rain = 1.0f;
    w.frames(60);
    ASSERT_FALSE(w.weather().drops.empty());
    w.options().rain = 0.01f;
    // Set by hand to its new target, because smoothing down from the shower would take many
    // frames. Exactly 0.01 counts as dry: rain shows only above it.
    w.weather().level = 0.01f;
    w.frames(1);
    EXPECT_TRUE(w.weather().drops.empty());
    EXPECT_TRUE(w.weather().splashes.empty());
    const RainEntities entities = *w.weather().entities;
    EXPECT_EQ(w.app.world().get<transform::Visibility>(entities.streaks)->mode,
              transform::Visibility::Mode::Hidden);
}

TEST(RainEntities, LeavingTheWorldTakesTheirMeshesAndTheNextWorldMakesItsOwn) {
    RainWorld w;
    w.spawn_camera({0, 4, 0});
    w.frames(2);
    ASSERT_TRUE(w.weather().entities.has_value());
    const RainEntities first = *w.weather().entities;
    const std::size_t meshes = w.render_world().meshes.size();
    w.go(AppState::Lobby);
    EXPECT_EQ(w.render_world().meshes.get(first.streak_mesh), nullptr);
    EXPECT_EQ(w.render_world().meshes.get(first.splash_mesh), nullptr);
    EXPECT_EQ(w.render_world().meshes.size(), meshes - 2);
    w.go(AppState::Town);
    w.frames(2);
    ASSERT_TRUE(w.weather().entities.has_value());
    // The same total as before: the new stay added its two meshes and none of the old ones was
    // left behind.
    EXPECT_EQ(w.render_world().meshes.size(), meshes);
}

TEST(RainEntities, ALostMeshIsReportedEveryFrame) {
    RainWorld w;
    w.open_session();
    w.spawn_camera({0, 4, 0});
    w.options().rain = 1.0f;
    w.frames(10);
    ASSERT_TRUE(w.weather().entities.has_value());
    // Only the stored mesh goes; the handle in `entities` stays and fails its lookup once a frame.
    w.render_world().meshes.remove(w.weather().entities->streak_mesh);
    const ecs::LogCapture log;
    w.frames(3);
    EXPECT_EQ(log.count("the rain's mesh is gone: "), 3);
    // Each mesh is stored on its own, so losing one does not stop the other.
    EXPECT_FALSE(w.render_world().meshes.get(w.weather().entities->splash_mesh)->positions.empty());
}

}  // namespace
}  // namespace vornhall::play::rain
