// The development pack's sign-in scene drawn for real under a display, through the sign-in
// screen's own scene plugin: the courtyard seen by the model's camera a third of the way round
// its circle, kept as "development_menu_scene_screen.png" in the working folder for a look; and
// the micro menu's and the callout wheel's icons as the pack draws them, side by side and
// enlarged, kept as "development_micro_icons.png" and "development_callout_icons.png".

#include <algorithm>
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/png_io.hpp"
#include "engine/ui/node.hpp"

#include "client/art/development.hpp"
#include "client/base/states.hpp"
#include "client/play/lobby/menu_scene.hpp"
#include "client/play/lobby/micro_menu.hpp"
#include "client/wc3/format/loaders.hpp"
#include "client/wc3/model/cache.hpp"
#include "client/wc3/tests/model_scene.hpp"
#include "content/builtin/builtin_texts.hpp"
#include "content/visuals/visuals_file.hpp"

namespace vornhall::art {
namespace {

using wc3::testing::ModelApp;

// The size of both the interface surface and the rendered picture; the sample positions in the
// test below are fractions of it.
constexpr glm::ivec2 screen{800, 450};

// Builds the pack on first use and keeps it for the other tests in this program. The lambda
// returns a value, so it cannot use `ASSERT_TRUE`; a failed build is recorded in the test that
// first asks, and everyone gets an empty pack.
const AssetPack& menu_scene_pack() {
    static const AssetPack pack = [] {
        auto built = build_development_pack();
        EXPECT_TRUE(built.has_value());
        return built ? std::move(*built) : AssetPack{};
    }();
    return pack;
}

// Gives red, green and blue as `int`, so callers can subtract channels and get negative results.
// The position must lie inside the image, which has four bytes a pixel; the alpha byte is left
// out.
std::array<int, 3> pixel(const render::Image& image, std::uint32_t x, std::uint32_t y) {
    const std::vector<std::uint8_t>& bytes = *image.data;
    const std::size_t at = (std::size_t{y} * image.width + x) * 4;
    return {bytes[at], bytes[at + 1], bytes[at + 2]};
}

// Adds nothing to its base and just gives these tests a suite name of their own.
class MenuSceneDisplay : public wc3::testing::ModelRender {};

TEST_F(MenuSceneDisplay, TheCourtyardShowsUnderItsSkyThroughTheModelsCamera) {
    ModelApp app;
    app.app.add_plugins(render::RenderPlugin{});
    app.add_plugin();
    base::add_app_states(app.app);
    app.world().insert_resource(ui::UiSurface{glm::vec2(screen), 1.0f});
    app.app.add_plugins(play::lobby_scene::ScenePlugin{});
    // The pack is served once the plugins are in place, and the manifest must have settled before
    // the scene's model is waited for.
    app.serve(menu_scene_pack());
    ASSERT_TRUE(app.settle_manifest());

    ecs::World& world = app.world();
    ecs::Entity scene = ecs::Entity::null();
    for (const ecs::Entity e :
         world.query<ecs::Entity, ecs::With<play::lobby_scene::MenuScene>>()) {
        scene = e;
    }
    ASSERT_NE(scene, ecs::Entity::null());
    // Waiting for either outcome ends the wait as soon as the model fails, and the next check then
    // reports that failure by name.
    ASSERT_TRUE(asset::testing::update_until(app.app, [&] {
        return world.has<wc3::ModelInstance>(scene) || world.has<wc3::FailedModel>(scene);
    }));
    ASSERT_TRUE(world.has<wc3::ModelInstance>(scene)) << "the menu model did not load";
    asset::AssetServer& server = world.resource<asset::AssetServer>();
    // Having the model does not mean that its textures have arrived, and the colours checked below
    // depend on them.
    ASSERT_TRUE(asset::testing::update_until(app.app, [&] {
        return std::ranges::all_of(
            world.resource<wc3::ModelCache>().cached_textures,
            [&](const auto& cached) { return server.is_loaded(cached.second.image_handle); });
    }));
    // The animation is held at one fixed moment, so the camera's view does not depend on how many
    // updates the loading took.
    wc3::Wc3Animation& held = *world.get_mut<wc3::Wc3Animation>(scene);
    held.time = 20000.0f;
    held.paused = true;
    // The new time was set on the component directly; these frames carry it through the app before
    // the render world is read.
    for (int i = 0; i < 3; ++i) {
        app.frame();
    }

    render::RenderWorld& pixels = world.resource<render::RenderWorld>();
    ASSERT_EQ(pixels.cameras.size(), 1u);
    // Fixes the render clock as well, for the same picture whatever time has passed.
    pixels.time = 0.0f;
    renderer->render(pixels, screen);
    std::expected<render::Image, std::string> image =
        renderer->read_target(pixels, render::WindowTarget{});
    ASSERT_TRUE(image.has_value()) << image.error();
    // The picture is written before the colours are checked, so it is there to look at when a
    // check fails.
    ASSERT_TRUE(render::write_png("development_menu_scene_screen.png", *image).has_value());

    // Sky above, grass below, and the stone of the pillars and the statue between them.
    const std::array<int, 3> sky = pixel(*image, screen.x / 2, 12);
    EXPECT_GT(sky[2], sky[0]) << "the top shows the sky";
    // The camera stands low, so the grass shows as a band beyond the paving.
    int grass = 0;
    // Every fourth pixel of row 202 (450 * 9 / 20, rounded down), which makes 200 samples.
    for (int x = 0; x < screen.x; x += 4) {
        const std::array<int, 3> p =
            pixel(*image, static_cast<std::uint32_t>(x), screen.y * 9 / 20);
        // Green must beat both red and blue by more than 30, and each such sample adds one: 60,
        // 110, 50 counts, while 90, 110, 50 does not.
        grass += p[1] > p[0] + 30 && p[1] > p[2] + 30;
    }
    EXPECT_GT(grass, 10) << "no grass beyond the courtyard";
    int stone = 0;
    // The middle half of row 225, from x 200 to 596, which makes 100 samples.
    for (int x = screen.x / 4; x < screen.x * 3 / 4; x += 4) {
        const std::array<int, 3> p = pixel(*image, static_cast<std::uint32_t>(x), screen.y / 2);
        // Grey means that neighbouring channels differ by less than 18; the floor on red leaves
        // out shadow. 120, 115, 105 counts, while 30, 30, 30 is too dark.
        stone += std::abs(p[0] - p[1]) < 18 && std::abs(p[1] - p[2]) < 18 && p[0] > 50;
    }
    EXPECT_GT(stone, 10) << "no grey stone across the middle";
}

/// The pack's pictures of `paths`, decoded as the client decodes them.
std::vector<render::Image> pack_pictures(const std::vector<std::string_view>& paths) {
    const AssetPack& pack = menu_scene_pack();
    std::vector<render::Image> icons;
    for (const std::string_view path : paths) {
        const wc3::ManifestFile* file = wc3::find_file(pack.manifest, path);
        EXPECT_NE(file, nullptr) << path;
        // A picture that is missing or does not decode is recorded and left out, so the result can
        // be shorter than `paths`. Callers check the count afterwards.
        if (file == nullptr) {
            continue;
        }
        auto image = wc3::decode_mip_texture(pack.files.at(file->path), {});
        EXPECT_TRUE(image.has_value()) << path;
        if (image) {
            icons.push_back(std::move(*image));
        }
    }
    return icons;
}

/// Writes `icons` side by side, enlarged four times, to `file`, and checks that each differs
/// from every other.
void keep_icon_sheet(const std::vector<render::Image>& icons, const std::string& file) {
    constexpr std::uint32_t scale = 4;
    ASSERT_FALSE(icons.empty());
    // The first icon sets the cell size for all of them, so the icons must be square and equally
    // large.
    const std::uint32_t side = icons[0].width * scale;
    render::Image sheet;
    // An 8 pixel gap goes before, between and after the icons. Five icons 64 wide give cells of
    // 256 and a sheet of 5 * 256 + 6 * 8 = 1328 by 272.
    sheet.width = side * static_cast<std::uint32_t>(icons.size()) +
                  8 * static_cast<std::uint32_t>(icons.size() + 1);
    sheet.height = side + 16;
    sheet.format = icons[0].format;
    // The fill sets all four channels to 40, so the gaps are dark and mostly transparent.
    std::vector<std::uint8_t> bytes(std::size_t{sheet.width} * sheet.height * 4, std::uint8_t{40});
    for (std::size_t i = 0; i < icons.size(); ++i) {
        // Level 0 is the full-size picture; the smaller mip levels do not appear on the sheet.
        const std::span<const std::uint8_t> from = icons[i].level_bytes(0);
        for (std::uint32_t y = 0; y < side; ++y) {
            for (std::uint32_t x = 0; x < side; ++x) {
                // Whole-number division repeats each source pixel over a block of four by four: x
                // from 4 to 7 all read source column 1.
                const std::size_t source =
                    (std::size_t{y / scale} * icons[i].width + x / scale) * 4;
                // Skips the top gap, then the left gap and the cells before this one. With cells
                // of 256, icon 1 begins at column 8 + 264 = 272.
                const std::size_t target =
                    (std::size_t{y + 8} * sheet.width + 8 + i * (side + 8) + x) * 4;
                std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(source), 4,
                            bytes.begin() + static_cast<std::ptrdiff_t>(target));
            }
        }
    }
    sheet.data = std::move(bytes);
    ASSERT_TRUE(render::write_png(file, sheet).has_value());
    // Each pair is compared once, which makes ten comparisons for five icons. It comes after the
    // writing, so the sheet exists even when two icons match.
    for (std::size_t a = 0; a < icons.size(); ++a) {
        for (std::size_t b = a + 1; b < icons.size(); ++b) {
            const std::span<const std::uint8_t> one = icons[a].level_bytes(0);
            const std::span<const std::uint8_t> other = icons[b].level_bytes(0);
            EXPECT_FALSE(std::ranges::equal(one, other)) << a << " and " << b;
        }
    }
}

TEST_F(MenuSceneDisplay, TheMicroMenuIconsEachShowTheirOwnPicture) {
    std::vector<std::string_view> paths;
    for (const std::string_view path : play::micro_icons) {
        // An empty entry names no picture, so there is nothing to look up.
        if (!path.empty()) {
            paths.push_back(path);
        }
    }
    const std::vector<render::Image> icons = pack_pictures(paths);
    // Catches both a changed number of icons and any picture that `pack_pictures` had to leave
    // out.
    ASSERT_EQ(icons.size(), 5u);
    keep_icon_sheet(icons, "development_micro_icons.png");
}

TEST_F(MenuSceneDisplay, TheCalloutWheelsIconsEachShowTheirOwnPicture) {
    const auto visuals = content::visuals::read_visuals_file(content::builtin_visuals_text());
    ASSERT_TRUE(visuals.has_value());
    std::vector<std::string_view> paths;
    // The callouts come from the built-in visuals text, so the pack must hold a picture for
    // whatever paths that text names.
    for (const auto& [name, path] : visuals->callouts) {
        paths.push_back(path);
    }
    const std::vector<render::Image> icons = pack_pictures(paths);
    ASSERT_EQ(icons.size(), 5u);
    keep_icon_sheet(icons, "development_callout_icons.png");
}

}  // namespace
}  // namespace vornhall::art
