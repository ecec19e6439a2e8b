// Floating combat text drawn for real under a display, a moment into a fight: over a foe on
// the right the player's critical hit, a hit partly absorbed with its grey suffix, a pet's
// hit and a dodge, stacked so they do not overlap; over the player on the left a red hit
// taken and a green heal. Kept as "combat_text_screen.png" in the working folder and compared
// with a reference picture.

#include <expected>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "engine/render/png_io.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/tests/support/test_screen.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/combat_text/tests/combat_text_fixture.hpp"
#include "client/play/shared/world_camera.hpp"

namespace vornhall::play::combat_text {
namespace {

using test::heal;
using test::hit;

constexpr glm::ivec2 screen_size{960, 540};

TEST(CombatTextScreenshot, StackedTextsOverAFoeAndThePlayerMatchTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("combat text test");
    ASSERT_TRUE(screen.has_value()) << screen.error();

    test::TextApp t(true);
    ui::Node ground;
    ground.width = ui::percent(100);
    ground.height = ui::percent(100);
    t.world().spawn(ground, ui::BackgroundColor{ui::hex(0x2a3038)});
    t.go(AppState::Match);
    t.seat(1);
    t.pets({4});
    t.world().spawn(WorldCamera{}, render::Camera{},
                    transform::Transform::from_xyz(0.0f, 2.0f, 10.0f));
    const ecs::Entity mine = t.world().spawn(transform::Transform::from_xyz(-3.0f, 0.0f, 0.0f));
    const ecs::Entity foe = t.world().spawn(transform::Transform::from_xyz(3.0f, 0.0f, 0.0f));
    t.world().insert_resource(UnitEntities{{{1, mine}, {2, foe}}});

    protocol::event::Damage crit = hit(1, 2, 1184);
    crit.crit = true;
    t.send({hit(1, 2, 300, 120), hit(4, 2, 57)});
    t.frame();
    t.frame(100);
    t.send({crit, protocol::event::Dodge{1, 2, std::nullopt}, hit(2, 1, 250)});
    t.frame();
    t.frame(100);
    t.send({heal(1, 1, 140)});
    for (int i = 0; i < 16; ++i) {
        t.frame();
    }

    render::RenderWorld& pixels = t.world().resource<render::RenderWorld>();
    std::expected<render::Image, std::string> actual = screen->draw(pixels, screen_size);
    ASSERT_TRUE(actual.has_value()) << actual.error();
    ASSERT_TRUE(render::write_png("combat_text_screen.png", *actual).has_value());
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/combat_text/tests/data/combat_text.png", 8));
}

}  // namespace
}  // namespace vornhall::play::combat_text
