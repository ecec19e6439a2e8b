// The lines and the trophy swimmers drawn for real under a display with the placeholder
// models, compared with reference pictures and kept in the working folder for a look: an
// angler by a pool with the bobber floating and the line from the right hand to the cap
// ("angler_line_screen.png"), and a hero circled by the swimmer of a Legendary fish with its
// trail of bubbles ("trophy_swimmer_screen.png").

#include <chrono>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/png_io.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/tests/support/test_screen.hpp"

#include "client/art/development.hpp"
#include "client/play/fishing/fishing.hpp"
#include "client/play/fishing/lines.hpp"
#include "client/play/fishing/trophy.hpp"
#include "client/play/overlays/trails.hpp"
#include "client/play/scene/tests/fight_stage.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/wc3/model/attach.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/tests/held_poses.hpp"
#include "content/fishing/builtin_fish.hpp"

namespace vornhall::play::fishing {
namespace {
namespace lines_screenshot_test {

using namespace std::chrono_literals;
using play::test::SceneApp;
namespace step = protocol::fishing;

constexpr glm::ivec2 screen_size{640, 360};

/// The angler's spot and the pool before it (map metres), as at the town's water.
constexpr glm::vec2 spot{2.41f, 18.9f};
constexpr glm::vec2 pool_centre{2.41f, 24.08f};
constexpr float pool_radius = 3.8f;

/// The scene's app with the lines, the swimmers and the trails, over the scene's pack with a
/// Well Fed aura of Old Gnasher added; its id.
content::AuraId add_fishing(SceneApp& s) {
    content::Pack pack = play::test::scene_pack();
    content::AuraEntry fed;
    fed.id = "zizor.well_fed_old_gnasher";
    fed.name = "Well Fed";
    pack.auras.push_back(std::move(fed));
    const auto aura = static_cast<content::AuraId>(pack.auras.size() - 1);
    pack.aura_ids.emplace(pack.auras.back().id, aura);
    s.world().insert_resource(Content{std::make_shared<const content::Pack>(std::move(pack))});
    auto fish = content::fishing::read_fish_file(content::fishing::builtin_fish_text());
    s.world().insert_resource(FishStock{fish ? std::optional(std::move(*fish)) : std::nullopt});
    s.world().resource<MatchMap>().index = 0;
    s.app().add_plugins(LinesPlugin{}, TrophyPlugin{}, trails::TrailsPlugin{});
    return aura;
}

/// Frames that move no clock until every model and its textures have loaded.
bool settle_models(SceneApp& s) {
    std::vector<ecs::Entity> models;
    for (auto [entity, model] : s.world().query<ecs::Entity, const wc3::Wc3Model&>()) {
        models.push_back(entity);
    }
    return play::test::settle_unit_models(s, models, 0ns);
}

/// A flat disc of water.
void spawn_pool(SceneApp& s) {
    render::RenderWorld& stores = s.world().resource<render::RenderWorld>();
    render::StandardMaterial water;
    water.base_color = glm::vec4(0.08f, 0.22f, 0.34f, 1.0f);
    water.unlit = true;
    water.fog_enabled = false;
    transform::Transform at = transform::Transform::from_xyz(pool_centre.x, -0.02f, -pool_centre.y);
    s.world().spawn(ecs::Name{"pool"},
                    render::Mesh3d{stores.meshes.add(render::make_cylinder(pool_radius, 0.1f, 48))},
                    render::MeshMaterial3d{stores.materials.add(std::move(water))}, at);
}

/// The world camera at `eye`, looking at `at`, and a sun.
void look(SceneApp& s, glm::vec3 eye, glm::vec3 at) {
    for (auto [marker, placed] : s.world().query<const WorldCamera&, transform::Transform&>()) {
        *placed = transform::Transform::from_xyz(eye.x, eye.y, eye.z);
        placed->rotation = glm::quat_cast(glm::mat3(render::look_at(eye, at)));
    }
    s.world().spawn(ecs::Name{"sun"}, render::DirectionalLight{});
}

/// Draws the frame, keeps it as "{name}_screen.png" and compares it with the reference.
void expect_picture(SceneApp& s, const std::string& name) {
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("fishing test");
    ASSERT_TRUE(screen.has_value()) << screen.error();
    render::RenderWorld& pixels = s.world().resource<render::RenderWorld>();
    std::expected<render::Image, std::string> actual = screen->draw(pixels, screen_size);
    ASSERT_TRUE(actual.has_value()) << actual.error();
    ASSERT_TRUE(render::write_png(name + "_screen.png", *actual).has_value());
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/fishing/tests/data/" + name + ".png", 8));
}

/// A hero of the scene standing at `at` facing `facing`, its model and `more` served.
void stage_hero(SceneApp& s, glm::vec2 at, glm::vec2 facing, std::vector<std::string> more) {
    s.hero(SceneApp::local, 0, play::test::scene_classes::warrior);
    s.predict(at, 0.0f, facing);
    s.stand(SceneApp::local, at, 0.0f, facing);
    s.record_moves(990, 1100, {});
    s.sync();
    more.emplace_back(play::test::warrior_model);
    std::expected<art::AssetPack, std::vector<std::string>> pack =
        art::build_pack({.paths = std::move(more)});
    ASSERT_TRUE(pack.has_value());
    s.serve(*pack);
    s.go(AppState::Match);
    ASSERT_TRUE(settle_models(s));
    play::test::spawn_sand_floor(s);
}

TEST(FishingSceneScreenshot, AnAnglersBobberFloatsOnThePoolOnTheLineFromTheHand) {
    VORNHALL_REQUIRE_DISPLAY();
    SceneApp s(SceneApp::Drawing::Extracted);
    add_fishing(s);
    stage_hero(s, spot, {0.0f, 1.0f}, {std::string(splash_model), std::string(ring_model)});
    spawn_pool(s);
    wc3::testing::hold_poses_still(s.world());
    s.world().write_message(online::ServerEvent{session::SessionEvent{
        session::event_kind::fishing_event, protocol::ServerMessage{protocol::FishingEvent{
                                                SceneApp::local, step::Landed{241, 2250}}}}});
    // NOTE: past the 0.8 s of the casting act, so the hero is back in its stand.
    for (int i = 0; i < 50; ++i) {
        s.frame(20ms);
    }
    const LineEntities line = s.world().resource<Lines>().units.at(SceneApp::local);
    ASSERT_TRUE(s.world().has<wc3::Attached>(line.hand)) << "the hand hangs on the hero";
    ASSERT_FALSE(s.world().get<Bobber>(line.bobber)->flight);
    ASSERT_TRUE(settle_models(s));
    wc3::testing::hold_poses_still(s.world());
    s.frame(0ns);
    s.frame(0ns);
    ASSERT_EQ(s.world().get<transform::Visibility>(line.line)->mode,
              transform::Visibility::Mode::Inherited);
    look(s, {6.8f, 2.0f, -18.2f}, {2.4f, 0.6f, -21.0f});
    s.frame(0ns);
    expect_picture(s, "angler_line");
}

TEST(FishingSceneScreenshot, AHeroWellFedOnALegendaryFishIsCircledByIt) {
    VORNHALL_REQUIRE_DISPLAY();
    SceneApp s(SceneApp::Drawing::Extracted);
    const content::AuraId fed = add_fishing(s);
    const content::fishing::FishContent& fish = *s.world().resource<FishStock>().content;
    const content::fishing::Fish& gnasher = *content::fishing::fish_by_id(fish, "old_gnasher");
    const std::string model = content::fishing::family_by_id(fish, gnasher.family)->model;
    s.wear(SceneApp::local, {fed});
    stage_hero(s, {0.0f, 0.0f}, {1.0f, 0.0f}, {model});
    wc3::testing::hold_poses_still(s.world());
    // The swimmer spawns, loads and swims an eighth of a lap, leaving its bubbles.
    s.frame(0ns);
    ASSERT_TRUE(settle_models(s));
    wc3::testing::hold_poses_still(s.world());
    for (int i = 0; i < 11; ++i) {
        s.frame(40ms);
    }
    ASSERT_EQ(s.world().query<const Swimmer&>().count(), 1u);
    look(s, {0.0f, 2.2f, 3.3f}, {0.0f, 1.0f, 0.0f});
    s.frame(0ns);
    expect_picture(s, "trophy_swimmer");
}

}  // namespace lines_screenshot_test
}  // namespace
}  // namespace vornhall::play::fishing
