// Built-in arenas' scenery built from their own texts with the development asset pack and
// drawn under a display from a fixed camera above the south gate, as a player arriving sees
// it: ground, looks, walls, props, sky and light together. Each picture is kept as
// "arena_{name}_screen.png" in the working folder; those without animated effects in view are
// compared with their reference pictures (the ruins' glowing pools flicker).

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/platform/window.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/art/development.hpp"
#include "client/wc3/records.hpp"
#include "client/wc3/spawn.hpp"
#include "client/play/scenery/sky.hpp"
#include "client/play/scenery/tests/scenery_fixture.hpp"
#include "client/src/tests/support/render_support.hpp"
#include "content/scenery/builtin_scenery.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::play::scenery {
namespace {

using namespace vornhall::ecs;
using testing::SceneryApp;

constexpr glm::ivec2 screen_size{800, 450};

struct View {
    std::string_view arena;
    glm::vec3 eye;
    glm::vec3 target;
    /// Whether the picture is held to a reference: not where animated effects stand in view.
    bool has_reference;
};

// NOTE: world x is the arena's east, world z its south; the eyes stand above the south side.
constexpr View views[] = {
    {"nagrand", {0.0f, 17.0f, 33.0f}, {0.0f, 0.0f, 0.0f}, true},
    {"ruins", {0.0f, 16.0f, 33.0f}, {0.0f, 0.0f, 0.0f}, false},
};

const art::AssetPack& development_pack() {
    static const art::AssetPack pack = [] {
        auto built = art::build_development_pack();
        EXPECT_TRUE(built.has_value());
        return built ? std::move(*built) : art::AssetPack{};
    }();
    return pack;
}

TEST(BuiltinArenasScreenshot, EachArenaLooksAsItsReference) {
    VORNHALL_REQUIRE_DISPLAY();
    auto maps = content::assemble_builtin_maps();
    ASSERT_TRUE(maps);
    const auto sceneries = content::scenery::assemble_builtin_scenery(*maps);
    ASSERT_TRUE(sceneries) << content::fmt_content_error(sceneries.error());
    std::string why;
    std::optional<platform::Window> window = vornhall::test::open_hidden_gl_window(&why, "arenas test");
    ASSERT_TRUE(window.has_value()) << why;
    std::expected<render::Renderer, std::string> renderer = client::test::lean_renderer();
    ASSERT_TRUE(renderer.has_value()) << renderer.error();
    for (const View& view : views) {
        SCOPED_TRACE(view.arena);
        const std::size_t arena = *content::zizor_map_by_file_name(view.arena);
        SceneryApp app(true, development_pack());
        ASSERT_TRUE(app.is_manifest_loaded);
        app.map = std::move((*maps)[arena]);
        render::Camera camera;
        camera.projection = render::PerspectiveProjection{1.0471976f, 0.1f, 1000.0f};
        transform::Transform placed = transform::Transform::from_xyz(view.eye.x, view.eye.y, view.eye.z);
        placed.rotation = glm::quat_cast(glm::mat3(render::look_at(view.eye, view.target)));
        const Entity viewer = app.world().spawn(camera, placed);
        SceneryOptions options;
        options.fog_cameras.push_back(viewer);
        app.build((*sceneries)[arena], options);
        // NOTE: the sky systems keep the dome and the haze on the camera and tint the haze
        // every frame; here that is done once by hand.
        for (auto [sky, where] : app.world().query<const SkyDome&, transform::Transform&>()) {
            where->translation = view.eye;
        }
        for (auto [haze, where] : app.world().query<const HorizonHaze&, transform::Transform&>()) {
            where->translation = view.eye;
            tint_material(app.render().materials, haze.material, app.render().settings.clear_color);
        }
        // The placed models load and settle over some frames, then bring their own textures.
        ASSERT_TRUE(app.settle_textures());
        const auto unsettled = [&] {
            std::size_t waiting = 0;
            for (auto [entity, model] : app.world().query<Entity, const wc3::Wc3Model&>()) {
                waiting += app.world().get<wc3::ModelInstance>(entity) == nullptr &&
                           app.world().get<wc3::FailedModel>(entity) == nullptr;
            }
            return waiting;
        };
        for (int frame = 0; frame < 3000 && unsettled() > 0; ++frame) {
            app.model.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(unsettled(), 0u);
        ASSERT_TRUE(app.settle_textures());
        for (int frame = 0; frame < 30; ++frame) {
            app.model.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(app.settle_textures());
        app.model.frame();
        render::RenderWorld& pixels = app.render();
        const render::Image actual = client::test::draw(*renderer, pixels, screen_size);
        ASSERT_GT(actual.width, 0u);
        const std::string name(view.arena);
        ASSERT_TRUE(render::write_png("arena_" + name + "_screen.png", actual).has_value());
        // The arena's floor at the middle of the picture is drawn, not the clear colour.
        const glm::vec3 middle = client::test::mean_rgb(actual, screen_size / 2 - 20, screen_size / 2 + 20);
        const glm::vec4 clear = pixels.settings.clear_color;
        const glm::vec3 clear_bytes(client::test::srgb_byte(clear.r), client::test::srgb_byte(clear.g),
                                    client::test::srgb_byte(clear.b));
        EXPECT_GT(glm::length(middle - clear_bytes), 10.0f);
        EXPECT_GT(middle.r + middle.g + middle.b, 30.0f);
        if (view.has_reference) {
            EXPECT_TRUE(vornhall::test::matches_reference(
                actual, "client/play/scenery/tests/data/arena_" + name + ".png", 8));
        }
    }
}

}  // namespace
}  // namespace vornhall::play::scenery
