// The unit frames drawn for real under a display, as a player sees them in a match: the
// player's frame, the target's frame with a cast under way, the first teammate's frame and the
// first enemy's, filled by hand the way the frame systems fill them, compared with a reference
// picture. Art comes from small images made here, standing in for streamed art.

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/states.hpp"
#include "client/play/castbar/cast_bar.hpp"
#include "client/play/frames/frame_parts.hpp"
#include "client/play/frames/frames_plugin.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play {
namespace {
namespace frames_screenshot_test {

using namespace ecs;

// Used both for the surface the interface is laid out on and for the size rendered, so one layout
// pixel is one picture pixel.
constexpr glm::ivec2 screen_size{1280, 720};

/// A stand-in portrait: a lit bust on a shaded ground.
render::Image make_portrait(glm::u8vec4 ground, glm::u8vec4 bust) {
    // Columns run from 0 to 31, which puts the middle at 15.5, the value subtracted below. The
    // head is a circle of radius 7 around (15.5, 12).
    constexpr int side = 32;
    render::Image image = render::make_solid_image(side, side, ground);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float dx = static_cast<float>(x) - 15.5f;
            const float head = std::hypot(dx, static_cast<float>(y) - 12.0f);
            // The shoulders fill rows 23 to 31 and widen downwards: the half-width is 13 - 8 * 0.4
            // = 9.8 at row 23 and 13 at row 31.
            const bool shoulders = y > 22 && std::abs(dx) < 13.0f - (31.0f - y) * 0.4f;
            // Pixels lie row by row, four bytes each, so x = 1, y = 2 starts at byte (2 * 32 + 1)
            // * 4 = 260. The fourth byte is not written and keeps what the solid image gave it.
            std::uint8_t* p = &(*image.data)[(y * side + x) * 4];
            // Falls from 1.0 in the top row to 1 - 0.012 * 31 = 0.628 in the bottom one. It never
            // exceeds 1, so the products below still fit a byte.
            const float shade = 1.0f - 0.012f * static_cast<float>(y);
            if (head < 7.0f || shoulders) {
                p[0] = static_cast<std::uint8_t>(bust.r * shade);
                p[1] = static_cast<std::uint8_t>(bust.g * shade);
                p[2] = static_cast<std::uint8_t>(bust.b * shade);
            } else {
                p[0] = static_cast<std::uint8_t>(ground.r * shade);
                p[1] = static_cast<std::uint8_t>(ground.g * shade);
                p[2] = static_cast<std::uint8_t>(ground.b * shade);
            }
        }
    }
    return image;
}

/// What one frame shows, as the frame systems would write it.
struct Filled {
    // The test fills this struct by position, so the order of the fields matters. Bars take
    // percentages and texts are free strings; nothing derives one from the other, so the caller
    // keeps them in agreement.
    FrameSubject subject;
    std::string name;
    float health = 100.0f;
    std::string health_text;
    float resource = 100.0f;
    std::string resource_text;
    std::string spec;
    render::Handle<render::Image> portrait;
};

