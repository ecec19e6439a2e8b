// The real client fishing at the town's water of the scripted game server, drawn in its window
// from the camera behind the angler as a player sees it: before the cast, with the bobber
// floating on the water and its line out, and at the bite. Each picture is kept in the working
// folder ("fishing_town_{before,floating,bite}.png"). The red bobber must show where it floats,
// beside the angler, not hidden behind the angler or the plates over it, and so must the line
// from the angler's hand to it, not hidden behind the other angler.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include <glm/common.hpp>
#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/fishing/fishing.hpp"
#include "client/play/fishing/lines.hpp"
#include "client/play/scenery/tests/town_client.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/play/shared/world_to_screen.hpp"
#include "client/tests/support/run_until.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::fishing {
namespace {
namespace fishing_town_screenshot_test {

using namespace std::chrono_literals;
using scenery::testing::TownClient;

/// The local angler's bobber, once thrown.
std::optional<Bobber> own_bobber(ecs::World& world) {
    for (const Bobber& bobber : world.query<const Bobber&>()) {
        if (bobber.mine) {
            return bobber;
        }
    }
    return std::nullopt;
}

/// The ends of the local angler's line: its hand and the top of its bobber's cap (world).
struct LineEnds {
    glm::vec3 hand{0.0f};
    glm::vec3 cap{0.0f};
};

std::optional<LineEnds> own_line_ends(ecs::World& world) {
    for (const FishingLine& line : world.query<const FishingLine&>()) {
        const Bobber* bobber = world.get<Bobber>(line.bobber);
        const auto* hand = world.get<transform::GlobalTransform>(line.hand);
        const auto* floating = world.get<transform::GlobalTransform>(line.bobber);
        if (bobber != nullptr && bobber->mine && hand != nullptr && floating != nullptr) {
            return LineEnds{hand->translation(),
                            floating->translation() + glm::vec3(0.0f, cap_top, 0.0f)};
        }
    }
    return std::nullopt;
}

/// Where the world camera shows `point` in the window, physical pixels; none off the screen.
std::optional<glm::vec2> on_screen(ecs::World& world, glm::vec3 point) {
    for (auto [camera, placed] :
         world.query<const render::Camera&, const transform::GlobalTransform&,
                     ecs::With<WorldCamera>>()) {
        const std::optional<ScreenCamera> screen =
            screen_camera(camera, placed.matrix, world.get_resource<ui::UiSurface>(), nullptr);
        if (!screen) {
            return std::nullopt;
        }
        const std::optional<glm::vec2> at = screen->project(point);
        if (!at) {
            return std::nullopt;
        }
        return *at * screen->scale_factor;
    }
    return std::nullopt;
}

/// Pixels of the bobber's red within `radius` of `centre` (lit by the noon sun it shows as a
/// light red, some (225, 105, 100)).
int red_pixels(const render::Image& image, glm::ivec2 centre, int radius) {
    const std::span<const std::uint8_t> bytes = image.level_bytes(0);
    int count = 0;
    for (int y = centre.y - radius; y <= centre.y + radius; ++y) {
        for (int x = centre.x - radius; x <= centre.x + radius; ++x) {
            if (x < 0 || y < 0 || x >= static_cast<int>(image.width) ||
                y >= static_cast<int>(image.height)) {
                continue;
            }
            const std::uint8_t* p = &bytes[(static_cast<std::size_t>(y) * image.width + x) * 4];
            if (p[0] > 180 && p[0] - p[1] > 80 && p[0] - p[2] > 80) {
                ++count;
            }
        }
    }
    return count;
}

/// Whether the pixel at (x, y) is of the line's pale grey (unlit, some (185, 185, 178) where
/// it covers a whole pixel): bright and nearly colourless, unlike the bluish water under it.
bool is_line_grey(const render::Image& image, int x, int y) {
    if (x < 0 || y < 0 || x >= static_cast<int>(image.width) ||
        y >= static_cast<int>(image.height)) {
        return false;
    }
    const std::uint8_t* p =
        &image.level_bytes(0)[(static_cast<std::size_t>(y) * image.width + x) * 4];
    const int r = p[0];
    const int g = p[1];
    const int b = p[2];
    return r > 150 && std::abs(r - g) < 16 && b - r < 14;
}

/// Of `samples` points on the segment from `from` to `to` between the shares `first` and
/// `last` of its length, how many have a pixel of the line's grey within a pixel of them that
/// was not that grey before the cast.
int line_points_shown(const render::Image& before, const render::Image& after, glm::vec2 from,
                      glm::vec2 to, glm::vec2 shares, int samples) {
    int shown = 0;
    for (int i = 0; i < samples; ++i) {
        const float t = shares.x + (shares.y - shares.x) * static_cast<float>(i) /
                                       static_cast<float>(samples - 1);
        const glm::ivec2 at(glm::round(from + (to - from) * t));
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy) {
            for (int dx = -1; dx <= 1 && !found; ++dx) {
                found = is_line_grey(after, at.x + dx, at.y + dy) &&
                        !is_line_grey(before, at.x + dx, at.y + dy);
            }
        }
        shown += found ? 1 : 0;
    }
    return shown;
}

class FishingTown : public ::testing::Test {
protected:
    void press_fish_key() {
        auto& pending = town.app.world().resource<input::PendingInput>().events;
        pending.push_back(
            input::KeyboardInput{input::KeyCode::Space, {}, input::ButtonState::Pressed});
        town.app.update();
        pending.push_back(
            input::KeyboardInput{input::KeyCode::Space, {}, input::ButtonState::Released});
        town.app.update();
    }
    /// Runs frames until `done`; whether it came.
    template <class Done>
    bool frames_until(Done done) {
        return client::test::update_until(town.app, done);
    }
    /// Draws a few frames, keeps the window as "fishing_town_{name}.png" and reads it back.
    render::Image picture(const std::string& name) {
        for (int frame = 0; frame < 3; ++frame) {
            town.app.update();
            std::this_thread::sleep_for(10ms);
        }
        auto& device = town.app.world().resource<render::RenderDevice>();
        const std::string path = "fishing_town_" + name + ".png";
        EXPECT_TRUE(render::save_screenshot(*device.renderer,
                                            town.app.world().resource<render::RenderWorld>(),
                                            render::WindowTarget{}, path));
        std::expected<render::Image, std::string> image = render::read_png(path);
        EXPECT_TRUE(image) << image.error();
        return image ? std::move(*image) : render::Image{};
    }

