// The ping wheel and heard callouts drawn for real under a display, over the scene's fight:
// the wheel open around the pointer, which stands on the enemy mage's feet, with Attack
// hovered and the hub naming the mage; and two heard callouts a third of a second old, an
// attack on that mage (its floor ping under its feet, the mark over its head) and a danger
// ping on the sand, each with its banner at the top. Compared with reference pictures and
// kept as "callout_wheel_screen.png" and "callout_pings_screen.png" in the working folder.

#include <cmath>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/hierarchy.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/png_io.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/tests/support/test_screen.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/callouts/callouts.hpp"
#include "client/play/hover/hover.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/plates/plates.hpp"
#include "client/play/ready/ready.hpp"
#include "client/play/scene/tests/fight_stage.hpp"
#include "client/play/shared/scoreboard_links.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/toolkit/ui.hpp"
#include "protocol/texts.hpp"

namespace vornhall::play {
namespace {
namespace callouts_screenshot_test {

using namespace test;

constexpr glm::ivec2 screen_size{960, 540};
/// The enemy mage of the stage, and the friendly mage who sends the attack.
constexpr std::uint16_t enemy_mage = 5;
constexpr std::uint16_t friendly_mage = 2;

enum class Glyph : std::uint8_t { Bang, Cross, Plus };

/// A 32 x 32 badge: a dark disc with a ring in `colour` and a glyph in it, clear outside.
render::Image make_badge(glm::u8vec4 colour, Glyph glyph) {
    constexpr int size = 32;
    render::Image image = render::make_solid_image(size, size, glm::u8vec4(0));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x) - 15.5f;
            const float dy = static_cast<float>(y) - 15.5f;
            const float r = std::hypot(dx, dy);
            bool is_mark = false;
            switch (glyph) {
                case Glyph::Bang:
                    is_mark = std::abs(dx) < 2.5f && ((y >= 7 && y <= 18) || (y >= 21 && y <= 24));
                    break;
                case Glyph::Cross:
                    is_mark = r < 11.0f && (std::abs(dx - dy) < 3.0f || std::abs(dx + dy) < 3.0f);
                    break;
                case Glyph::Plus:
                    is_mark = r < 11.0f && (std::abs(dx) < 2.5f || std::abs(dy) < 2.5f);
                    break;
            }
            if (r > 15.5f) {
                continue;
            }
            toolkit::test::put_pixel(image, x, y,
                                     r > 12.5f || is_mark ? colour : glm::u8vec4(20, 16, 12, 200));
        }
    }
    return image;
}

/// The stage's fight with the callouts and the interface, badges for the three point
/// callouts, portraits for the classes and names for the units.
class CalloutsOverTheFight : public ::testing::Test {
protected:
    void SetUp() override {
        VORNHALL_REQUIRE_DISPLAY();
        std::expected<vornhall::test::TestScreen, std::string> opened =
            vornhall::test::open_test_screen("callouts test");
        ASSERT_TRUE(opened.has_value()) << opened.error();
        screen.emplace(std::move(*opened));
        scene = std::make_unique<SceneApp>(SceneApp::Drawing::Extracted);
        SceneApp& s = *scene;
        ecs::App& app = s.app();
        app.add_plugins(input::InputPlugin{}, ui::UiPlugin{});
        add_interface_decoration(app);
        ecs::World& world = s.world();
        world.insert_resource(ui::UiSurface{glm::vec2(screen_size), 1.0f});
        render::RenderWorld& stores = world.resource<render::RenderWorld>();
        auto icons = std::make_shared<toolkit::test::TableIcons>();
        const auto art = [&](std::string path, render::Image image) {
            icons->answers[path] =
                ImageAnswer{ArtState::Ready, stores.images.add(std::move(image))};
        };
        art("icons/danger.blp", make_badge({255, 153, 38, 255}, Glyph::Bang));
        art("icons/attack.blp", make_badge({255, 64, 51, 255}, Glyph::Cross));
        art("icons/assist.blp", make_badge({115, 242, 115, 255}, Glyph::Plus));
        art("portraits/warrior.blp", toolkit::test::make_tile(16, glm::u8vec4(150, 70, 40, 255),
                                                              glm::u8vec4(90, 40, 20, 255)));
        art("portraits/mage.blp", toolkit::test::make_tile(16, glm::u8vec4(90, 110, 200, 255),
                                                           glm::u8vec4(40, 50, 120, 255)));
        world.insert_resource(IconSource{icons});
        auto& visuals = world.resource<content::visuals::Visuals>();
        visuals.callouts["danger"] = "icons/danger.blp";
        visuals.callouts["attack"] = "icons/attack.blp";
        visuals.callouts["assist"] = "icons/assist.blp";
        visuals.classes[scene_classes::warrior].portrait = "portraits/warrior.blp";
        visuals.classes[scene_classes::mage].portrait = "portraits/mage.blp";
        app.insert_resource(scoreboard::ClassColors{[](std::string_view key) {
               return key == "warrior" ? ui::srgba(0.78f, 0.61f, 0.43f)
                                       : ui::srgba(0.41f, 0.8f, 0.94f);
           }})
            .init_resource<Icons>()
            .init_resource<PlateHeights>()
            .init_resource<CastFeedback>()
            .init_resource<WorldCursor>()
            .add_plugins(ReadyPlugin{}, CalloutsPlugin{});

        stage_fight(s);
        const char* names[] = {"Ana", "Bo", "Wolf", "Cy", "Di", "Bat", "Dummy"};
        for (protocol::RosterEntry& entry : s.live().match.roster->units) {
            entry.name = names[entry.unit - 1];
        }
        // NOTE: the stage keeps where units stand in their history only; the wheel finds its
        // target by the snapshot's places.
        for (protocol::UnitState& unit : s.live().match.snapshots.back().units) {
            if (const auto at = s.places.find(unit.id); at != s.places.end()) {
                const auto [x, y] = protocol::quantize_hundredths(at->second.x, at->second.y);
                unit.position = {x, y};
                unit.height = protocol::quantize_hundredths(at->second.height, 0.0f).first;
            }
        }
    }

