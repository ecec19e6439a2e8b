// The scenery's per-frame life in a world with the real plugin: the pools' water frames on the
// frame clock, the sky dome and haze on the world camera with their colours, each written only
// when it changes.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/play/shared/world_camera.hpp"
#include "client/play/scenery/pieces.hpp"
#include "client/play/scenery/sky.hpp"
#include "client/play/scenery/tests/scenery_world.hpp"

namespace vornhall::play::scenery {
namespace {
namespace scenery_life_test {

using namespace vornhall::ecs;
using testing::scenery_text;
using testing::SceneryWorld;
using testing::SceneryWorldOptions;

/// The fixture's texts with `more` in every arena's scenery.
[[nodiscard]] SceneryWorldOptions with(std::string_view more) {
    SceneryWorldOptions options;
    options.texts.assign(std::size(arena_names), scenery_text(more));
    return options;
}

const std::string pool_text = fmt::format(
    R"(pools: [Pool(shape: Circle(center: (0.0, 0.0), radius: 2.0), surface: -0.2, depth: 1.0,
                    texture: "{}", frames: 45)],)",
    art::scenery_water_path);

/// Runs frames of at most 0.2 s until the frame clock reads `seconds` (from now).
void run_for(SceneryWorld& s, double seconds) {
    while (seconds > 1e-9) {
        const double step = std::min(seconds, 0.2);
        s.model.frame(step);
        seconds -= step;
    }
}

class WaterLife : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s.is_manifest_loaded);
        s.enter(AppState::Match, 1);
        s.frames(1);
        for (auto [entity, water] : s.world().query<Entity, const Water&>()) {
            pool = entity;
        }
        ASSERT_FALSE(pool.is_null());
    }
    [[nodiscard]] const Water& water() { return *s.world().get<Water>(pool); }
    [[nodiscard]] render::RenderWorld& render() {
        return s.world().resource<render::RenderWorld>();
    }
    /// The index in the pool's frames of the texture its material shows now.
    [[nodiscard]] std::ptrdiff_t shown() {
        const auto& frames = water().frames;
        const render::Handle<render::Image> texture =
            render().materials.get(water().material)->base_color_texture;
        return std::ranges::find(frames, texture) - frames.begin();
    }
    [[nodiscard]] double elapsed() { return s.world().resource<Time>().elapsed_secs(); }

    SceneryWorld s{with(pool_text)};
    Entity pool;
};

TEST_F(WaterLife, MissingFramesShortenTheCycleOfFifteenFramesASecond) {
    // Frames 07 and 30 of the 45 are missing from the fixture pack: 43 remain.
    ASSERT_EQ(water().frames.size(), 43u);
    for (const double at : {1.0, 2.5, 2.9, 3.2, 7.75}) {
        run_for(s, at - elapsed());
        EXPECT_EQ(shown(), water_frame(static_cast<float>(elapsed()), 43)) << at;
    }
    // 43 frames take 43 / 15 s: the same frame again one cycle later.
    run_for(s, 1.0 - std::fmod(elapsed(), 1.0) + 0.01);
    const std::ptrdiff_t now = shown();
    run_for(s, 43.0 / 15.0);
    EXPECT_EQ(shown(), now);
}

TEST_F(WaterLife, WritesTheMaterialOnlyWhenItsFrameChanges) {
    run_for(s, 1.0 - std::fmod(elapsed(), 1.0 / 15.0) + 0.001);
    const std::uint64_t before = render().materials.revision(water().material);
    // Four frames within one fifteenth of a second: no new frame, no write.
    for (int i = 0; i < 4; ++i) {
        s.model.frame(0.01);
    }
    EXPECT_EQ(render().materials.revision(water().material), before);
    s.model.frame(0.03);
    EXPECT_NE(render().materials.revision(water().material), before);
}

TEST(WaterLifeSingle, OneFramePoolsAndDryPoolsAreLeftAlone) {
    const std::string pools = fmt::format(
        R"(pools: [Pool(shape: Circle(center: (0.0, 0.0), radius: 2.0), depth: 1.0, texture: "{}"),
                  Pool(shape: Circle(center: (4.0, 0.0), radius: 1.0), depth: 1.0, texture: "fixtures/water/none00.dds", frames: 3)],)",
        art::scenery_sky_path);
    SceneryWorld s(with(pools));
    ASSERT_TRUE(s.is_manifest_loaded);
    s.enter(AppState::Match, 1);
    s.frames(2);
    std::vector<std::uint64_t> revisions;
    const auto& materials = s.world().resource<render::RenderWorld>().materials;
    for (const Water& water : s.world().query<const Water&>()) {
        revisions.push_back(materials.revision(water.material));
    }
    ASSERT_EQ(revisions.size(), 2u);
    run_for(s, 1.3);
    std::size_t i = 0;
    for (const Water& water : s.world().query<const Water&>()) {
        EXPECT_EQ(materials.revision(water.material), revisions[i++]);
        EXPECT_LE(water.frames.size(), 1u);
    }
}

