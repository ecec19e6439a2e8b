#include <cstdlib>
#include <filesystem>

#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/tests/gl_context.hpp"
#include "engine/ui/ui_plugin.hpp"

namespace vornhall::ui {
namespace {
namespace ui_screenshot_test {

using namespace vornhall::ecs;

constexpr glm::ivec2 screen_size{320, 240};

/// A 24×24 frame: a light 8-pixel edge with dark corners around a dark centre.
render::Image make_frame_image() {
    render::Image image = render::make_solid_image(24, 24, glm::u8vec4(40, 30, 20, 255));
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const bool edge_x = x < 8 || x >= 16;
            const bool edge_y = y < 8 || y >= 16;
            glm::u8vec4 c(40, 30, 20, 255);
            if (edge_x && edge_y) {
                c = glm::u8vec4(200, 60, 40, 255);
            } else if (edge_x || edge_y) {
                c = glm::u8vec4(230, 200, 120, 255);
            }
            std::uint8_t* p = &(*image.data)[(y * 24 + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return image;
}

/// A 16×16 checkerboard of 4-pixel squares.
render::Image make_checker_image() {
    render::Image image = render::make_solid_image(16, 16, glm::u8vec4(255));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool dark = ((x / 4) + (y / 4)) % 2 == 0;
            std::uint8_t* p = &(*image.data)[(y * 16 + x) * 4];
            p[0] = dark ? 20 : 240;
            p[1] = dark ? 120 : 240;
            p[2] = dark ? 60 : 240;
        }
    }
    return image;
}

Entity child(World& world, Entity parent, Node node) {
    Entity e = world.spawn(std::move(node));
    (void)world.set_parent(e, parent);
    return e;
}

/// The test screen: a panel with rounded corners, a gradient and a shadow, holding a nine-slice
/// frame, shadowed wrapped text in two spans, an image, a conic swatch and a focused text field.
void build_test_screen(World& world) {
    render::RenderWorld& pixels = world.resource<render::RenderWorld>();
    const render::Handle<render::Image> frame_image = pixels.images.add(make_frame_image());
    const render::Handle<render::Image> checker = pixels.images.add(make_checker_image());

    Entity root = world.spawn(Node{}, BackgroundColor{hex(0x202830)});
    Node panel_style;
    panel_style.position_type = PositionType::Absolute;
    panel_style.left = px(20);
    panel_style.top = px(16);
    panel_style.width = px(280);
    panel_style.height = px(200);
    panel_style.padding = UiRect::all(px(10));
    panel_style.flex_direction = FlexDirection::Column;
    panel_style.row_gap = px(6);
    Entity panel = child(world, root, panel_style);
    Gradient gradient;
    gradient.angle = glm::radians(180.0f);
    gradient.stops = {ColorStop{hex(0x3050a0), std::nullopt, 0.5f},
                      ColorStop{hex(0x602070), std::nullopt, 0.5f}};
    world.insert(panel, BackgroundGradient{{gradient}}, BorderRadius::all(px(14)),
                 BoxShadow{{ShadowStyle{srgba(0, 0, 0, 0.8f), px(6), px(6), px(0), px(10)}}});

    Node frame_style;
    frame_style.height = px(36);
    frame_style.padding = UiRect::axes(px(10), px(8));
    Entity frame = child(world, panel, frame_style);
    ImageNode slices;
    slices.image = frame_image;
    slices.mode = ImageMode::Sliced;
    slices.slice = SliceBorder{8, 8, 8, 8};
    world.insert(frame, slices);
    Entity title = world.spawn(Text{"Nine"}, TextFont{{}, 14.0f, FontWeight::Bold});
    (void)world.set_parent(title, frame);
    world.insert(title, Node{}, TextColor{hex(0xfff0c0)});

    Node copy_style;
    Entity copy = world.spawn(Text{"Shadowed text that "}, copy_style,
                              TextShadow{srgba(0, 0, 0, 0.9f), {1.5f, 1.5f}});
    (void)world.set_parent(copy, panel);
    Entity span =
        world.spawn(TextSpan{"wraps in two colours – with → symbols"}, TextColor{hex(0xffd040)});
    (void)world.set_parent(span, copy);
    world.insert(copy, TextFont{{}, 15.0f, FontWeight::Normal});

    Node row_style;
    row_style.column_gap = px(10);
    row_style.align_items = AlignItems::Center;
    Entity row = child(world, panel, row_style);
    Node picture_style;
    picture_style.width = px(32);
    picture_style.height = px(32);
    Entity picture = child(world, row, picture_style);
    ImageNode checker_image;
    checker_image.image = checker;
    checker_image.mode = ImageMode::Stretch;
    world.insert(picture, checker_image, Outline{px(2), px(2), hex(0xffffff)});
    Node swatch_style;
    swatch_style.width = px(32);
    swatch_style.height = px(32);
    Entity swatch = child(world, row, swatch_style);
    Gradient conic;
    conic.kind = Gradient::Kind::Conic;
    conic.stops = {
        ColorStop{hex(0xff0000), std::nullopt, 0.5f}, ColorStop{hex(0x00ff00), std::nullopt, 0.5f},
        ColorStop{hex(0x0000ff), std::nullopt, 0.5f}, ColorStop{hex(0xff0000), std::nullopt, 0.5f}};
    world.insert(swatch, BackgroundGradient{{conic}}, BorderRadius::all(percent(50)));

    Node field_style;
    field_style.width = px(140);
    field_style.padding = UiRect::axes(px(6), px(4));
    field_style.border = UiRect::all(px(2));
    TextInput input;
    input.value = "Name";
    input.caret_color = hex(0xffffff);
    Entity field =
        world.spawn(input, field_style, AutoFocus{}, BackgroundColor{hex(0x101018)},
                    BorderColor{hex(0x8090ff), hex(0x8090ff), hex(0xc0c8ff), hex(0x404880)},
                    BorderRadius::all(px(4)), TextFont{{}, 14.0f, FontWeight::Normal});
    (void)world.set_parent(field, row);
    world.get_mut<TextInputState>(field)->caret = 4;
}

TEST(UiScreenshot, TestScreenMatchesTheReference) {
    std::string why;
    std::optional<platform::Window> window = render::test::open_hidden_gl_window(&why);
    ASSERT_TRUE(window.has_value()) << why;
    std::expected<render::Renderer, std::string> renderer =
        render::Renderer::create(render::ShaderStore::with_builtin_shaders());
    ASSERT_TRUE(renderer.has_value()) << renderer.error();

    App app;
    app.add_plugins(input::InputPlugin{}, UiPlugin{});
    World& world = app.world();
    world.init_resource<render::RenderWorld>();
    world.insert_resource(UiSurface{glm::vec2(screen_size), 1.0f});
    build_test_screen(world);
    app.update();
    app.update();
    render::RenderWorld& pixels = world.resource<render::RenderWorld>();
    ASSERT_FALSE(pixels.ui.quads.empty());
    renderer->render(pixels, screen_size);
    std::expected<render::Image, std::string> actual =
        renderer->read_target(pixels, render::WindowTarget{});
    ASSERT_TRUE(actual.has_value()) << actual.error();

    const std::filesystem::path reference_path =
        render::test::source_path("engine/tests/data/ui_test_screen.png");
    if (std::getenv("VORNHALL_UPDATE_REFERENCES") != nullptr) {
        ASSERT_TRUE(render::write_png(reference_path, *actual).has_value());
    }
    std::expected<render::Image, std::string> reference = render::read_png(reference_path);
    ASSERT_TRUE(reference.has_value()) << reference.error();
    const render::test::ImageDifference difference =
        render::test::compare_images(*actual, *reference, 8);
    const bool matches =
        difference.same_size && difference.pixels_over_tolerance <= difference.pixels / 200;
    if (!matches) {
        (void)render::write_png("ui_test_screen_actual.png", *actual);
    }
    EXPECT_TRUE(matches)
        << "largest channel difference " << difference.max_channel_difference << ", "
        << difference.pixels_over_tolerance << " of " << difference.pixels
        << " pixels over tolerance; see ui_test_screen_actual.png in the build dir";
}

TEST(UiTargets, ARootLaysOutAndDrawsInItsImageAtItsScale) {
    std::string why;
    std::optional<platform::Window> window = render::test::open_hidden_gl_window(&why);
    ASSERT_TRUE(window.has_value()) << why;
    std::expected<render::Renderer, std::string> renderer =
        render::Renderer::create(render::ShaderStore::with_builtin_shaders());
    ASSERT_TRUE(renderer.has_value()) << renderer.error();

    App app;
    app.add_plugins(input::InputPlugin{}, UiPlugin{});
    World& world = app.world();
    world.init_resource<render::RenderWorld>();
    world.insert_resource(UiSurface{glm::vec2(64.0f, 64.0f), 1.0f});
    render::RenderWorld& pixels = world.resource<render::RenderWorld>();
    const render::Handle<render::Image> image =
        pixels.images.add(render::make_render_target_image(100, 50));
    Entity exported = world.spawn(Node{}, UiTargetImage{image, glm::vec2(100.0f, 50.0f), 2.0f},
                                  BackgroundColor{hex(0x0000ff)});
    Node square;
    square.width = px(10);
    square.height = px(10);
    Entity marker = world.spawn(square, BackgroundColor{hex(0xff0000)});
    ASSERT_TRUE(world.set_parent(marker, exported));
    // A node lifted below its root by a negative global z still draws into its tree's image.
    Node low = square;
    low.position_type = PositionType::Absolute;
    low.left = px(30);
    low.top = px(0);
    Entity lifted = world.spawn(low, GlobalZIndex{-3}, BackgroundColor{hex(0xffff00)});
    ASSERT_TRUE(world.set_parent(lifted, exported));
    Entity on_window = world.spawn(Node{}, BackgroundColor{hex(0x00ff00)});
    world.resource<input::PendingInput>().events.push_back(
        input::CursorMoved{glm::vec2(5.0f, 5.0f)});
    app.update();
    app.update();

    EXPECT_EQ(world.get<ComputedNode>(exported)->size, glm::vec2(100.0f, 50.0f));
    EXPECT_EQ(world.get<ComputedNode>(marker)->size, glm::vec2(20.0f, 20.0f));
    EXPECT_EQ(world.get<ComputedNode>(marker)->target, image);
    EXPECT_EQ(world.get<ComputedNode>(lifted)->target, image);
    // Nodes drawn into an image are never under the pointer.
    EXPECT_EQ(world.resource<HoverMap>().hits, (std::vector<Entity>{on_window}));

    renderer->render(pixels, glm::ivec2(64, 64));
    std::expected<render::Image, std::string> drawn = renderer->read_target(pixels, image);
    ASSERT_TRUE(drawn.has_value()) << drawn.error();
    EXPECT_EQ(render::test::pixel_at(*drawn, 5, 5), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(render::test::pixel_at(*drawn, 60, 30), glm::u8vec4(0, 0, 255, 255));
    std::expected<render::Image, std::string> screen =
        renderer->read_target(pixels, render::WindowTarget{});
    ASSERT_TRUE(screen.has_value()) << screen.error();
    EXPECT_EQ(render::test::pixel_at(*screen, 5, 5), glm::u8vec4(0, 255, 0, 255));
}

}  // namespace ui_screenshot_test
}  // namespace
}  // namespace vornhall::ui