    /// Where a world point shows on the screen.
    glm::vec2 screen_of(glm::vec3 point) {
        SceneApp& s = *scene;
        for (auto [camera, at, lens] :
             s.world().query<const WorldCamera&, const transform::Transform&,
                             const render::Camera&>()) {
            (void)camera;
            return *render::world_to_viewport(lens, at.to_matrix(), screen_size, point);
        }
        return glm::vec2(0.0f);
    }
    void send(input::InputEvent event) {
        scene->world().resource<input::PendingInput>().events.push_back(std::move(event));
    }
    void hear(std::uint16_t sender, protocol::Callout call) {
        scene->world().write_message(online::ServerEvent{session::SessionEvent{
            session::event_kind::team_callout,
            protocol::ServerMessage{protocol::server::TeamCallout{sender, call}}}});
    }
    /// Draws the world and keeps the picture as `kept`; compares it with `reference`.
    void expect_picture(const std::string& kept, const std::string& reference) {
        render::RenderWorld& pixels = scene->world().resource<render::RenderWorld>();
        std::expected<render::Image, std::string> actual = screen->draw(pixels, screen_size);
        ASSERT_TRUE(actual.has_value()) << actual.error();
        ASSERT_TRUE(render::write_png(kept, *actual).has_value());
        EXPECT_TRUE(vornhall::test::matches_reference(*actual, reference, 8));
    }

    // NOTE: the window (and its GL context) comes before the scene, which draws into it.
    std::optional<vornhall::test::TestScreen> screen;
    std::unique_ptr<SceneApp> scene;
};

TEST_F(CalloutsOverTheFight, TheWheelOpensAroundThePointerWithAttackOnTheMageHovered) {
    SceneApp& s = *scene;
    // The enemy mage stands at (4.5, 2.5): its feet in the world's axes.
    const glm::vec2 feet = screen_of({4.5f, 0.0f, -2.5f});
    send(input::CursorMoved{feet});
    s.frame();
    send(input::KeyboardInput{input::KeyCode::KeyG, {}, input::ButtonState::Pressed});
    s.frame();
    const CalloutWheel& wheel = s.world().resource<CalloutWheel>();
    ASSERT_TRUE(wheel.is_open);
    ASSERT_TRUE(wheel.target.has_value());
    EXPECT_EQ(wheel.target->unit, enemy_mage);
    EXPECT_EQ(wheel.target->name, "Di");
    send(input::CursorMoved{wheel.centre + glm::vec2(100.0f, 0.0f)});
    for (int i = 0; i < 3; ++i) {
        s.frame();
    }
    EXPECT_EQ(s.world().resource<CalloutWheel>().hovered, std::optional<std::size_t>(1));
    // The hub names the target, and every ring label has room for its text.
    std::vector<std::string> texts;
    for (auto [text, laid_out] : s.world().query<const ui::Text&, const ui::ComputedNode&>()) {
        texts.push_back(text.value);
        if (text.value == "Danger" || text.value == "Attack" || text.value == "Assist me") {
            EXPECT_GT(laid_out.size.y, 10.0f) << text.value;
        }
    }
    EXPECT_NE(std::ranges::find(texts, "Attack Di"), texts.end());
    EXPECT_NE(std::ranges::find(texts, "Assist me"), texts.end());

    expect_picture("callout_wheel_screen.png", "client/play/callouts/tests/data/callout_wheel.png");
}

TEST_F(CalloutsOverTheFight, AnAttackAndADangerPingLieOnTheSandUnderTheirBanners) {
    SceneApp& s = *scene;
    hear(friendly_mage, protocol::CalloutPointUnit<1>{450, 250, 0, enemy_mage});
    hear(SceneApp::local, protocol::CalloutPoint<2>{-150, -250, 0});
    // A third of a second: the pings have shrunk to their size and not begun to fade.
    for (int i = 0; i < 20; ++i) {
        s.frame();
    }
    std::size_t pings = 0;
    for (const FloorPing& ping : s.world().query<const FloorPing&>()) {
        EXPECT_TRUE(ping.material.has_value());
        ++pings;
    }
    EXPECT_EQ(pings, 2u);
    for (const transform::Visibility& shown : s.world().query<const transform::Visibility&,
                                                                ecs::With<Mark>>()) {
        EXPECT_NE(shown.mode, transform::Visibility::Mode::Hidden);
    }

    expect_picture("callout_pings_screen.png", "client/play/callouts/tests/data/callout_pings.png");
}

}  // namespace callouts_screenshot_test
}  // namespace
}  // namespace vornhall::play
