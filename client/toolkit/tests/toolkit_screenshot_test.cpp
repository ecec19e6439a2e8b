// The toolkit drawn for real under a display: a framed panel holding a title, a divider, a
// lit carved button and a greyed one, and the tooltip of a hovered node, compared with a
// reference picture; and a spell's tooltip as the content describes it. Art comes from small
// images made here, standing in for streamed art.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/toolkit/button.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/play/play_plugin.hpp"
#include "client/play/shared/shared.hpp"
#include "client/toolkit/skin.hpp"
#include "client/base/states.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/play/shared/tip_sources.hpp"
#include "client/toolkit/tooltip.hpp"
#include "client/online/tests/net_fixture.hpp"
#include "client/base/launch_options.hpp"
#include "content/pack/build.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::toolkit {
namespace {

using namespace ecs;

// The comparison asserts equal width and height before it looks at a pixel, so changing this size
// means writing the reference picture anew. The idle test at the end lays the same nodes out on
// this size too.
constexpr glm::ivec2 toolkit_screen_size{480, 260};

/// Makes the stand-in art, lists it in the manifest and the image cache.
void add_art(World& world, test::TableIcons& icons) {
    const glm::u8vec4 rust(140, 60, 30, 255);
    std::vector<test::StandInArt> art = test::panel_stand_in_art();
    art.push_back({carved_art::background, test::make_tile(16, glm::u8vec4(120, 96, 80, 255),
                                                           glm::u8vec4(96, 76, 64, 255))});
    art.push_back(
        {carved_art::highlight, render::make_solid_image(4, 4, glm::u8vec4(255, 230, 160, 255))});
    art.push_back(
        {carved_art::border, test::make_frame(12, glm::u8vec4(230, 200, 120, 255), rust)});
    art.push_back({"war3.w3mod/ui/widgets/tooltips/human/human-tooltip-background.dds",
                   test::make_tile(8, glm::u8vec4(40, 40, 56, 255), glm::u8vec4(30, 30, 44, 255))});
    art.push_back({"war3.w3mod/ui/widgets/tooltips/human/human-tooltip-border.dds",
                   test::make_frame(12, glm::u8vec4(170, 170, 190, 255),
                                    glm::u8vec4(90, 90, 110, 255))});
    (void)test::add_stand_in_art(world, icons, std::move(art));
}

// Spawns a styled node under `parent`, or as a root when `parent` is null. The style comes in by
// value and is moved into the entity, so a caller can pass one style twice, as build_screen does
// for its two buttons.
Entity node(World& world, Entity parent, ui::Node style) {
    Entity e = world.spawn(std::move(style));
    if (!parent.is_null()) {
        (void)world.set_parent(e, parent);
    }
    return e;
}

// Spawns a line of text under `parent`, which has to be a real entity: there is no null check
// here, unlike in node. The text ignores picking, so a pointer resting on a caption is left to the
// node beneath it.
Entity label(World& world, Entity parent, std::string text, float size, ui::Color color) {
    Entity e = world.spawn(ui::Text{std::move(text)},
                           ui::TextFont{{}, size, ui::FontWeight::Normal}, ui::TextColor{color},
                           ui::TextShadow{ui::srgba(0.0f, 0.0f, 0.0f, 0.9f), {1.0f, 1.0f}},
                           ui::Pickable::ignore());
    (void)world.set_parent(e, parent);
    return e;
}

// Builds the tree by hand: a root, a panel on the left that stacks its children in a column, and a
// lone tipped node on the right. The panel starts at x 20 and is 200 wide while the tipped node
// starts at x 260, so the pointer can rest on the node without touching the panel. The panel is
// given no height and takes it from its children.
void build_screen(World& world) {
    Entity root = world.spawn(ui::Node{}, ui::BackgroundColor{ui::hex(0x1a2030)});
    ui::Node panel_style;
    panel_style.position_type = ui::PositionType::Absolute;
    panel_style.left = ui::px(20);
    panel_style.top = ui::px(20);
    panel_style.width = ui::px(200);
    panel_style.padding = ui::UiRect::all(ui::px(16));
    panel_style.flex_direction = ui::FlexDirection::Column;
    panel_style.align_items = ui::AlignItems::Center;
    panel_style.row_gap = ui::px(8);
    Entity panel = node(world, root, panel_style);
    world.insert(panel, Backdrop{12.0f});
    label(world, panel, "Arena", 16.0f, ui::srgba(1.0f, 0.82f, 0.0f));
    {
        // Commands are only recorded until the queue is applied, so that happens here, before the
        // buttons are spawned. The column stacks children in the order they were attached; applied
        // later, the divider would end up below the buttons.
        CommandQueue queue;
        Commands cmds(world, queue);
        spawn_divider({panel, cmds});
        queue.apply(world);
    }
    ui::Node button_style;
    button_style.width = ui::px(140);
    button_style.height = ui::px(32);
    button_style.justify_content = ui::JustifyContent::Center;
    button_style.align_items = ui::AlignItems::Center;
    Entity queue_button = node(world, panel, button_style);
    world.insert(queue_button, UiButton{}, Carved{true}, HoverGlow{});
    label(world, queue_button, "Queue", 15.0f, ui::srgba(1.0f, 0.9f, 0.7f));
    // The greyed button shares the lit one's style and differs only in its components: UiButton
    // carries a reason and false, Carved gets false, and there is no HoverGlow.
    Entity greyed = node(world, panel, button_style);
    world.insert(greyed, UiButton{"Pick a hero first.", false}, Carved{false});
    label(world, greyed, "Duel", 15.0f, ui::srgba(1.0f, 0.9f, 0.7f));

    // The node covers x 260 to 320 and y 180 to 240. The picture test points at (280, 200) and the
    // idle test at the middle, (290, 210), so moving the node means moving those points too.
    ui::Node tipped_style;
    tipped_style.position_type = ui::PositionType::Absolute;
    tipped_style.left = ui::px(260);
    tipped_style.top = ui::px(180);
    tipped_style.width = ui::px(60);
    tipped_style.height = ui::px(60);
    Entity tipped = node(world, root, tipped_style);
    // The tip needs both components: Tip holds what to show, and RelativeCursorPosition is where
    // the hover over this node is recorded.
    world.insert(tipped, ui::BackgroundColor{ui::hex(0x406080)},
                 Tip{tip::Titled{"Solo Shuffle", "Queue alone and play six rounds."}},
                 ui::RelativeCursorPosition{});
}

/// Adds the interface plugins and the stand-in art to `app`, on a surface of `size`, and
/// enters the lobby at the next update.
void add_interface(App& app, glm::ivec2 size) {
    app.add_plugins(MinimalPlugins{}, input::InputPlugin{}, ui::UiPlugin{});
    base::add_app_states(app);
    add_interface_decoration(app);
    World& world = app.world();
    world.init_resource<render::RenderWorld>();
    world.init_resource<menu::MenuState>();
    world.insert_resource(ui::UiSurface{glm::vec2(size), 1.0f});
    // The table is shared: add_art fills it first, and the IconSource resource then keeps it alive
    // for as long as the app holds that resource.
    auto icons = std::make_shared<test::TableIcons>();
    add_art(world, *icons);
    world.insert_resource(IconSource{icons});
    // This only requests the state; the lobby is entered during the next update. The tests can
    // therefore still add plugins and nodes after this call and have them in place on entry.
    world.resource<NextState<base::AppState>>().set(base::AppState::Lobby);
}

/// Rests the pointer at `at`, runs six frames and draws the last one.
std::expected<render::Image, std::string> draw_frames(App& app, render::Renderer& renderer,
                                                      glm::ivec2 size, glm::vec2 at) {
    World& world = app.world();
    // The move is queued once and the pointer then stays put. The frames after the first give the
    // state change, the layout and the tooltip, which depend on one another, time to come through.
    world.resource<input::PendingInput>().events.push_back(input::CursorMoved{at});
    for (int i = 0; i < 6; ++i) {
        app.update();
    }
    render::RenderWorld& pixels = world.resource<render::RenderWorld>();
    // An empty quad list becomes an error with its own message, so a screen that never came up is
    // not mistaken for a picture that merely differs.
    if (pixels.ui.quads.empty()) {
        return std::unexpected("nothing of the interface was drawn");
    }
    renderer.render(pixels, size);
    return renderer.read_target(pixels, render::WindowTarget{});
}

TEST(ToolkitScreenshot, PanelButtonDividerAndTooltipMatchTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    std::string why;
    // The window is declared before the renderer, so it is destroyed after it; the renderer draws
    // with the GL context that the window brings and must not outlive it.
    std::optional<platform::Window> window =
        vornhall::test::open_hidden_gl_window(&why, "toolkit test");
    ASSERT_TRUE(window.has_value()) << why;
    std::expected<render::Renderer, std::string> renderer =
        render::Renderer::create(render::ShaderStore::with_builtin_shaders());
    ASSERT_TRUE(renderer.has_value()) << renderer.error();

    App app;
    add_interface(app, toolkit_screen_size);
    app.add_plugins(ButtonPlugin{}, SkinPlugin{}, TooltipPlugin{});
    build_screen(app.world());
    // The pointer is 20 px in from the tipped node's left and top edges, so the tooltip is part of
    // the picture.
    std::expected<render::Image, std::string> actual =
        draw_frames(app, *renderer, toolkit_screen_size, glm::vec2(280.0f, 200.0f));
    ASSERT_TRUE(actual.has_value()) << actual.error();

    const std::filesystem::path reference_path =
        vornhall::test::source_path("client/toolkit/tests/data/toolkit_screen.png");
    // With the variable set, the fresh picture replaces the reference and is read back below. Such
    // a run compares the picture with itself and says nothing about a change in the drawing, so
    // look at the new file before keeping it.
    if (std::getenv("VORNHALL_UPDATE_REFERENCES") != nullptr) {
        ASSERT_TRUE(render::write_png(reference_path, *actual).has_value());
    }
    std::expected<render::Image, std::string> reference = render::read_png(reference_path);
    ASSERT_TRUE(reference.has_value()) << reference.error();
    // The loop below indexes both pictures by the length of the first, so equal sizes are asserted
    // and not just expected.
    ASSERT_EQ(actual->width, reference->width);
    ASSERT_EQ(actual->height, reference->height);
    const std::vector<std::uint8_t>& a = *actual->data;
    const std::vector<std::uint8_t>& b = *reference->data;
    std::size_t over = 0;
    for (std::size_t i = 0; i < a.size(); i += 4) {
        // A pixel is judged by its worst channel out of the four, alpha included. A channel of 100
        // against 108 still passes, while 100 against 109 counts the pixel once, however many of
        // its other channels differ.
        int worst = 0;
        for (std::size_t c = 0; c < 4; ++c) {
            worst = std::max(worst, std::abs(int{a[i + c]} - int{b[i + c]}));
        }
        if (worst > 8) {
            ++over;
        }
    }
    // One pixel in 200 may be over: 480 by 260 is 124800 pixels, so 624 are allowed. Past that the
    // drawn picture is saved before the check fails, for a look beside the reference.
    const std::size_t pixels_total = a.size() / 4;
    if (over > pixels_total / 200) {
        (void)render::write_png("toolkit_screen_actual.png", *actual);
    }
    EXPECT_LE(over, pixels_total / 200)
        << over << " of " << pixels_total
        << " pixels over tolerance; see toolkit_screen_actual.png in the build dir";
}

TEST(ToolkitScreenshot, ASpellTooltipShowsTheContentsDescription) {
    VORNHALL_REQUIRE_DISPLAY();
    std::string why;
    std::optional<platform::Window> window =
        vornhall::test::open_hidden_gl_window(&why, "spell tooltip test");
    ASSERT_TRUE(window.has_value()) << why;
    std::expected<render::Renderer, std::string> renderer =
        render::Renderer::create(render::ShaderStore::with_builtin_shaders());
    ASSERT_TRUE(renderer.has_value()) << renderer.error();
    std::expected<content::Pack, content::ContentError> pack = content::assemble_builtin_content();
    ASSERT_TRUE(pack.has_value()) << content::fmt_content_error(pack.error());
    // The id has to be looked up now, since the pack is moved into the app's resource below. A
    // name the content lacks throws at value() and fails the test here.
    const std::uint16_t nova = content::find_spell_id(*pack, "mage.frost_nova").value();
    constexpr glm::ivec2 size{420, 300};

    App app;
    add_interface(app, size);
    app.insert_resource(play::Content{std::make_shared<const content::Pack>(std::move(*pack))});
    // The tip holds just the spell's id; TipSourcesPlugin is what connects tooltips to the content
    // inserted above. There is no button on this screen, so ButtonPlugin is left out.
    app.add_plugins(SkinPlugin{}, TooltipPlugin{}, play::TipSourcesPlugin{});
    World& world = app.world();
    Entity root = world.spawn(ui::Node{}, ui::BackgroundColor{ui::hex(0x1a2030)});
    ui::Node icon_style;
    icon_style.position_type = ui::PositionType::Absolute;
    icon_style.left = ui::px(16);
    icon_style.top = ui::px(16);
    icon_style.width = ui::px(40);
    icon_style.height = ui::px(40);
    Entity icon = node(world, root, icon_style);
    world.insert(icon, ui::BackgroundColor{ui::hex(0x406080)}, Tip{tip::Spell{nova}},
                 ui::RelativeCursorPosition{});
    // The icon covers 16 to 56 on both axes, so this is its middle.
    std::expected<render::Image, std::string> actual =
        draw_frames(app, *renderer, size, glm::vec2(36.0f, 36.0f));
    ASSERT_TRUE(actual.has_value()) << actual.error();

    // The texts are grouped by the kind of their line, so the checks do not depend on the order in
    // which the query visits the lines.
    std::map<TooltipLine::Kind, std::vector<std::string>> lines;
    for (auto [line, text] : world.query<const TooltipLine&, const ui::Text&>()) {
        lines[line.kind].push_back(text.value);
    }
    EXPECT_EQ(lines[TooltipLine::Kind::Title], std::vector<std::string>{"Frost Nova"});
    // The size is asserted because the next check reads element 0. That check compares only the
    // start of the text, so the description may go on after these sentences.
    ASSERT_EQ(lines[TooltipLine::Kind::Body].size(), 1u);
    EXPECT_TRUE(lines[TooltipLine::Kind::Body][0].starts_with(
        "Deals 80 Frost damage to enemies within 10 m. They are rooted and frozen for 6 sec."))
        << lines[TooltipLine::Kind::Body][0];

    // NOTE: kept in the build folder for a look; the texts are checked above.
    ASSERT_TRUE(render::write_png("spell_tooltip_screen.png", *actual).has_value());
}

TEST(ToolkitScreenshot, AControlsTooltipIsAsTallAsItsOneLine) {
    VORNHALL_REQUIRE_DISPLAY();
    std::string why;
    std::optional<platform::Window> window =
        vornhall::test::open_hidden_gl_window(&why, "control tooltip test");
    ASSERT_TRUE(window.has_value()) << why;
    std::expected<render::Renderer, std::string> renderer =
        render::Renderer::create(render::ShaderStore::with_builtin_shaders());
    ASSERT_TRUE(renderer.has_value()) << renderer.error();
    constexpr glm::ivec2 size{320, 160};

    App app;
    add_interface(app, size);
    app.add_plugins(SkinPlugin{}, TooltipPlugin{});
    World& world = app.world();
    Entity root = world.spawn(ui::Node{}, ui::BackgroundColor{ui::hex(0x1a2030)});
    ui::Node button_style;
    button_style.position_type = ui::PositionType::Absolute;
    button_style.left = ui::px(200);
    button_style.top = ui::px(110);
    button_style.width = ui::px(34);
    button_style.height = ui::px(34);
    Entity button = node(world, root, button_style);
    // An action without a binding gives a title and nothing else, which is the case where leftover
    // empty lines would show as extra height.
    world.insert(button, ui::BackgroundColor{ui::hex(0x406080)},
                 Tip{tip::Action{"Match History", std::nullopt}}, ui::RelativeCursorPosition{});
    std::expected<render::Image, std::string> actual =
        draw_frames(app, *renderer, size, glm::vec2(217.0f, 127.0f));
    ASSERT_TRUE(actual.has_value()) << actual.error();
    ASSERT_TRUE(render::write_png("control_tooltip_screen.png", *actual).has_value());

    // single() relies on there being one tooltip window, that of the lobby. `box` refers to the
    // component inside the world, so nothing may be spawned, removed or updated while it is in
    // use.
    const Entity tooltip = world.query<Entity, With<Tooltip>>().single();
    const ui::ComputedNode& box = *world.get<ui::ComputedNode>(tooltip);
    std::optional<float> title_height;
    for (auto [line, laid_out] : world.query<const TooltipLine&, const ui::ComputedNode&>()) {
        if (line.kind == TooltipLine::Kind::Title) {
            // Laid-out sizes are multiplied by the inverse scale factor to get back to the units
            // in which the padding is given.
            title_height = laid_out.size.y * laid_out.inverse_scale_factor;
        }
    }
    ASSERT_TRUE(title_height.has_value());
    // Without this floor, a title collapsed to no height in a window of 18 would satisfy the sum
    // below.
    EXPECT_GT(*title_height, 10.0f);
    // The window is its title and its padding of 9 above and below, no empty lines under it.
    EXPECT_NEAR(box.size.y * box.inverse_scale_factor, *title_height + 18.0f, 0.5f);

    // Drawn: the window's dark fill ends a padding's depth below the title's line, so the
    // row of pixels a line's height lower is the screen's own blue-grey, not the window.
    const float bottom = box.rect().max.y * box.inverse_scale_factor;
    const float centre_x = (box.rect().min.x + box.rect().max.x) / 2.0f * box.inverse_scale_factor;
    // Reads red, green and blue at a point whose coordinates are cut down to whole pixels. In a
    // picture 320 wide, (10, 10) starts at byte (10 * 320 + 10) * 4 = 12840. Nothing checks the
    // range, so the point has to lie inside the picture.
    const auto pixel = [&](float x, float y) {
        const std::size_t at =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(actual->width) +
             static_cast<std::size_t>(x)) *
            4;
        return glm::ivec3((*actual->data)[at], (*actual->data)[at + 1], (*actual->data)[at + 2]);
    };
    // This corner is far from the button and serves as the plain background colour, which avoids
    // writing the drawn colour down as a number.
    const glm::ivec3 screen = pixel(10.0f, 10.0f);
    const glm::ivec3 under = pixel(centre_x, bottom + 6.0f);
    // The limit is on the sum of the three channel differences: 4 in each still passes, and so
    // does 12 in one.
    EXPECT_LE(std::abs(under.x - screen.x) + std::abs(under.y - screen.y) +
                  std::abs(under.z - screen.z),
              12)
        << "below the window at y " << bottom + 6.0f;
}

}  // namespace
}  // namespace vornhall::toolkit

