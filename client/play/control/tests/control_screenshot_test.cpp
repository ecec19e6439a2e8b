// The alert band drawn for real under a display: a stun a third of the way through, with its
// icon (a small image made here), title, time left and bar, compared with a reference picture.

#include <expected>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/input_plugin.hpp"
#include "engine/render/png_io.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/test_screen.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/control/control.hpp"
#include "client/play/control/tests/support/control_fixture.hpp"

namespace vornhall::play {
namespace {

constexpr glm::ivec2 screen_size{640, 360};

/// A 32 x 32 icon: a gold star-like cross on deep blue, with a lighter rim.
render::Image make_stun_icon() {
    render::Image image = render::make_solid_image(32, 32, glm::u8vec4(30, 40, 90, 255));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            std::uint8_t* p = &(*image.data)[(y * 32 + x) * 4];
            const bool rim = x < 2 || y < 2 || x >= 30 || y >= 30;
            const bool cross = std::abs(x - 16) < 3 || std::abs(y - 16) < 3;
            const bool diagonal = std::abs(x - y) < 2 || std::abs(x + y - 31) < 2;
            if (rim) {
                p[0] = 120, p[1] = 140, p[2] = 200;
            } else if (cross || diagonal) {
                p[0] = 250, p[1] = 210, p[2] = 90;
            }
        }
    }
    return image;
}

TEST(ControlScreenshot, AStunnedAlertMatchesTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("control alert test");
    ASSERT_TRUE(screen.has_value()) << screen.error();

    test::ControlPack p;
    // A 4 s stun, 1.33 s of it gone.
    p.match.unit(test::units::me).auras = {test::on(p.stun, 960, 1080)};
    test::ControlApp app(p, [](ecs::App& made) {
        made.add_plugins(input::InputPlugin{}, ui::UiPlugin{});
        ecs::World& world = made.world();
        world.init_resource<render::RenderWorld>();
        world.insert_resource(ui::UiSurface{glm::vec2(screen_size), 1.0f});
        auto icons = std::make_shared<toolkit::test::TableIcons>();
        icons->answers[std::string(test::icon_paths::stun)] = ImageAnswer{
            ArtState::Ready, world.resource<render::RenderWorld>().images.add(make_stun_icon())};
        world.insert_resource(IconSource{icons});
        // The world behind the interface: a dusky field.
        world.spawn(ui::Node{}, ui::BackgroundColor{ui::hex(0x2a3324)});
    });
    app.frames(12);
    ASSERT_TRUE(app.get<Appear>(app.the<Alert>()).settled);
    EXPECT_EQ(app.get<ui::Text>(app.the<AlertTitle>()).value, "Stunned");
    EXPECT_EQ(app.get<ui::Text>(app.the<AlertDetail>()).value, "2.7 sec");

    render::RenderWorld& pixels = app.world().resource<render::RenderWorld>();
    ASSERT_FALSE(pixels.ui.quads.empty());
    std::expected<render::Image, std::string> actual = screen->draw(pixels, screen_size);
    ASSERT_TRUE(actual.has_value()) << actual.error();

    // NOTE: kept in the build folder for a look.
    ASSERT_TRUE(render::write_png("control_alert_screen.png", *actual).has_value());
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/control/tests/data/control_alert.png", 8));
}

}  // namespace
}  // namespace vornhall::play