const std::string sky_text = fmt::format(
    R"(sky: Some(Sky(texture: "{}", tint: (0.45, 0.55, 0.7))),)", art::scenery_sky_path);

class SkyLife : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s.is_manifest_loaded);
        camera = s.world().spawn(WorldCamera{}, render::Camera{},
                                 transform::Transform::from_xyz(3.0f, 12.0f, 20.0f));
        s.enter(AppState::Match, 1);
        s.frames(2);
        for (auto [entity, dome] : s.world().query<Entity, const SkyDome&>()) {
            sky = entity;
        }
        for (auto [entity, haze] : s.world().query<Entity, const HorizonHaze&>()) {
            haze_entity = entity;
        }
        ASSERT_FALSE(sky.is_null());
        ASSERT_FALSE(haze_entity.is_null());
    }
    [[nodiscard]] glm::vec3 at(Entity e) {
        return s.world().get<transform::Transform>(e)->translation;
    }
    void move_camera(glm::vec3 to) {
        s.world().get_mut<transform::Transform>(camera)->translation = to;
        // NOTE: the global transform the dome follows is brought up to date after the update.
        s.frames(2);
    }
    [[nodiscard]] render::RenderWorld& render() {
        return s.world().resource<render::RenderWorld>();
    }
    [[nodiscard]] const render::StandardMaterial& material(
        render::Handle<render::StandardMaterial> m) {
        return *render().materials.get(m);
    }

    SceneryWorld s{with(sky_text)};
    Entity camera;
    Entity sky;
    Entity haze_entity;
};

TEST_F(SkyLife, DomeAndHazeStayOnTheOneWorldCamera) {
    for (const Entity e : {sky, haze_entity}) {
        EXPECT_EQ(at(e), glm::vec3(3.0f, 12.0f, 20.0f));
    }
    move_camera({3.0f, 22.0f, 20.0f});
    for (const Entity e : {sky, haze_entity}) {
        EXPECT_EQ(at(e), glm::vec3(3.0f, 22.0f, 20.0f));
    }
    // Two world cameras: neither is followed.
    const Entity other = s.world().spawn(WorldCamera{}, render::Camera{},
                                         transform::Transform::from_xyz(-50.0f, 1.0f, 0.0f));
    move_camera({9.0f, 9.0f, 9.0f});
    EXPECT_EQ(at(sky), glm::vec3(3.0f, 22.0f, 20.0f));
    // None: they stay too.
    s.world().despawn(other);
    s.world().despawn(camera);
    s.frames(2);
    EXPECT_EQ(at(haze_entity), glm::vec3(3.0f, 22.0f, 20.0f));
}

TEST_F(SkyLife, TheDomeShowsItsTintTimesDaylightAndTheHazeTheClearColour) {
    const SkyDome& dome = *s.world().get<SkyDome>(sky);
    const HorizonHaze& haze = *s.world().get<HorizonHaze>(haze_entity);
    EXPECT_EQ(material(dome.material).base_color, render::srgb_color(0.45f, 0.55f, 0.7f, 1.0f));
    EXPECT_EQ(material(haze.material).base_color, render().settings.clear_color);

    s.world().get_mut<SkyDome>(sky)->daylight_tint = glm::vec3(0.5f);
    s.frames(1);
    EXPECT_EQ(material(dome.material).base_color, render::srgb_color(0.225f, 0.275f, 0.35f, 1.0f));

    // Steady colours write nothing; a new clear colour reaches the haze in that frame.
    const std::uint64_t dome_revision = render().materials.revision(dome.material);
    const std::uint64_t haze_revision = render().materials.revision(haze.material);
    s.frames(3);
    EXPECT_EQ(render().materials.revision(dome.material), dome_revision);
    EXPECT_EQ(render().materials.revision(haze.material), haze_revision);
    render().settings.clear_color = glm::vec4(0.2f, 0.3f, 0.4f, 0.9f);
    s.frames(1);
    EXPECT_EQ(material(haze.material).base_color, glm::vec4(0.2f, 0.3f, 0.4f, 0.9f));
    EXPECT_EQ(render().materials.revision(dome.material), dome_revision);
}

}  // namespace scenery_life_test
}  // namespace
}  // namespace vornhall::play::scenery
