// The Resolution setting drawn for real under a display: a chequered floor of coloured tiles
// seen by the world camera as the game sets it up (filmic tonemapping, bloom, vignette, FXAA,
// the world grade), with an interface panel over it. At 75 % and 50 % the world is drawn
// smaller and scaled up, so its edges are softer, while the panel stays exactly as sharp as at
// 100 %. Kept as "resolution_100_screen.png", "resolution_75_screen.png" and
// "resolution_50_screen.png" in the working folder for a look.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/time.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/test_screen.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/states.hpp"
#include "client/play/scene/grade.hpp"
#include "client/play/shared/world_camera.hpp"

namespace vornhall::play {
namespace {
namespace resolution_screenshot_test {

constexpr glm::ivec2 screen_size{480, 270};
/// The interface panel: x, y, width, height in window pixels.
constexpr glm::ivec4 panel{300, 20, 160, 60};

bool in_panel(int x, int y) {
    return x >= panel.x - 2 && x < panel.x + panel.z + 2 && y >= panel.y - 2 &&
           y < panel.y + panel.w + 2;
}

/// The game's world camera over a chequered floor, with the settings and the world grade.
class ResolutionStage {
public:
    ResolutionStage() {
        app.add_plugins(ecs::MinimalPlugins{}, transform::TransformPlugin{},
                        render::RenderPlugin{});
        add_app_states(app);
        Settings settings;
        settings.graphics.antialiasing = Antialiasing::Fxaa;
        app.insert_resource(settings).add_plugins(GradePlugin{});
        app.add_systems(ecs::OnEnter{InWorld{}}, spawn_world_camera)
            .add_systems(ecs::Update, apply_camera_options);
        render::RenderWorld& stores = app.world().resource<render::RenderWorld>();
        stores.settings.clear_color = glm::vec4(0.1f, 0.1f, 0.12f, 1.0f);
        const render::Handle<render::Mesh> tile =
            stores.meshes.add(render::make_cuboid(glm::vec3(2.0f, 0.1f, 2.0f)));
        const glm::vec3 colours[] = {{0.8f, 0.1f, 0.08f},
                                     {0.9f, 0.9f, 0.85f},
                                     {0.08f, 0.15f, 0.85f},
                                     {0.05f, 0.05f, 0.05f}};
        std::vector<render::Handle<render::StandardMaterial>> paints;
        for (const glm::vec3& colour : colours) {
            render::StandardMaterial paint;
            paint.unlit = true;
            paint.base_color = glm::vec4(colour, 1.0f);
            paints.push_back(stores.materials.add(std::move(paint)));
        }
        for (int row = -5; row <= 5; ++row) {
            for (int column = -7; column <= 7; ++column) {
                const std::size_t paint = static_cast<std::size_t>((row + column + 24) % 4);
                app.world().spawn(render::Mesh3d{tile}, render::MeshMaterial3d{paints[paint]},
                                  transform::Transform::from_xyz(2.0f * static_cast<float>(column),
                                                                 0.0f,
                                                                 2.0f * static_cast<float>(row)));
            }
        }
        for (const AppState state : {AppState::Lobby, AppState::Match}) {
            app.world().resource<ecs::NextState<AppState>>().set(state);
            app.update();
        }
        app.update();
    }

    /// Sets the Resolution setting and lets the camera follow it.
    void set_resolution(std::uint8_t percent) {
        app.world().resource<Settings>().graphics.resolution = percent;
        app.update();
        app.update();
    }

    /// The world as drawn now, with the interface panel over it.
    std::expected<render::Image, std::string> draw(vornhall::test::TestScreen& screen) {
        render::RenderWorld& pixels = app.world().resource<render::RenderWorld>();
        pixels.ui.clear();
        render::UiQuad box;
        box.rect = glm::vec4(0.0f, 0.0f, panel.z, panel.w);
        box.translation = glm::vec2(panel.x, panel.y);
        box.color = glm::vec4(0.02f, 0.03f, 0.05f, 1.0f);
        box.border_color = glm::vec4(0.9f, 0.7f, 0.2f, 1.0f);
        box.border = glm::vec4(1.0f);
        pixels.ui.push(box);
        // NOTE: one-pixel bars, the sharpest thing an interface draws.
        for (int bar = 0; bar < 8; ++bar) {
            render::UiQuad line;
            line.rect = glm::vec4(0.0f, 0.0f, 1.0f, 40.0f);
            line.translation = glm::vec2(panel.x + 10 + 4 * bar, panel.y + 10);
            line.color = glm::vec4(1.0f);
            pixels.ui.push(line);
        }
        return screen.draw(pixels, screen_size);
    }

