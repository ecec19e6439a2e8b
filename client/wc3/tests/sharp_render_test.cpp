// Sharpened interface images drawn for real under a display: a 256 × 256 image of one-pixel
// stripes and a diagonal, shown at 40, 64 and 100 pixels, first as the renderer minifies it,
// then registered for sharpening. The sharpened nodes draw their copies texel for texel. Kept
// as "sharp_images_screen.png" in the working folder for a look.

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/png_io.hpp"

#include "client/wc3/tests/model_scene.hpp"
#include "client/wc3/tests/sharp_app.hpp"

namespace vornhall::wc3 {
namespace {

using ecs::Entity;
using testing::ModelRender;
using ui::px;

constexpr glm::ivec2 screen_size{320, 240};

/// Largest channel difference between the drawn node and the image it shows.
int largest_difference(const render::Image& drawn, const render::Image& shown, glm::ivec2 at) {
    int largest = 0;
    for (std::uint32_t y = 0; y < shown.height; ++y) {
        for (std::uint32_t x = 0; x < shown.width; ++x) {
            const std::uint8_t* want = &(*shown.data)[(std::size_t{y} * shown.width + x) * 4];
            const std::size_t row = static_cast<std::size_t>(at.y) + y;
            const std::size_t column = static_cast<std::size_t>(at.x) + x;
            const std::uint8_t* got = &(*drawn.data)[(row * drawn.width + column) * 4];
            for (int c = 0; c < 3; ++c) {
                largest = std::max(largest, std::abs(int{want[c]} - int{got[c]}));
            }
        }
    }
    return largest;
}

TEST_F(ModelRender, SharpenedImagesDrawTheirCopiesTexelForTexel) {
    testing::SharpApp app({320.0f, 240.0f});
    ui::Node& root = *app.world().get_mut<ui::Node>(app.root);
    root.width = px(320);
    root.height = px(240);
    root.padding = ui::UiRect::all(px(12));
    root.row_gap = px(12);
    app.world().insert(app.root, ui::BackgroundColor{ui::hex(0x1c2026)});

    const render::Handle<render::Image> plain = app.add_source(256, 256, false);
    const render::Handle<render::Image> sharp = app.add_source(256, 256);
    std::vector<Entity> sharpened;
    for (const render::Handle<render::Image> image : {plain, sharp}) {
        ui::Node row;
        row.flex_direction = ui::FlexDirection::Row;
        row.align_items = ui::AlignItems::Start;
        row.column_gap = px(12);
        const Entity line = app.world().spawn(row);
        (void)app.world().set_parent(line, app.root);
        for (const float side : {40.0f, 64.0f, 100.0f}) {
            const Entity e = app.add_node(image, px(side), px(side));
            (void)app.world().set_parent(e, line);
            if (image == sharp) {
                sharpened.push_back(e);
            }
        }
    }
    app.frames();

    render::RenderWorld& pixels = app.pixels();
    pixels.time = 0.0f;
    renderer->render(pixels, screen_size);
    std::expected<render::Image, std::string> drawn =
        renderer->read_target(pixels, render::WindowTarget{});
    ASSERT_TRUE(drawn.has_value()) << drawn.error();
    ASSERT_TRUE(render::write_png("sharp_images_screen.png", *drawn).has_value());

    for (const Entity e : sharpened) {
        const render::Image* copy = pixels.images.get(app.shown(e));
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(app.shown(e), sharp);
        const glm::vec2 corner = app.world().get<ui::ComputedNode>(e)->top_left();
        EXPECT_LE(largest_difference(*drawn, *copy, glm::ivec2(corner)), 3)
            << copy->width << " pixels at " << corner.x << ", " << corner.y;
    }
}

}  // namespace
}  // namespace vornhall::wc3