namespace vornhall::toolkit {
namespace {

// Runs the whole play interface with the hand-built screen on top, lets it settle with the tooltip
// up, then demands that 60 further frames write no component. A system that writes an unchanged
// value each frame is caught here.
TEST(ToolkitIdle, SixtyIdleFramesChangeNoComponent) {
    App app;
    app.add_plugins(MinimalPlugins{}, input::InputPlugin{}, ui::UiPlugin{});
    app.insert_resource(base::LaunchOptions{});
    app.add_plugins(play::PlayPlugin{});
    World& world = app.world();
    // NOTE: the lobby connects at once; an attempt held open keeps the connection steady, so
    // the idle frames measure the screen and not how fast a name lookup fails.
    auto connect = std::make_shared<online::test::ConnectScript>();
    connect->plan(online::test::Plan{.is_held = true});
    // The connector has to be replaced before the first update, because that update enters the
    // lobby and starts connecting.
    world.resource<online::NetState>().connector = online::test::scripted_connector(connect);
    world.init_resource<render::RenderWorld>();
    world.insert_resource(ui::UiSurface{glm::vec2(toolkit_screen_size), 1.0f});
    auto icons = std::make_shared<test::TableIcons>();
    add_art(world, *icons);
    world.insert_resource(IconSource{icons});
    world.resource<NextState<base::AppState>>().set(base::AppState::Lobby);
    build_screen(world);
    // NOTE: 16 ms frames, so the tooltip's 0.1 s fade-in is over within the ten frames below.
    test::use_fixed_step(app, std::chrono::milliseconds(16));
    // The pointer rests on the tipped node: the tooltip is shown and steady. (The interface
    // is shrunk to fit the small window, so the node's middle is found through its scale.)
    app.update();
    // The scale is read after the first update, once the interface has been fitted to the surface.
    // At a scale of 0.5, for example, the node's middle (290, 210) would be found at (145, 105).
    const float scale = world.resource<ui::UiScale>().value;
    world.resource<input::PendingInput>().events.push_back(
        input::CursorMoved{glm::vec2(290.0f, 210.0f) * scale});
    for (int i = 0; i < 10; ++i) {
        app.update();
    }
    // This guards the count below: with the tooltip hidden, the idle frames could pass without
    // ever covering a shown one.
    ASSERT_EQ(world.get<transform::Visibility>(world.query<Entity, With<Tooltip>>().single())->mode,
              transform::Visibility::Mode::Inherited);
    // An entry in by_type is a component type written during those frames; describe() puts them
    // into the failure message.
    const FrameWrites idle = count_idle_writes(app, 60);
    EXPECT_TRUE(idle.by_type.empty()) << idle.describe();
}

}  // namespace
}  // namespace vornhall::toolkit