    [[nodiscard]] const render::Camera& camera() {
        return app.world().resource<render::RenderWorld>().cameras.at(0);
    }

    ecs::App app;
};

/// The summed squared difference of horizontally and vertically neighbouring channels outside
/// the panel: a hard edge gives its whole step in one pixel, a softened one spreads it.
double edge_energy(const render::Image& image) {
    const std::vector<std::uint8_t>& bytes = *image.data;
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    double energy = 0.0;
    for (int y = 0; y + 1 < height; ++y) {
        for (int x = 0; x + 1 < width; ++x) {
            if (in_panel(x, y) || in_panel(x + 1, y + 1)) {
                continue;
            }
            const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
            for (int channel = 0; channel < 3; ++channel) {
                const double here = bytes[at + channel];
                const double right = bytes[at + 4 + channel];
                const double below = bytes[at + static_cast<std::size_t>(width) * 4 + channel];
                energy += (here - right) * (here - right) + (here - below) * (here - below);
            }
        }
    }
    return energy;
}

/// The panel's pixels that differ between two pictures.
int panel_differences(const render::Image& a, const render::Image& b) {
    int differences = 0;
    for (int y = panel.y; y < panel.y + panel.w; ++y) {
        for (int x = panel.x; x < panel.x + panel.z; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * a.width + x) * 4;
            for (int channel = 0; channel < 3; ++channel) {
                differences += (*a.data)[at + channel] != (*b.data)[at + channel] ? 1 : 0;
            }
        }
    }
    return differences;
}

TEST(ResolutionScreenshot, TheWorldIsDrawnSmallerAndSofterWhileTheInterfaceStaysSharp) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("resolution test");
    ASSERT_TRUE(screen.has_value()) << screen.error();
    ResolutionStage stage;
    ASSERT_EQ(stage.camera().resolution_scale, 1.0f);
    ASSERT_TRUE(stage.camera().fxaa.has_value());
    ASSERT_TRUE(stage.camera().bloom.has_value());

    std::expected<render::Image, std::string> full = stage.draw(*screen);
    ASSERT_TRUE(full.has_value()) << full.error();
    stage.set_resolution(75);
    EXPECT_FLOAT_EQ(stage.camera().resolution_scale, 0.75f);
    std::expected<render::Image, std::string> three_quarters = stage.draw(*screen);
    ASSERT_TRUE(three_quarters.has_value()) << three_quarters.error();
    stage.set_resolution(50);
    EXPECT_FLOAT_EQ(stage.camera().resolution_scale, 0.5f);
    std::expected<render::Image, std::string> half = stage.draw(*screen);
    ASSERT_TRUE(half.has_value()) << half.error();
    ASSERT_TRUE(render::write_png("resolution_100_screen.png", *full).has_value());
    ASSERT_TRUE(render::write_png("resolution_75_screen.png", *three_quarters).has_value());
    ASSERT_TRUE(render::write_png("resolution_50_screen.png", *half).has_value());

    for (const render::Image* picture : {&*three_quarters, &*half}) {
        ASSERT_EQ(picture->width, full->width) << "the window keeps its size";
        ASSERT_EQ(picture->height, full->height);
        EXPECT_EQ(panel_differences(*full, *picture), 0)
            << "the interface is drawn at the window's own size";
    }
    const double sharp = edge_energy(*full);
    const double softer = edge_energy(*three_quarters);
    const double softest = edge_energy(*half);
    EXPECT_LT(softer, sharp * 0.9) << "75 %: the world's edges are softer";
    EXPECT_LT(softest, softer * 0.9) << "50 %: softer still";

    // Back at 100 % the world is as sharp as before.
    stage.set_resolution(100);
    std::expected<render::Image, std::string> again = stage.draw(*screen);
    ASSERT_TRUE(again.has_value()) << again.error();
    EXPECT_NEAR(edge_energy(*again), sharp, sharp * 0.01);
}

}  // namespace resolution_screenshot_test
}  // namespace
}  // namespace vornhall::play
