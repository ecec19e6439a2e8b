// Every built-in arena's scenery built from its own text with the development asset pack and
// drawn under a display from a fixed camera that shows what the arena is: ground, looks,
// walls, props, lights, sky and haze together. The clock stands still from the build on, so
// every model rests where its animation starts, and the picture is taken only after every
// placed model and every texture has loaded. Each picture is kept as "arena_{name}_screen.png"
// in the working folder and compared with its reference picture.

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/platform/window.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/art/development.hpp"
#include "client/play/scenery/sky.hpp"
#include "client/play/scenery/tests/scenery_fixture.hpp"
#include "client/play/scenery/tests/settled.hpp"
#include "client/tests/support/render_support.hpp"
#include "client/wc3/model/cache.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/model/spawn.hpp"
#include "content/scenery/builtin_scenery.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::play::scenery {
namespace {
namespace builtin_arenas_screenshot_test {

using namespace vornhall::ecs;
using testing::SceneryApp;

constexpr glm::ivec2 screen_size{800, 450};

struct View {
    std::string_view arena;
    glm::vec3 eye;
    glm::vec3 target;
};

void PrintTo(const View& view, std::ostream* out) { *out << view.arena; }

// NOTE: world x is the arena's east, world z its south.
constexpr View views[] = {
    // Over the south gate: the four pillars, the torch-lit wall and the terraces beyond.
    {"nagrand", {0.0f, 17.0f, 33.0f}, {0.0f, 0.0f, 0.0f}},
    // Over the south gate: the tomb, the gravestones, the fence and the lamp posts.
    {"ruins", {0.0f, 16.0f, 33.0f}, {0.0f, 0.0f, 0.0f}},
    // From the south road: the square round the well, the houses and the pond under its shaft.
    {"town", {0.0f, 16.0f, 12.0f}, {2.0f, 0.0f, -12.0f}},
    // High over the south-west: the whole square of plain dirt under the default sun.
    {"proving", {-30.0f, 40.0f, 50.0f}, {0.0f, 0.0f, 0.0f}},
    // From the south: the log bridge between its landings, the spikes and the canyon walls.
    {"bladesedge", {0.0f, 18.0f, 36.0f}, {0.0f, 3.0f, 0.0f}},
    // From the south-east: the platform lit by the globe over it, its lamp, the pipe mouths.
    {"dalaran", {24.0f, 11.0f, 16.0f}, {0.0f, 1.8f, 0.0f}},
    // Over the south terrace: the glade, its planters and statue, the forest round it.
    {"ashamane", {0.0f, 16.0f, 33.0f}, {0.0f, 0.0f, 0.0f}},
    // High over the south: the well, the columns, the broken walls and the hills round it.
    {"hollow", {0.0f, 30.0f, 62.0f}, {0.0f, 0.0f, 0.0f}},
};

const art::AssetPack& development_pack() {
    static const art::AssetPack pack = [] {
        auto built = art::build_development_pack();
        EXPECT_TRUE(built.has_value());
        return built ? std::move(*built) : art::AssetPack{};
    }();
    return pack;
}

/// Runs frames with the clock held still until `is_settled`, for at most half a minute.
bool settle_placed_models(SceneryApp& app) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!testing::is_settled(app.world()) && std::chrono::steady_clock::now() < until) {
        app.model.frame(0.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // NOTE: a model posed and a texture given to its material show from the next frame on.
    for (int frame = 0; frame < 3; ++frame) {
        app.model.frame(0.0);
    }
    return testing::is_settled(app.world());
}

class BuiltinArenasScreenshot : public ::testing::TestWithParam<View> {};

TEST_P(BuiltinArenasScreenshot, LooksAsItsReference) {
    VORNHALL_REQUIRE_DISPLAY();
    const View& view = GetParam();
    auto maps = content::assemble_builtin_maps();
    ASSERT_TRUE(maps);
    const auto sceneries = content::scenery::assemble_builtin_scenery(*maps);
    ASSERT_TRUE(sceneries) << content::fmt_content_error(sceneries.error());
    std::string why;
    std::optional<platform::Window> window =
        vornhall::test::open_hidden_gl_window(&why, "arenas test");
    ASSERT_TRUE(window.has_value()) << why;
    std::expected<render::Renderer, std::string> renderer = client::test::lean_renderer();
    ASSERT_TRUE(renderer.has_value()) << renderer.error();

    const std::size_t arena = *content::zizor_map_by_file_name(view.arena);
    SceneryApp app(true, development_pack());
    ASSERT_TRUE(app.is_manifest_loaded);
    app.map = std::move((*maps)[arena]);
    render::Camera camera;
    camera.projection = render::PerspectiveProjection{1.0471976f, 0.1f, 1000.0f};
    transform::Transform placed =
        transform::Transform::from_xyz(view.eye.x, view.eye.y, view.eye.z);
    placed.rotation = glm::quat_cast(glm::mat3(render::look_at(view.eye, view.target)));
    const Entity viewer = app.world().spawn(WorldCamera{}, camera, placed);
    SceneryOptions options;
    options.fog_cameras.push_back(viewer);
    app.build((*sceneries)[arena], options);
    app.follow_sky();
    ASSERT_TRUE(settle_placed_models(app));

    render::RenderWorld& pixels = app.render();
    // NOTE: shader time stands still too, so the pools' water draws the same every run.
    pixels.time = 0.0f;
    const render::Image actual = client::test::draw(*renderer, pixels, screen_size);
    ASSERT_GT(actual.width, 0u);
    const std::string name(view.arena);
    ASSERT_TRUE(render::write_png("arena_" + name + "_screen.png", actual).has_value());
    // The arena's floor at the middle of the picture is drawn, not the clear colour.
    const glm::vec3 middle =
        client::test::mean_rgb(actual, screen_size / 2 - 20, screen_size / 2 + 20);
    const glm::vec4 clear = pixels.settings.clear_color;
    const glm::vec3 clear_bytes(client::test::srgb_byte(clear.r), client::test::srgb_byte(clear.g),
                                client::test::srgb_byte(clear.b));
    EXPECT_GT(glm::length(middle - clear_bytes), 10.0f);
    EXPECT_GT(middle.r + middle.g + middle.b, 30.0f);
    EXPECT_TRUE(vornhall::test::matches_reference(
        actual, "client/play/scenery/tests/data/arena_" + name + ".png", 8));
}

INSTANTIATE_TEST_SUITE_P(EachArena, BuiltinArenasScreenshot, ::testing::ValuesIn(views),
                         [](const ::testing::TestParamInfo<View>& info) {
                             return std::string(info.param.arena);
                         });

}  // namespace builtin_arenas_screenshot_test
}  // namespace
}  // namespace vornhall::play::scenery
