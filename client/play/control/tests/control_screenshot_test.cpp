// The alert band drawn for real under a display: a stun a third of the way through, with its
// icon (a small image made here), title, time left and bar, compared with a reference picture;
// and the band caught while it fades in, kept as "control_alert_fading_screen.png".

#include <cstdint>
#include <expected>
#include <memory>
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

/// The screen's plugins, the stun's icon and a dusky field behind the interface.
void dress_screen(ecs::App& made) {
    made.add_plugins(input::InputPlugin{}, ui::UiPlugin{});
    ecs::World& world = made.world();
    world.init_resource<render::RenderWorld>();
    world.insert_resource(ui::UiSurface{glm::vec2(screen_size), 1.0f});
    auto icons = std::make_shared<test::TableIcons>();
    icons->answers[std::string(test::icon_paths::stun)] = ImageAnswer{
        ArtState::Ready, world.resource<render::RenderWorld>().images.add(make_stun_icon())};
    world.insert_resource(IconSource{icons});
    world.spawn(ui::Node{}, ui::BackgroundColor{ui::hex(0x2a3324)});
}

/// The mean colour of the row `y` from `x0` to `x1` of a picture.
glm::vec3 row_mean(const render::Image& image, int y, int x0, int x1) {
    glm::vec3 sum(0.0f);
    for (int x = x0; x < x1; ++x) {
        const std::uint8_t* p = &(*image.data)[(static_cast<std::size_t>(y) * image.width + x) * 4];
        sum += glm::vec3(p[0], p[1], p[2]);
    }
    return sum / static_cast<float>(x1 - x0);
}

TEST(ControlScreenshot, AStunnedAlertMatchesTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("control alert test");
    ASSERT_TRUE(screen.has_value()) << screen.error();

    test::ControlPack p;
    // A 4 s stun, 1.33 s of it gone.
    p.match.unit(test::units::me).auras = {test::on(p.stun, 960, 1080)};
    test::ControlApp app(p, dress_screen);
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

TEST(ControlScreenshot, TheBandsGradientFadesInWithTheAlert) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("control alert fade test");
    ASSERT_TRUE(screen.has_value()) << screen.error();

    test::ControlPack p;
    p.match.unit(test::units::me).auras = {test::on(p.stun, 960, 1080)};
    test::ControlApp app(p, dress_screen);
    for (int i = 0; i < 12; ++i) {
        const Appear* appear = app.world().get<Appear>(app.the<Alert>());
        if (appear != nullptr && appear->progress > 0.0f) {
            break;
        }
        app.frames(1);
    }
    const Appear& appearing = app.get<Appear>(app.the<Alert>());
    ASSERT_GT(appearing.progress, 0.0f);
    ASSERT_LT(appearing.progress, 0.7f);
    render::RenderWorld& pixels = app.world().resource<render::RenderWorld>();
    std::expected<render::Image, std::string> fading = screen->draw(pixels, screen_size);
    ASSERT_TRUE(fading.has_value()) << fading.error();
    ASSERT_TRUE(render::write_png("control_alert_fading_screen.png", *fading).has_value());

    app.frames(12);
    ASSERT_TRUE(app.get<Appear>(app.the<Alert>()).settled);
    std::expected<render::Image, std::string> settled = screen->draw(pixels, screen_size);
    ASSERT_TRUE(settled.has_value()) << settled.error();

    // NOTE: the band's top padding, in its middle half: only the band's gradient over the field.
    const ui::ComputedNode& band = app.get<ui::ComputedNode>(app.the<Alert>());
    const int y = static_cast<int>(band.position.y - band.size.y / 2.0f + 3.0f);
    const int x0 = static_cast<int>(band.position.x - band.size.x / 4.0f);
    const int x1 = static_cast<int>(band.position.x + band.size.x / 4.0f);
    const glm::vec3 field(0x2a, 0x33, 0x24);
    const glm::vec3 shown = row_mean(*settled, y, x0, x1);
    const glm::vec3 half_way = row_mean(*fading, y, x0, x1);
    const float depth = glm::length(shown - field);
    ASSERT_GT(depth, 15.0f) << "the settled band darkens the field";
    EXPECT_GT(glm::length(half_way - shown), 0.2f * depth) << "the band is not yet at full strength";
    EXPECT_GT(glm::length(half_way - field), 0.05f * depth) << "the band has begun to show";
}

}  // namespace
}  // namespace vornhall::play
