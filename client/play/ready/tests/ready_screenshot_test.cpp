// The ready check drawn for real under a display, as a player sees it before the gates: the
// scene's fight with three levers, two of the player's team with a plate over each ("Ready"
// over "<Click when ready>") and one of the other team without; the mouse is over the left
// lever, whose title is lit a pale yellow. Near the top the notices say that two players are
// ready. Compared with the reference ready_plates.png and kept as "ready_screen.png" in the
// working folder for a look.

#include <expected>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/input/input_plugin.hpp"
#include "engine/render/png_io.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/tests/support/test_screen.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/net_plugin.hpp"
#include "client/play/hover/hover.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/ready/ready.hpp"
#include "client/play/scene/tests/fight_stage.hpp"
#include "client/tests/support/tick_events.hpp"
#include "client/toolkit/ui.hpp"
#include "client/wc3/tests/held_poses.hpp"

namespace vornhall::play {
namespace {
namespace ready_screenshot_test {

using namespace test;

constexpr glm::ivec2 screen_size{960, 540};
constexpr std::string_view lever_model =
    "war3.w3mod/doodads/dungeon/props/dungeonlever/dungeonlever.mdx";

/// A lever of `team` standing at `point` of the plan, facing `degrees`, as the arena scenery
/// places a ready button.
ecs::Entity place_lever(SceneApp& s, std::uint8_t team, content::Vec2 point, float degrees) {
    const glm::vec3 at = plan_to_world(point, 0.0f);
    transform::Transform placed = transform::Transform::from_xyz(at.x, at.y, at.z);
    const float angle = glm::radians(degrees);
    placed.rotation = glm::quat(std::cos(angle / 2.0f), 0.0f, std::sin(angle / 2.0f), 0.0f);
    return s.world().spawn(ecs::Name{"lever"}, wc3::Wc3Model{.path = std::string(lever_model)},
                           wc3::PlaySequence{"stand"}, placed,
                           ReadyButton{"death", point, 0.0f, team});
}

TEST(ReadyScreenshot, PlatesOverTheTeamsLeversAndTheNoticesMatchTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("ready test");
    ASSERT_TRUE(screen.has_value()) << screen.error();

    SceneApp s(SceneApp::Drawing::Extracted);
    ecs::App& app = s.app();
    app.add_plugins(input::InputPlugin{}, ui::UiPlugin{});
    add_interface_decoration(app);
    app.world().insert_resource(ui::UiSurface{glm::vec2(screen_size), 1.0f});
    app.init_resource<CastFeedback>().init_resource<WorldCursor>().init_resource<Orbit>();
    app.add_plugins(ReadyPlugin{});

    stage_fight(s, {std::string(lever_model)});
    const char* names[] = {"Ana", "Bo", "Wolf", "Cy", "Di", "Bat", "Dummy"};
    for (protocol::RosterEntry& entry : s.live().match.roster->units) {
        entry.name = names[entry.unit - 1];
    }
    protocol::Snapshot& newest = s.live().match.snapshots.back();
    newest.phase = protocol::MatchPhase{protocol::phase::Preparation{newest.tick + 600}};
    const std::vector<ecs::Entity> levers{place_lever(s, 0, {-6.5f, -1.0f}, 90.0f),
                                          place_lever(s, 0, {-1.5f, 4.0f}, 90.0f),
                                          place_lever(s, 1, {6.0f, 2.0f}, 270.0f)};
    ASSERT_TRUE(settle_unit_models(s, levers));
    wc3::testing::hold_poses_still(s.world());

    namespace ev = protocol::event;
    s.world().write_message(client::test::tick_event(newest.tick, {ev::Ready{2}, ev::Ready{4}}));
    // The mouse over the left lever, whose middle stands 0.6 m up.
    for (auto [marker, placed, lens] :
         s.world()
             .query<const WorldCamera&, const transform::Transform&, const render::Camera&>()) {
        const std::optional<glm::vec2> at = render::world_to_viewport(
            lens, placed.to_matrix(), screen_size, plan_to_world({-6.5f, -1.0f}, 0.6f));
        ASSERT_TRUE(at.has_value());
        s.world().resource<input::PendingInput>().events.push_back(input::CursorMoved{*at});
    }
    for (int i = 0; i < 20; ++i) {
        s.frame();
    }
    EXPECT_EQ(s.world().resource<Readiness>().hovered, levers[0]);

    render::RenderWorld& pixels = s.world().resource<render::RenderWorld>();
    std::expected<render::Image, std::string> actual = screen->draw(pixels, screen_size);
    ASSERT_TRUE(actual.has_value()) << actual.error();
    ASSERT_TRUE(render::write_png("ready_screen.png", *actual).has_value());
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/ready/tests/data/ready_plates.png", 8));
}

}  // namespace ready_screenshot_test
}  // namespace
}  // namespace vornhall::play