    TownClient town;
};

TEST_F(FishingTown, TheBobberFloatsInSightOverTheAnglerUntilTheBite) {
    VORNHALL_REQUIRE_DISPLAY();
    scripted::FishingOptions options;
    // NOTE: a nibble and a bite that wait, so the floating bobber is pictured before either
    // dips it, even where a loaded machine draws a frame in half a second.
    options.nibble_after = 240;
    options.bite_after = 300;
    town.scenario = *scripted::fishing_scenario(scripted::builtin_pack(), options).build();
    // NOTE: noon and dry: the town's day and weather would otherwise follow the wall clock.
    ASSERT_TRUE(town.start({"--hour", "0.5", "--rain", "0"}));
    ecs::World& world = town.app.world();
    ASSERT_TRUE(frames_until([&] { return world.resource<ByTheWater>().water.has_value(); }));
    const render::Image before = picture("before");

    press_fish_key();
    ASSERT_TRUE(frames_until([&] {
        const std::optional<Bobber> bobber = own_bobber(world);
        return bobber && !bobber->flight;
    })) << "the bobber never landed";
    const glm::vec3 target = own_bobber(world)->target;
    const render::Image floating = picture("floating");
    const std::optional<glm::vec2> at = on_screen(world, target + glm::vec3(0.0f, 0.1f, 0.0f));
    ASSERT_TRUE(at) << "the landing point is off the screen";
    const glm::ivec2 pixel(*at);
    EXPECT_GE(red_pixels(floating, pixel, 6) - red_pixels(before, pixel, 6), 4)
        << "the bobber shows at " << pixel.x << ", " << pixel.y;
    const std::optional<LineEnds> ends = own_line_ends(world);
    ASSERT_TRUE(ends) << "no line out";
    const std::optional<glm::vec2> hand = on_screen(world, ends->hand);
    const std::optional<glm::vec2> cap = on_screen(world, ends->cap);
    ASSERT_TRUE(hand && cap) << "the line's ends are off the screen";
    // NOTE: the angler is seen from behind and the bobber lands to its left, so the line's
    // half from the right hand runs behind the angler's own body; the half out over the water,
    // short of the bobber's white cap, must show.
    constexpr int samples = 12;
    EXPECT_GE(line_points_shown(before, floating, *hand, *cap, {0.55f, 0.85f}, samples),
              samples * 2 / 3)
        << "the line shows from " << hand->x << ", " << hand->y << " to " << cap->x << ", "
        << cap->y;

    ASSERT_TRUE(frames_until([&] {
        const std::optional<Bobber> bobber = own_bobber(world);
        return bobber && bobber->bite;
    })) << "the fish never bit";
    const render::Image bite = picture("bite");
    ASSERT_GT(bite.width, 0u);
}

}  // namespace fishing_town_screenshot_test
}  // namespace
}  // namespace vornhall::play::fishing
