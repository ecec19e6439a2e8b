// The found match's ready prompt over the town, drawn for real under a display by the whole
// client and compared with a reference picture: a rated 2v2 with eight seconds left (the
// urgent countdown), four seats of which the teammate's and one opponent's are gold. No art
// is streamed, so the panel and buttons take the toolkit's plain looks and the ready
// teammate's seat shows no portrait.

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/tests/support/test_screen.hpp"

#include "client/play/lobby/duel.hpp"
#include "client/play/lobby/ready_prompt.hpp"
#include "client/play/lobby/tests/drawn_screen.hpp"
#include "client/play/lobby/tests/lobby_fixture.hpp"
#include "client/play/warm_up/tests/without_curtain.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/tests/lit_labels.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play {
namespace {
namespace prompt_screenshot_test {

using namespace std::chrono_literals;

/// Finds `s` a rated 2v2 of 20 s, `left` before its deadline: the player's hunter seat
/// waiting, the mage teammate's ready, the opponents' as `opponents` says.
void find_rated_two(test::ScreenClient& s, std::chrono::milliseconds left,
                    std::vector<bool> opponents) {
    ecs::World& world = s.world();
    const content::Pack& pack = *world.resource<Content>().pack;
    queue_state::MatchFound found;
    found.deadline = s.app.now() + left;
    found.window = 20s;
    found.rated = true;
    found.bracket = protocol::Bracket::TwoVsTwo;
    world.resource<QueueState>().state = found;
    world.resource<Answers>() = Answers{
        {TeamSeat{pack.class_ids.at("hunter"), false}, TeamSeat{pack.class_ids.at("mage"), true}},
        std::move(opponents)};
}

/// The whole client in the town, drawing, with every piece of art left out, and a screen to
/// draw its frames on.
class PromptScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        VORNHALL_REQUIRE_DISPLAY();
        std::expected<vornhall::test::TestScreen, std::string> opened =
            vornhall::test::open_test_screen("prompts");
        ASSERT_TRUE(opened.has_value()) << opened.error();
        screen.emplace(std::move(*opened));
        test::leave_art_out(s);
        s.enter_town();
    }
    /// Draws the client's last frame and compares it with the reference at `relative`.
    void expect_reference(const std::string& relative) {
        render::RenderWorld& pixels = s.world().resource<render::RenderWorld>();
        std::expected<render::Image, std::string> actual =
            screen->draw(pixels, glm::ivec2(test::ScreenClient::surface));
        ASSERT_TRUE(actual.has_value()) << actual.error();
        EXPECT_TRUE(vornhall::test::matches_reference(*actual, relative, 8));
        EXPECT_TRUE(toolkit::test::lit_labels_stand_out(s.world(), *actual, 0)) << relative;
    }

    std::optional<vornhall::test::TestScreen> screen;
    test::ScreenClient s{online::test::test_account(), online::test::NetApp::default_options(),
                         true};
};

TEST_F(PromptScreenshot, TheReadyPromptWithFourSeatsMatchesTheReference) {
    ecs::World& world = s.world();
    find_rated_two(s, 7'500ms, {true, false});
    s.frames(2);
    const ecs::Entity root = s.first<queue::Prompt>();
    ASSERT_FALSE(root.is_null());
    // NOTE: the prompt grows in on the real-time clock; draw it once it has settled.
    ASSERT_TRUE(test::settle_appear(s, root));
    warm_up::test::take_curtains_away(world);
    s.frames(4);
    EXPECT_EQ(world.get<ui::Text>(s.first<queue::PromptLine>())->value,
              "Enter within 8 s, or you leave the queue.");

    expect_reference("client/play/lobby/tests/data/ready_prompt.png");
}

/// The top and bottom, physical pixels, of the framed column of the prompt whose root is `root`.
std::pair<float, float> panel_span(test::ScreenClient& s, ecs::Entity root) {
    for (auto [parent, computed, placed] :
         s.world()
             .query<const ecs::Parent&, const ui::ComputedNode&, const ui::UiGlobalTransform&,
                    ecs::With<PromptPanel>>()) {
        if (parent.entity == root) {
            const float middle = placed.translation.y;
            return {middle - computed.size.y / 2.0f, middle + computed.size.y / 2.0f};
        }
    }
    return {0.0f, 0.0f};
}

TEST_F(PromptScreenshot, ADuelChallengeOverAFoundMatchStandsBelowItsPrompt) {
    ecs::World& world = s.world();
    find_rated_two(s, 17'500ms, {false, false});
    s.frames(2);
    world.resource<Challenge>().pending = duel::Pending{"Bo", s.app.now() + 28'500ms, 30s, false};
    s.frames(2);
    const ecs::Entity ready = s.first<queue::Prompt>();
    const ecs::Entity challenge = s.first<duel::Prompt>();
    ASSERT_FALSE(ready.is_null());
    ASSERT_FALSE(challenge.is_null());
    ASSERT_TRUE(test::settle_appear(s, ready));
    ASSERT_TRUE(test::settle_appear(s, challenge));
    warm_up::test::take_curtains_away(world);
    s.frames(4);

    const auto [ready_top, ready_bottom] = panel_span(s, ready);
    const auto [duel_top, duel_bottom] = panel_span(s, challenge);
    EXPECT_LT(ready_top, ready_bottom);
    EXPECT_LE(ready_bottom, duel_top) << "the challenge stands below the found match, clear of it";
    EXPECT_GT(duel_bottom, duel_top);
    EXPECT_GT(world.get<ui::GlobalZIndex>(ready)->value,
              world.get<ui::GlobalZIndex>(challenge)->value)
        << "the found match takes Enter";
    EXPECT_EQ(world.get<ui::Text>(s.first<queue::PromptLine>())->value,
              "Enter within 18 s, or you leave the queue.");

    expect_reference("client/play/lobby/tests/data/stacked_prompts.png");

    // Once the challenge is declined, the found match's prompt is alone in the middle again.
    world.resource<Challenge>().pending.reset();
    s.frames(3);
    const auto [alone_top, alone_bottom] = panel_span(s, ready);
    const float surface_middle = static_cast<float>(test::ScreenClient::surface.y) / 2.0f;
    EXPECT_NEAR((alone_top + alone_bottom) / 2.0f, surface_middle, 2.0f);
}

}  // namespace prompt_screenshot_test
}  // namespace
}  // namespace vornhall::play
