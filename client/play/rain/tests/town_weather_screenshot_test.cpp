// The real client in the town of the scripted game server, shown at noon and at midnight, dry
// and in full rain: each picture is kept in the working folder ("town_weather_<name>.png") and
// its coarse picture compared with its reference. The rain wets and darkens the level ground
// and the night is darker than the day.

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/base/states.hpp"
#include "client/play/rain/rain.hpp"
#include "client/play/scenery/scenery_plugin.hpp"
#include "client/play/scenery/tests/block_means.hpp"
#include "client/play/scenery/tests/town_client.hpp"

namespace vornhall::play::rain {
namespace {
namespace town_weather_screenshot_test {

using namespace std::chrono_literals;
using scenery::testing::block_means;
using scenery::testing::TownClient;

/// The mean brightness (0 to 255, all three channels) of the rows from `from` to `to` (shares
/// of the height).
double mean_brightness(const render::Image& image, double from, double to) {
    const std::span<const std::uint8_t> bytes = image.level_bytes(0);
    const auto first = static_cast<std::uint32_t>(image.height * from);
    const auto last = static_cast<std::uint32_t>(image.height * to);
    double sum = 0.0;
    std::size_t n = 0;
    for (std::uint32_t y = first; y < last; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                sum += bytes[(static_cast<std::size_t>(y) * image.width + x) * 4 + c];
            }
            ++n;
        }
    }
    return n > 0 ? sum / (3.0 * static_cast<double>(n)) : 0.0;
}

/// Blocks of the town picture that may differ from the reference: the poses, particles and
/// the town's people are held, and the lamps flicker and the rain falls by the town client's
/// fixed frame step from its pinned clock (the drops and splashes move by each frame's time),
/// so what is left is the software renderer's rounding.
constexpr std::size_t live_blocks = 2;

class TownWeatherPictures {
public:
    explicit TownWeatherPictures(ecs::App& app) : app_(app) {}

    /// Shows the town at `hour` with the rain at `rain` for a few frames and keeps its picture.
    render::Image show(const std::string& name, float hour, float rain) {
        auto& options = app_.world().resource<base::LaunchOptions>();
        options.hour = hour;
        options.rain = rain;
        // NOTE: straight to the level instead of the 1.5 s approach.
        app_.world().resource<Weather>().level = rain;
        scenery::testing::hold_particles_still(app_.world());
        scenery::testing::hold_poses_still(app_.world());
        // NOTE: the weather and the rain follow in the first frame, the day's light in the
        // next; a software renderer draws a town frame slowly, so no more are run.
        for (int frame = 0; frame < 3; ++frame) {
            app_.update();
            std::this_thread::sleep_for(10ms);
        }
        auto& device = app_.world().resource<render::RenderDevice>();
        EXPECT_TRUE(device.renderer.has_value());
        const std::string file = "town_weather_" + name + ".png";
        EXPECT_TRUE(render::save_screenshot(*device.renderer,
                                            app_.world().resource<render::RenderWorld>(),
                                            render::WindowTarget{}, file));
        std::expected<render::Image, std::string> image = render::read_png(file);
        EXPECT_TRUE(image.has_value()) << file;
        if (!image || image->width < scenery::testing::block_side) {
            return {};
        }
        EXPECT_TRUE(vornhall::test::matches_reference(
            block_means(*image), "client/play/rain/tests/data/town_weather_" + name + ".png", 24,
            live_blocks));
        return std::move(*image);
    }

private:
    ecs::App& app_;
};

TEST(TownWeather, TheTownAtNoonAndMidnightDryAndInFullRain) {
    VORNHALL_REQUIRE_DISPLAY();
    TownClient town;
    ASSERT_TRUE(town.start({"--hour", "0.5", "--rain", "0"}));
    ecs::App& app = town.app;
    EXPECT_FALSE(app.world().resource<scenery::BakedSurfaces>().materials.empty())
        << "the town's ground is baked, so it can look wet";

    TownWeatherPictures pictures(app);
    const render::Image noon = pictures.show("noon", 0.5f, 0.0f);
    const render::Image noon_rain = pictures.show("noon_rain", 0.5f, 1.0f);
    EXPECT_EQ(app.world().resource<Weather>().drops.size(), most_drops);
    const render::Image night_rain = pictures.show("night_rain", 0.0f, 1.0f);
    const render::Image night = pictures.show("night", 0.0f, 0.0f);
    ASSERT_GT(noon.width, 0u);
    ASSERT_GT(noon_rain.width, 0u);
    ASSERT_GT(night.width, 0u);
    ASSERT_GT(night_rain.width, 0u);

    // The lower part of the picture is the town's level ground.
    const double dry_ground = mean_brightness(noon, 0.7, 1.0);
    const double wet_ground = mean_brightness(noon_rain, 0.7, 1.0);
    EXPECT_LT(wet_ground, dry_ground - 5.0) << dry_ground << " dry, " << wet_ground << " wet";
    EXPECT_LT(mean_brightness(night, 0.0, 1.0), mean_brightness(noon, 0.0, 1.0) - 20.0);
}

}  // namespace town_weather_screenshot_test
}  // namespace
}  // namespace vornhall::play::rain
