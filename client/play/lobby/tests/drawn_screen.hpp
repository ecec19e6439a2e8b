#pragma once
// Test support for the town's screenshots: the whole headless client (`ScreenClient`) drawing
// its interface into a render world, a hidden window with a renderer that draws it for real,
// and no art at all (an empty manifest and no image source), so every panel and button takes
// its plain look at once. Config files go to a folder of the test's own.
//
//     class MyScreenshot : public test::DrawnScreen {};
//     TEST_F(MyScreenshot, Matches) { s.enter_town(); s.frames(4); expect_reference("..."); }

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/account/tests/support.hpp"
#include "client/play/lobby/npcs/npcs.hpp"
#include "client/play/lobby/tests/lobby_fixture.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/tests/town_seat.hpp"
#include "client/play/unit_motion/npc_motion.hpp"
#include "client/play/warm_up/tests/without_curtain.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/tests/lit_labels.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/toolkit/ui.hpp"
#include "session/prediction.hpp"

namespace vornhall::play::test {

/// Leaves every piece of art out of `s`: an empty manifest and no image source, so every art
/// is missing for good and panels and buttons take their plain looks at once.
inline void leave_art_out(ScreenClient& s) {
    s.world().remove_resource<IconSource>();
    s.world().init_resource<asset::Assets<wc3::ManifestAsset>>();
    toolkit::test::load_manifest(s.world(), wc3::ManifestAsset{});
}

/// Steps `s` until the `Appear` of `root`, which grows in on the real-time clock, has settled
/// (for about a second at most); whether it did.
[[nodiscard]] inline bool settle_appear(ScreenClient& s, ecs::Entity root) {
    using namespace std::chrono_literals;
    for (int i = 0; i < 400 && !s.world().get<Appear>(root)->settled; ++i) {
        std::this_thread::sleep_for(2ms);
        s.frames(1);
    }
    return s.world().get<Appear>(root)->settled;
}

/// Stands the player (unit 1) on the town square's middle and talks to an NPC of `record`
/// 3 m north of it; the NPC's entity.
inline ecs::Entity talk_on_the_square(ScreenClient& s, content::scenery::Npc record) {
    session::GameSession& live = *s.app.net().session;
    live.match.prediction = *session::make_prediction(1, 0.5f, 7.0f);
    stand_in_town(live, sim::Vec2{0.0f, 0.0f});
    NpcMotion motion;
    motion.home = motion.position = glm::vec2(0.0f, 3.0f);
    const ecs::Entity npc = s.world().spawn(
        TownNpc{.npc = std::move(record), .point = {0.0f, 3.0f}, .elevation = 0.0f, .scale = 1.0f},
        std::move(motion));
    s.world().resource<Talking>().talking_to = npc;
    return npc;
}

/// The entity named `name`, or null.
inline ecs::Entity named(ScreenClient& s, std::string_view name) {
    for (auto [entity, given] : s.world().query<ecs::Entity, const ecs::Name&>()) {
        if (given.value == name) {
            return entity;
        }
    }
    return ecs::Entity::null();
}

class DrawnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        VORNHALL_REQUIRE_DISPLAY();
        std::string why;
        window = vornhall::test::open_hidden_gl_window(&why, "town screens");
        ASSERT_TRUE(window.has_value()) << why;
        std::expected<render::Renderer, std::string> made =
            render::Renderer::create(render::ShaderStore::with_builtin_shaders());
        ASSERT_TRUE(made.has_value()) << made.error();
        renderer.emplace(std::move(*made));
        leave_art_out(s);
    }

    /// Draws the client's last frame and compares it with the reference at `relative`.
    /// Draws the screen and compares it with the reference picture at `relative`; every lit
    /// carved label in it (at least `lit` of them, `kept` texts aside) must stand out from its
    /// light.
    void expect_reference(const std::string& relative, std::size_t lit = 0,
                          std::vector<std::string> kept = {}) {
        warm_up::test::take_curtains_away(s.world());
        s.frames(1);
        render::RenderWorld& pixels = s.world().resource<render::RenderWorld>();
        ASSERT_FALSE(pixels.ui.quads.empty()) << "nothing of the interface was drawn";
        renderer->render(pixels, glm::ivec2(ScreenClient::surface));
        std::expected<render::Image, std::string> actual =
            renderer->read_target(pixels, render::WindowTarget{});
        ASSERT_TRUE(actual.has_value()) << actual.error();
        EXPECT_TRUE(vornhall::test::matches_reference(*actual, relative, 8));
        EXPECT_TRUE(toolkit::test::lit_labels_stand_out(s.world(), *actual, lit, std::move(kept)))
            << relative;
    }

    account::testing::ConfigFolder config;
    std::optional<platform::Window> window;
    std::optional<render::Renderer> renderer;
    ScreenClient s{online::test::test_account(), online::test::NetApp::default_options(), true};
};

}  // namespace vornhall::play::test
