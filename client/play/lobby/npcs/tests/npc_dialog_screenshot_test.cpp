// The battlemaster's dialog over a test town, drawn for real under a display by the whole
// client and compared with a reference picture. No art is streamed, so the panel, the
// parchment and the buttons take the toolkit's plain looks and the portrait badge is a dark
// disc in its gold ring. Then a click on a card's name reaches the card.

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/play/lobby/npcs/npcs.hpp"
#include "client/play/lobby/tests/lobby_fixture.hpp"
#include "client/play/npc_motion.hpp"
#include "client/play/tests/toolkit_fixtures.hpp"
#include "client/play/ui.hpp"
#include "client/src/account/tests/support.hpp"
#include "session/prediction.hpp"

namespace vornhall::play {
namespace {

using namespace std::chrono_literals;

class NpcDialogScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        VORNHALL_REQUIRE_DISPLAY();
        std::string why;
        window = vornhall::test::open_hidden_gl_window(&why, "npc dialog");
        ASSERT_TRUE(window.has_value()) << why;
        std::expected<render::Renderer, std::string> made =
            render::Renderer::create(render::ShaderStore::with_builtin_shaders());
        ASSERT_TRUE(made.has_value()) << made.error();
        renderer.emplace(std::move(*made));
        // NOTE: an empty manifest and no image source: every piece of art is missing for good,
        // so panels and buttons take their plain looks at once.
        s.world().remove_resource<IconSource>();
        s.world().init_resource<asset::Assets<wc3::ManifestAsset>>();
        test::load_manifest(s.world(), wc3::ManifestAsset{});
    }

    /// The player (unit 1) stands at the square's middle.
    void stand_on_the_square() {
        session::GameSession& live = *s.app.net().session;
        live.match.prediction = *session::make_prediction(1, 0.5f, 7.0f);
        sim::MoveState state;
        state.facing = sim::Vec2{0.0f, 1.0f};
        live.match.prediction->current = state;
        live.match.prediction->previous = state;
    }

    /// A battlemaster 3 m north of the player, talked to.
    ecs::Entity talk_to_battlemaster() {
        content::scenery::Npc record;
        record.role = content::scenery::NpcRole::Battlemaster;
        record.name = "Samuro";
        record.title = "Zizor Battlemaster";
        record.portrait = "war3.w3mod/replaceabletextures/commandbuttons/btnheroblademaster.dds";
        NpcMotion motion;
        motion.home = motion.position = glm::vec2(0.0f, 3.0f);
        const ecs::Entity npc = s.world().spawn(
            TownNpc{.npc = record, .point = {0.0f, 3.0f}, .elevation = 0.0f, .scale = 1.0f},
            std::move(motion));
        s.world().resource<Talking>().talking_to = npc;
        return npc;
    }

    /// The card's click keeps the bracket in a config folder of the test's own.
    account::testing::ConfigFolder config;
    std::optional<platform::Window> window;
    std::optional<render::Renderer> renderer;
    test::ScreenClient s{online::test::test_account(), online::test::NetApp::default_options(),
                         true};
};

TEST_F(NpcDialogScreenshot, TheBattlemasterDialogMatchesTheReferenceAndItsLabelsPassClicksOn) {
    s.enter_town();
    stand_on_the_square();
    talk_to_battlemaster();
    s.frames(2);
    ASSERT_EQ(s.count<NpcDialog>(), 1u);
    // NOTE: a frame after the pause runs the panel's opening animation to its end.
    std::this_thread::sleep_for(300ms);
    s.frames(4);
    ASSERT_NE(s.text("Join Rated"), ecs::Entity::null());

    render::RenderWorld& pixels = s.world().resource<render::RenderWorld>();
    ASSERT_FALSE(pixels.ui.quads.empty()) << "nothing of the interface was drawn";
    renderer->render(pixels, glm::ivec2(test::ScreenClient::surface));
    std::expected<render::Image, std::string> actual =
        renderer->read_target(pixels, render::WindowTarget{});
    ASSERT_TRUE(actual.has_value()) << actual.error();
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/lobby/npcs/tests/data/battlemaster_dialog.png", 8));

    // NOTE: the name text lies over its card; the click is the card's.
    ecs::Entity name = ecs::Entity::null();
    for (auto [entity, card_name] : s.world().query<ecs::Entity, const CardName&>()) {
        name = card_name.bracket == protocol::Bracket::ThreeVsThree ? entity : name;
    }
    ASSERT_FALSE(name.is_null());
    s.click(name);
    EXPECT_EQ(s.world().resource<ChosenBracket>().bracket, protocol::Bracket::ThreeVsThree);
    EXPECT_EQ(s.count<NpcDialog>(), 1u) << "the click stays in the window";
}

}  // namespace
}  // namespace vornhall::play
