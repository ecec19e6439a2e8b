// The real client entering the town with the development asset pack's scenery, once for every
// spawn point of the town's map: the scripted game server seats the player's hero there as a
// server does, facing the well. From the first frame the camera is placed to the settled,
// unveiled town, it must stand at the wanted distance behind the hero, with nothing of the
// scenery pulling it in; and one notch of the mouse wheel must bring it nearer at once, not
// only after the hero has moved. The first view from each point is kept in the working folder
// ("town_entry_team{T}_point{P}.png").

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/tests/support/display.hpp"

#include "client/play/orbit/camera_math.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/orbit/orbit_internal.hpp"
#include "client/play/scenery/tests/town_client.hpp"
#include "client/play/shared/world_camera.hpp"
#include "content/zizor/builtin_maps.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play {
namespace {
namespace town_entry_camera_screenshot_test {

using namespace std::chrono_literals;

/// The camera's distance from the look-at point as the frames showed it.
struct EntryViews {
    /// Frames in which the camera was placed behind the hero.
    int placed = 0;
    /// The farthest any placed frame's eye stood from the wanted distance, metres.
    float worst = 0.0f;
    /// The reach of the frame with that farthest eye.
    float worst_reach = 0.0f;
    /// The eye's distance from the look-at point in the last placed frame.
    float last = 0.0f;
};

/// The eye's distance from the look-at point of the frame's camera, none before it is placed.
std::optional<float> eye_distance(
    const Orbit& orbit, ecs::Query<const transform::Transform&, ecs::With<WorldCamera>>& cameras) {
    if (!orbit.focus) {
        return std::nullopt;
    }
    const glm::vec3 look =
        orbit::to_render(*orbit.focus + glm::vec3(0.0f, 0.0f, orbit::look_height));
    for (const transform::Transform& placed : cameras) {
        return glm::distance(placed.translation, look);
    }
    return std::nullopt;
}

/// After the camera is placed: how far this frame's eye stands from the wanted distance.
void record_view(ecs::Res<Orbit> orbit,
                 ecs::Query<const transform::Transform&, ecs::With<WorldCamera>> cameras,
                 ecs::ResMut<EntryViews> views) {
    const std::optional<float> eye = eye_distance(orbit.get(), cameras);
    if (!eye) {
        return;
    }
    EntryViews& seen = *views;
    ++seen.placed;
    const float off = std::abs(*eye - orbit->distance);
    if (off > seen.worst) {
        seen.worst = off;
        seen.worst_reach = orbit->reach;
    }
    seen.last = *eye;
}

/// A spawn point of the town: its team and its place in the team's list.
struct Point {
    std::uint8_t team = 0;
    std::size_t index = 0;
};

void PrintTo(const Point& point, std::ostream* out) {
    *out << "team " << static_cast<int>(point.team) << " point " << point.index;
}

std::string point_name(const ::testing::TestParamInfo<Point>& info) {
    return fmt::format("Team{}Point{}", info.param.team, info.param.index);
}

/// The town with the player's hero seated at `point` as the server seats a team's heroes, in
/// the order of the team's points: other heroes of the team take the points before it.
std::shared_ptr<const scripted::Scenario> town_at(Point point) {
    scripted::ScenarioBuilder b(scripted::builtin_pack(), "town entry");
    b.town();
    for (std::size_t before = 0; before < point.index; ++before) {
        b.hero({static_cast<std::uint16_t>(10 + before), point.team, "mage", "frost",
                fmt::format("Seated {}", before), false});
    }
    b.hero({1, point.team, "hunter", "beast_mastery", "Ana", false}).play_as(1);
    return *b.build();
}

class TownEntryCamera : public ::testing::TestWithParam<Point> {};

TEST_P(TownEntryCamera, StandsAtItsDistanceFromTheFirstFrameAndTheWheelZoomsAtOnce) {
    VORNHALL_REQUIRE_DISPLAY();
    const Point point = GetParam();
    const content::ZizorGeometry& town =
        scripted::builtin_pack()->maps[*content::zizor_map_by_file_name("town")];
    ASSERT_LT(point.team, town.spawns.size());
    ASSERT_LT(point.index, town.spawns[point.team].size());
    const content::Vec2 spawn = town.spawns[point.team][point.index];
    const std::string where =
        fmt::format("team {} point {} ({}, {})", point.team, point.index, spawn.x, spawn.y);

    scenery::testing::TownClient client;
    client.scenario = town_at(point);
    client.more = [](ecs::App& app) {
        app.init_resource<EntryViews>().add_systems(
            ecs::Update, ecs::systems(record_view).after(CameraPlaced{}));
    };
    ASSERT_TRUE(client.start({"--hour", "0.5", "--rain", "0"})) << where;
    ecs::World& world = client.app.world();

    const EntryViews entry = world.resource<EntryViews>();
    ASSERT_GT(entry.placed, 0) << where;
    const Orbit& settled = world.resource<Orbit>();
    EXPECT_FLOAT_EQ(settled.distance, 10.0f) << where << ": the wanted distance is the default";
    EXPECT_LT(entry.worst, 0.01f) << where << ": a placed frame's camera stood " << entry.worst
                                  << " m off the wanted distance (reach " << entry.worst_reach
                                  << " m)";
    EXPECT_NEAR(settled.reach, settled.distance, 0.01f) << where;

    scenery::testing::hold_particles_still(world);
    wc3::testing::hold_poses_still(world);
    for (int frame = 0; frame < 3; ++frame) {
        client.app.update();
        std::this_thread::sleep_for(10ms);
    }
    auto& device = world.resource<render::RenderDevice>();
    ASSERT_TRUE(device.renderer.has_value());
    EXPECT_TRUE(render::save_screenshot(
        *device.renderer, world.resource<render::RenderWorld>(), render::WindowTarget{},
        fmt::format("town_entry_team{}_point{}.png", point.team, point.index)));

    // One notch up, with the pointer over the town's ground below the chat's tabs, where no
    // plate of the heroes before the camera comes.
    const platform::PrimaryWindow& window = world.resource<platform::PrimaryWindow>();
    ASSERT_TRUE(window.window);
    const glm::vec2 ground = glm::vec2(window.window->physical_size()) * glm::vec2(0.1f, 0.85f);
    auto& pending = world.resource<input::PendingInput>().events;
    pending.push_back(input::CursorMoved{ground});
    client.app.update();
    const float before = world.resource<EntryViews>().last;
    pending.push_back(input::MouseWheel{input::ScrollUnit::Line, glm::vec2(0.0f, 1.0f)});
    client.app.update();
    EXPECT_FALSE(world.resource<Wheel>().over_ui) << where << ": the pointer is over the town";
    const Orbit& zoomed = world.resource<Orbit>();
    EXPECT_NEAR(zoomed.distance, 8.8f, 0.01f) << where << ": one notch in";
    const float after = world.resource<EntryViews>().last;
    EXPECT_LT(after, before - 0.05f) << where << ": the camera came nearer in the notch's frame";
    EXPECT_GT(after, 8.8f - 0.01f) << where;
    for (int frame = 0; frame < 50; ++frame) {
        client.app.update();
    }
    EXPECT_NEAR(world.resource<EntryViews>().last, 8.8f, 0.02f)
        << where << ": the camera settles at the new distance";
}

std::vector<Point> every_point() {
    std::vector<Point> points;
    const content::ZizorGeometry& town =
        scripted::builtin_pack()->maps[*content::zizor_map_by_file_name("town")];
    for (std::size_t team = 0; team < town.spawns.size(); ++team) {
        for (std::size_t index = 0; index < town.spawns[team].size(); ++index) {
            points.push_back(Point{static_cast<std::uint8_t>(team), index});
        }
    }
    return points;
}

INSTANTIATE_TEST_SUITE_P(EverySpawnPoint, TownEntryCamera, ::testing::ValuesIn(every_point()),
                         point_name);

}  // namespace town_entry_camera_screenshot_test
}  // namespace
}  // namespace vornhall::play