// An app brought into the match state by its constructor, whose frames are then filled by writing
// components directly. Call `fill` and `cast` first, then `mirror_outlines`, then update the app
// so that the new values are laid out and drawn.
class FramesScreen {
public:
    FramesScreen() {
        app.add_plugins(MinimalPlugins{}, input::InputPlugin{}, ui::UiPlugin{});
        add_app_states(app);
        add_interface_decoration(app);
        world().init_resource<render::RenderWorld>();
        world().insert_resource(ui::UiSurface{glm::vec2(screen_size), 1.0f});
        // The handles in `images` are later picked by position, so an entry inserted ahead of the
        // portraits or the icon would shift which picture each frame shows.
        std::vector<toolkit::test::StandInArt> art = toolkit::test::panel_stand_in_art();
        art.push_back({"portraits/mage.blp", make_portrait(glm::u8vec4(40, 60, 110, 255),
                                                           glm::u8vec4(220, 190, 160, 255))});
        art.push_back({"portraits/warrior.blp", make_portrait(glm::u8vec4(110, 50, 30, 255),
                                                              glm::u8vec4(200, 170, 140, 255))});
        art.push_back({"portraits/priest.blp", make_portrait(glm::u8vec4(90, 90, 100, 255),
                                                             glm::u8vec4(240, 230, 210, 255))});
        art.push_back(
            {"icons/frostbolt.blp", toolkit::test::make_tile(16, glm::u8vec4(120, 180, 255, 255),
                                                             glm::u8vec4(40, 90, 200, 255))});
        images = toolkit::test::add_stand_in_art(world(), *icons, std::move(art));
        world().insert_resource(IconSource{icons});
        app.add_plugins(FramesPlugin{});
        // A fixed step keeps animation independent of the speed of the machine, which a comparison
        // with a stored picture needs.
        toolkit::test::use_fixed_step(app, std::chrono::milliseconds(16));
        // A dark ground under the interface.
        ui::Node ground;
        ground.width = ui::percent(100);
        ground.height = ui::percent(100);
        world().spawn(ground, ui::BackgroundColor{ui::hex(0x1c2228)});
        // Each state gets an update of its own, so that both transitions run, the lobby's before
        // the match's.
        for (const AppState state : {AppState::Lobby, AppState::Match}) {
            world().resource<NextState<AppState>>().set(state);
            app.update();
        }
    }

    World& world() { return app.world(); }

    /// Shows a frame with its texts, bars and portrait.
    void fill(const Filled& f) {
        // Matching goes by subject here and in the setters below. A subject that no frame carries
        // changes nothing and reports nothing.
        for (auto [root, visibility] : world().query<const FrameRoot&, transform::Visibility&>()) {
            if (root.subject == f.subject) {
                visibility->mode = transform::Visibility::Mode::Inherited;
            }
        }
        set_text<FrameName>(f.subject, f.name);
        set_text<FrameHealthText>(f.subject, f.health_text);
        set_text<FrameResourceText>(f.subject, f.resource_text);
        set_text<FrameSpec>(f.subject, f.spec);
        set_bar<FrameHealth>(f.subject, f.health);
        set_bar<FrameResource>(f.subject, f.resource);
        for (auto [portrait, image] : world().query<const FramePortrait&, ui::ImageNode&>()) {
            if (portrait.subject == f.subject) {
                image->image = f.portrait;
            }
        }
    }

    /// Shows the cast bar of `subject` at `fill` of a cast of `spell`.
    void cast(FrameSubject subject, std::string spell, std::string time, float fill) {
        for (auto [entity, cast] : world().query<Entity, const FrameCast&>()) {
            if (cast.subject != subject) {
                continue;
            }
            world().get_mut<transform::Visibility>(entity)->mode =
                transform::Visibility::Mode::Inherited;
            // The part markers are tested by presence alone and name no subject, so the search
            // stays below this one bar; a query over the whole world would write into the other
            // frames' cast bars too.
            for (Entity part : subtree(entity)) {
                if (world().has<CastName>(part)) {
                    world().get_mut<ui::Text>(part)->value = spell;
                } else if (world().has<CastTime>(part)) {
                    world().get_mut<ui::Text>(part)->value = time;
                } else if (world().has<CastFill>(part)) {
                    // The fill's width and the spark's left edge take the same percentage, so the
                    // two move together: a fill of 60 puts both at 60 %.
                    world().get_mut<ui::Node>(part)->width = ui::percent(fill);
                } else if (world().has<CastSpark>(part)) {
                    world().get_mut<ui::Node>(part)->left = ui::percent(fill);
                } else if (world().has<CastIcon>(part)) {
                    world().get_mut<ui::ImageNode>(part)->image = images[5];
                }
            }
        }
    }

    /// Copies every outlined text into its copies, as the frames do each frame.
    void mirror_outlines() {
        // The pairs are gathered first and written afterwards, so no component is changed while
        // the query is still being walked. Copies take the source's text as it stands at the call,
        // so a later `fill` or `cast` needs another call.
        std::vector<std::pair<Entity, Entity>> pairs;
        for (auto [copy, outline] : world().query<Entity, const OutlineOf&>()) {
            pairs.emplace_back(copy, outline.source);
        }
        for (const auto& [copy, source] : pairs) {
            world().get_mut<ui::Text>(copy)->value = world().get<ui::Text>(source)->value;
            world().get_mut<ui::TextFont>(copy)->font_size =
                world().get<ui::TextFont>(source)->font_size;
        }
    }

