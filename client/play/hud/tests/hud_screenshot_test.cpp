// The HUD drawn for real under a display during a scripted arena match that has been fought
// for four and a half minutes, so healing is dampened by 20 %: the whole interface is kept
// as a picture, and the match corner (clock, dampening row and latency) is compared with a
// reference picture. No art is streamed, so panels take the toolkit's plain looks.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/tests/scripted_client.hpp"
#include "client/play/hud/hud.hpp"
#include "client/play/warm_up/tests/without_curtain.hpp"
#include "client/tests/support/render_support.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "tests/scripted_server/run.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::hud {
namespace {
namespace hud_screenshot_test {

using namespace std::chrono_literals;

constexpr glm::ivec2 screen_size{1280, 720};

/// The stock arena, whose gates are said to have opened 8,145 ticks (4:31) before the
/// fight's tenth tick: 5 % at two minutes and fifteen steps of 1 % since.
std::shared_ptr<const scripted::Scenario> dampened_arena() {
    scripted::ScenarioBuilder b =
        scripted::arena_scenario(scripted::builtin_pack(), {.preparation = 30});
    b.start_tick(50'000).at(40, [](scripted::ScriptRun& run) {
        run.set_phase(protocol::phase::Open{run.server_tick() - 8145});
    });
    std::expected<std::shared_ptr<const scripted::Scenario>, scripted::ScriptError> made =
        b.build();
    EXPECT_TRUE(made.has_value());
    return *made;
}

/// The text of the one entity with `Marker`.
template <class Marker>
std::string text_of(ecs::World& world) {
    for (const ui::Text& text : world.query<const ui::Text&, ecs::With<Marker>>()) {
        return text.value;
    }
    return "(none)";
}

/// The part of `image` inside `box` (physical px, clamped to the image).
render::Image crop(const render::Image& image, ui::Rect box) {
    return client::test::crop(image, glm::ivec2(box.min), glm::ivec2(box.max));
}

TEST(HudScreenshot, TheMatchCornerDuringDampeningMatchesTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    std::string why;
    std::optional<platform::Window> window =
        vornhall::test::open_hidden_gl_window(&why, "hud screenshot");
    ASSERT_TRUE(window.has_value()) << why;
    std::expected<render::Renderer, std::string> renderer =
        render::Renderer::create(render::ShaderStore::with_builtin_shaders());
    ASSERT_TRUE(renderer.has_value()) << renderer.error();

    online::test::ScriptedClient client(
        dampened_arena(),
        [](ecs::App& made) {
            made.add_plugins(input::InputPlugin{}, ui::UiPlugin{});
            made.world().init_resource<render::RenderWorld>();
            made.world().insert_resource(ui::UiSurface{glm::vec2(screen_size), 1.0f});
        },
        20ms);
    ecs::World& world = client.world();
    // NOTE: no art is streamed: a manifest that lists nothing gives every panel its plain look.
    world.init_resource<asset::Assets<wc3::ManifestAsset>>();
    toolkit::test::load_manifest(world, wc3::ManifestAsset{});

    ASSERT_TRUE(client.enter_match());
    ASSERT_TRUE(client.play_until([&] { return text_of<PhaseText>(world) == "4:33"; }));
    EXPECT_EQ(text_of<DampeningText>(world), "Dampening 20%");
    EXPECT_EQ(text_of<Countdown>(world), "");
    warm_up::test::take_curtains_away(world);
    client.step();

    render::RenderWorld& pixels = world.resource<render::RenderWorld>();
    ASSERT_FALSE(pixels.ui.quads.empty());
    renderer->render(pixels, screen_size);
    std::expected<render::Image, std::string> actual =
        renderer->read_target(pixels, render::WindowTarget{});
    ASSERT_TRUE(actual.has_value()) << actual.error();
    // NOTE: kept in the build folder for a look.
    ASSERT_TRUE(render::write_png("hud_match_screen.png", *actual).has_value());

    ui::Rect corner{};
    for (const ui::ComputedNode& node :
         world.query<const ui::ComputedNode&, ecs::With<MatchCorner>>()) {
        corner = node.rect();
    }
    ASSERT_GT(corner.max.x - corner.min.x, 20.0f);
    // The panel's frame reaches past its edges.
    const ui::Rect around{corner.min - glm::vec2(24.0f), corner.max + glm::vec2(24.0f)};
    const render::Image part = crop(*actual, around);
    ASSERT_TRUE(render::write_png("hud_match_corner.png", part).has_value());
    EXPECT_TRUE(
        vornhall::test::matches_reference(part, "client/play/hud/tests/data/match_corner.png", 8));
}

}  // namespace hud_screenshot_test
}  // namespace
}  // namespace vornhall::play::hud
