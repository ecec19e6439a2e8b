// The real client in the built-in town, against the scripted game server, with the newest
// patch notes unread: the camera looks at the town crier, the dog and the standings board,
// whose name plates stand over their heads, the crier's with the gold news mark. Kept as
// "npc_plates_screen.png" in the working folder and compared, as block means, with its
// reference.

#include <chrono>
#include <string>
#include <thread>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/node.hpp"

#include "client/play/lobby/npcs/plates.hpp"
#include "client/play/lobby/patch_notes.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/play/scenery/tests/block_means.hpp"
#include "client/play/scenery/tests/town_client.hpp"

namespace vornhall::play {
namespace {
namespace npc_plates_screenshot_test {

using namespace std::chrono_literals;

/// Puts the world camera north-east of the crier, looking at him.
void aim_at_the_crier(ecs::Query<transform::Transform&, ecs::With<WorldCamera>> cameras) {
    const glm::vec3 eye(1.0f, 9.0f, -3.0f);
    const glm::vec3 target(-5.5f, 1.0f, 9.0f);
    const glm::mat4 placed = render::look_at(eye, target, glm::vec3(0.0f, 1.0f, 0.0f));
    for (ecs::Mut<transform::Transform> camera : cameras) {
        camera->translation = eye;
        camera->rotation = glm::quat_cast(glm::mat3(placed));
    }
}

TEST(NpcPlatesScreenshot, TheCriersPlateCarriesTheNewsMarkOverTheTown) {
    VORNHALL_REQUIRE_DISPLAY();
    scenery::testing::TownClient town;
    town.is_news_read = false;
    ASSERT_TRUE(town.start({"--hour", "0.5", "--rain", "0"}));
    ecs::App& app = town.app;
    ASSERT_TRUE(app.world().resource<NewsUnread>().is_unread) << "a fresh home has read nothing";
    app.add_systems(ecs::Update,
                    ecs::system(aim_at_the_crier).after(CameraPlaced{}).before(NpcPlateSet::Place));
    scenery::testing::hold_particles_still(app.world());
    scenery::testing::hold_poses_still(app.world());
    for (int frame = 0; frame < 40; ++frame) {
        app.update();
        std::this_thread::sleep_for(10ms);
    }
    std::size_t marks_shown = 0;
    for (const ui::Node& mark : app.world().query<const ui::Node&, ecs::With<NewsMark>>()) {
        marks_shown += mark.display == ui::Display::Flex ? 1 : 0;
    }
    EXPECT_EQ(marks_shown, 1u);

    auto& device = app.world().resource<render::RenderDevice>();
    ASSERT_TRUE(device.renderer.has_value());
    const std::filesystem::path shot = "npc_plates_screen.png";
    ASSERT_TRUE(render::save_screenshot(*device.renderer,
                                        app.world().resource<render::RenderWorld>(),
                                        render::WindowTarget{}, shot));
    std::expected<render::Image, std::string> image = render::read_png(shot);
    ASSERT_TRUE(image) << image.error();
    EXPECT_TRUE(vornhall::test::matches_reference(
        scenery::testing::block_means(*image),
        "client/play/lobby/npcs/tests/data/npc_plates_blocks.png", 24));
}

}  // namespace npc_plates_screenshot_test
}  // namespace
}  // namespace vornhall::play