    // Depth first, with a parent ahead of its children; an entity without children yields just
    // itself.
    std::vector<Entity> subtree(Entity entity) {
        std::vector<Entity> found{entity};
        if (const Children* kids = world().get<Children>(entity)) {
            for (Entity child : kids->list) {
                for (Entity below : subtree(child)) {
                    found.push_back(below);
                }
            }
        }
        return found;
    }

    App app;
    // Shared with the `IconSource` resource in the world, so art added through this pointer is
    // what the frames look up.
    std::shared_ptr<toolkit::test::TableIcons> icons =
        std::make_shared<toolkit::test::TableIcons>();
    std::vector<render::Handle<render::Image>> images;

private:
    template <class Marker>
    void set_text(FrameSubject subject, const std::string& value) {
        for (auto [marker, text] : world().query<const Marker&, ui::Text&>()) {
            if (marker.subject == subject) {
                text->value = value;
            }
        }
    }
    template <class Marker>
    void set_bar(FrameSubject subject, float percent) {
        // Target, current and written value are all set to the new percentage along with the
        // width. A health of 82 thus leaves no distance to smooth over, and the bar does not drift
        // during the updates before the picture is taken.
        for (auto [marker, node, smooth] : world().query<const Marker&, ui::Node&, Smooth&>()) {
            if (marker.subject == subject) {
                node->width = ui::percent(percent);
                smooth->target = smooth->current = smooth->written = percent;
            }
        }
    }
};

TEST(FramesScreenshot, PlayerTargetTeammateAndArenaFramesMatchTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    std::string why;
    // The window opens before the renderer is created, because the renderer needs its GL context,
    // and it stays in scope until the picture has been read back.
    std::optional<platform::Window> window =
        vornhall::test::open_hidden_gl_window(&why, "unit frames test");
    ASSERT_TRUE(window.has_value()) << why;
    std::expected<render::Renderer, std::string> renderer =
        render::Renderer::create(render::ShaderStore::with_builtin_shaders());
    ASSERT_TRUE(renderer.has_value()) << renderer.error();

    FramesScreen screen;
    // Texts and bars agree by hand: 8200 of 10000 is the 82 % bar, 6000 of 10000 the 60 % one.
    screen.fill({{FrameKind::Player, 0}, "Ana", 82.0f, "8200 / 10000", 60.0f, "6000 / 10000",
                 "", screen.images[2]});
    screen.fill({{FrameKind::Target, 0}, "Bo the Unbroken", 35.0f, "3500 / 10000", 90.0f,
                 "90 / 100", "", screen.images[3]});
    screen.fill({{FrameKind::Party, 0}, "Cy", 100.0f, "100%", 45.0f, "45%", "Holy",
                 screen.images[4]});
    screen.fill({{FrameKind::Zizor, 0}, "Dunmore", 64.0f, "64%", 30.0f, "30%", "Frost",
                 screen.images[2]});
    // 1.2 s of a 2.0 s cast is 60 %, the fill given here.
    screen.cast({FrameKind::Target, 0}, "Frostbolt", "1.2 / 2.0", 60.0f);
    screen.mirror_outlines();
    // The values above were written after the last update, so frames must run for layout and the
    // drawing lists to take them up.
    for (int i = 0; i < 8; ++i) {
        screen.app.update();
    }

    render::RenderWorld& pixels = screen.world().resource<render::RenderWorld>();
    // Stops here if the interface produced nothing to draw, which tells an empty interface apart
    // from a wrong picture.
    ASSERT_FALSE(pixels.ui.quads.empty());
    renderer->render(pixels, screen_size);
    std::expected<render::Image, std::string> actual =
        renderer->read_target(pixels, render::WindowTarget{});
    ASSERT_TRUE(actual.has_value()) << actual.error();
    // NOTE: kept in the build folder for a look.
    ASSERT_TRUE(render::write_png("unit_frames_screen.png", *actual).has_value());
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/frames/tests/data/unit_frames.png", 8));
}

}  // namespace frames_screenshot_test
}  // namespace
}  // namespace vornhall::play
