// The catch bar and the catch card drawn for real under a display, compared with reference
// pictures: the bar of an Epic bite 0.6 s after the hook, and the card of a first Epic catch
// of 2.4 kg with its icon (a small image made here).

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/window.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/fishing/tests/fishing_fixture.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"

namespace vornhall::play::fishing::test {
namespace {
namespace fishing_screenshot_test {

using namespace std::chrono_literals;
namespace step = protocol::fishing;

constexpr glm::ivec2 screen_size{640, 360};
constexpr std::string_view gulper_icon = "wow/interface/icons/inv_misc_fish_04.blp";

/// A 32 x 32 icon: a violet fish on dark water, with a lighter rim.
render::Image make_fish_icon() {
    render::Image image = render::make_solid_image(32, 32, glm::u8vec4(16, 28, 48, 255));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            std::uint8_t* p = &(*image.data)[(y * 32 + x) * 4];
            const float bx = (static_cast<float>(x) - 14.0f) / 10.0f;
            const float by = (static_cast<float>(y) - 16.0f) / 6.0f;
            const bool body = bx * bx + by * by < 1.0f;
            const bool tail = x >= 23 && x < 29 && std::abs(y - 16) <= (x - 22);
            const bool eye = std::abs(x - 9) <= 1 && std::abs(y - 14) <= 1;
            const bool rim = x < 2 || y < 2 || x >= 30 || y >= 30;
            if (rim) {
                p[0] = 110, p[1] = 90, p[2] = 150;
            } else if (eye) {
                p[0] = 250, p[1] = 250, p[2] = 250;
            } else if (body || tail) {
                p[0] = 170, p[1] = 80, p[2] = 230;
            }
        }
    }
    return image;
}

/// The fishing app drawn on a 640 x 360 surface over a dusky lake.
class FishingScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        VORNHALL_REQUIRE_DISPLAY();
        std::string why;
        window = vornhall::test::open_hidden_gl_window(&why, "fishing test");
        ASSERT_TRUE(window.has_value()) << why;
        std::expected<render::Renderer, std::string> made =
            render::Renderer::create(render::ShaderStore::with_builtin_shaders());
        ASSERT_TRUE(made.has_value()) << made.error();
        renderer.emplace(std::move(*made));
        f = std::make_unique<FishingApp>([](ecs::App& app) {
            app.add_plugins(ui::UiPlugin{});
            ecs::World& world = app.world();
            world.init_resource<render::RenderWorld>();
            world.insert_resource(ui::UiSurface{glm::vec2(screen_size), 1.0f});
            auto icons = std::make_shared<toolkit::test::TableIcons>();
            icons->answers[std::string(gulper_icon)] =
                ImageAnswer{ArtState::Ready,
                            world.resource<render::RenderWorld>().images.add(make_fish_icon())};
            world.insert_resource(IconSource{icons});
            world.spawn(ui::Node{}, ui::BackgroundColor{ui::hex(0x1f3040)});
        });
        f->enter_town();
        f->seat({0.0f, 19.0f});
        f->frame();
    }

    /// Draws the frame and compares it with the reference `name`.
    void expect_picture(const std::string& name) {
        render::RenderWorld& pixels = f->world().resource<render::RenderWorld>();
        ASSERT_FALSE(pixels.ui.quads.empty());
        renderer->render(pixels, screen_size);
        std::expected<render::Image, std::string> actual =
            renderer->read_target(pixels, render::WindowTarget{});
        ASSERT_TRUE(actual.has_value()) << actual.error();
        // NOTE: kept in the build folder for a look.
        ASSERT_TRUE(render::write_png(name + "_screen.png", *actual).has_value());
        EXPECT_TRUE(vornhall::test::matches_reference(
            *actual, "client/play/fishing/tests/data/" + name + ".png", 8));
    }

    std::optional<platform::Window> window;
    std::optional<render::Renderer> renderer;
    std::unique_ptr<FishingApp> f;
};

TEST_F(FishingScreenshot, TheCatchBarOfAnEpicBiteMatchesTheReference) {
    f->press_jump();
    f->step(step::Landed{0, 2200});
    f->step(bite(step::BarTuning{0.09f, 1.0f, 0.88f, 42}));
    f->press_jump();
    f->frame(600ms);
    ASSERT_EQ(f->mode_of<FishBar>(), transform::Visibility::Mode::Inherited);
    expect_picture("catch_bar");
}

TEST_F(FishingScreenshot, TheCardOfAFirstEpicCatchMatchesTheReference) {
    f->res<Haul>().catches.emplace();
    f->step(step::Caught{"abyssal_gulper", 2400});
    for (int i = 0; i < 20; ++i) {
        f->frame();
    }
    ASSERT_TRUE(f->world().get<Appear>(f->first<toast::Card>())->settled);
    EXPECT_EQ(f->world().get<ui::Text>(f->first<toast::CardDetail>())->value,
              "Epic \u00b7 2.4 kg \u00b7 Well Fed");
    expect_picture("catch_card");
}

}  // namespace fishing_screenshot_test
}  // namespace
}  // namespace vornhall::play::fishing::test
