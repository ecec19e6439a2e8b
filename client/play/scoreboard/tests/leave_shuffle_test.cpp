/*
 * Drives the leave prompt of a Solo Shuffle through the game menu's test app and checks what each
 * answer sets off. A pick from the menu stores a wish in `menu::LeaveShuffle`, the plugin puts up
 * a prompt for it, and only the confirming button turns the wish into `LeaveRequested` or an app
 * exit. Staying, the shuffle's end or a change of state clears the wish and the prompt together.
 * The fixture holds the app, and tests run a further frame after a pick or click before they look
 * at the result.
 */
#include "client/play/scoreboard/leave_shuffle.hpp"

#include <span>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/text.hpp"

#include "client/play/menu/tests/menu_fixture.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "client/toolkit/window.hpp"

namespace vornhall::play {
namespace {

using menu::ShuffleLeave;

/// The game menu with the leave prompt in a running Solo Shuffle (round 2 of 6).
class ShuffleLeaving : public ::testing::Test {
protected:
    // The plugin sees a running shuffle because the standing holds a table whose `over` is false.
    // Passing through the lobby first makes the match a real state change.
    ShuffleLeaving() {
        m.world().insert_resource(LeaveRequested{});
        scoreboard::ShuffleTable table;
        table.over = false;
        m.world().insert_resource(scoreboard::ShuffleStanding{table, std::nullopt});
        m.app.add_plugins(WindowPlugin{}, LeaveShufflePlugin{});
        m.go(AppState::Lobby);
        m.go(AppState::Match);
    }
    /// Opens the menu and picks `action` from it.
    void choose(menu::MenuAction action) {
        // Opened by hand on each call, so a second `choose` in one test still works after the
        // first pick closed the menu.
        m.state().open = true;
        m.press({std::move(action)});
        m.frame();
    }
    // Returns the entities and not just their number, so that a test can tell a rebuilt prompt
    // from one that stayed.
    std::vector<ecs::Entity> prompts() {
        std::vector<ecs::Entity> out;
        for (auto [e, marker] : m.world().query<ecs::Entity, const leave_shuffle::Prompt&>()) {
            out.push_back(e);
        }
        return out;
    }
    bool shows_text(std::string_view wanted) {
        for (const ui::Text& text : m.world().query<const ui::Text&>()) {
            if (text.value == wanted) {
                return true;
            }
        }
        return false;
    }
    std::optional<ShuffleLeave> wish() { return m.res<menu::LeaveShuffle>().wish; }
    // True only for exit code 0: an app that still runs and one that ended with another code both
    // give false.
    bool exits() { return m.app.exit_code() == std::optional(0); }

    menu::test::MenuApp m;
};

TEST_F(ShuffleLeaving, LeaveMatchWaitsForTheConfirmationThenLeavesOnce) {
    choose(menu::menu_action::LeaveMatch{});
    // The pick alone must not leave the match; it closes the menu and waits for the answer.
    EXPECT_FALSE(m.res<LeaveRequested>().is_requested);
    EXPECT_FALSE(m.res<toolkit::menu::MenuState>().open);
    m.frame();
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_TRUE(shows_text(leave_prompt_text::title));
    EXPECT_TRUE(shows_text(leave_prompt_text::body));
    m.click("Leave Solo Shuffle");
    m.frame();
    EXPECT_TRUE(m.res<LeaveRequested>().is_requested);
    EXPECT_EQ(wish(), std::nullopt);
    EXPECT_TRUE(prompts().empty());
    // Taking the request back by hand shows whether the wish is really spent: one still held would
    // set the flag again in the next frame.
    m.res<LeaveRequested>().is_requested = false;
    m.frame();
    EXPECT_FALSE(m.res<LeaveRequested>().is_requested) << "once";
    EXPECT_FALSE(exits());
}

TEST_F(ShuffleLeaving, ExitGameConfirmedExitsOnceWithSuccess) {
    choose(menu::menu_action::ExitGame{});
    m.frame();
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_FALSE(exits());
    m.click("Leave Solo Shuffle");
    m.frame();
    EXPECT_TRUE(exits());
    EXPECT_FALSE(m.res<LeaveRequested>().is_requested);
    std::size_t exits_written = 0;
    const auto& sent = m.world().resource<ecs::Messages<ecs::AppExit>>();
    // Reading from the oldest id covers both message buffers, so an exit written in the previous
    // frame counts too. `exits()` alone could not tell one exit from two.
    const auto [older, newer] = sent.since(sent.oldest_id());
    for (const std::span<const ecs::AppExit> part : {older, newer}) {
        for (const ecs::AppExit& exit : part) {
            EXPECT_TRUE(exit.is_success());
            ++exits_written;
        }
    }
    EXPECT_EQ(exits_written, 1u);
}

TEST_F(ShuffleLeaving, StayOrEscapeDropTheWish) {
    // Both ways run in the same app, so the second pass also shows that a dropped wish does not
    // keep a new prompt from opening.
    for (const bool by_escape : {false, true}) {
        SCOPED_TRACE(by_escape ? "Escape" : "Stay");
        choose(menu::menu_action::LeaveMatch{});
        m.frame();
        ASSERT_EQ(prompts().size(), 1u);
        if (by_escape) {
            m.press_key(input::KeyCode::Escape);
        } else {
            m.click("Stay");
        }
        m.frame();
        m.frame();
        EXPECT_EQ(wish(), std::nullopt);
        EXPECT_TRUE(prompts().empty());
        EXPECT_FALSE(m.res<LeaveRequested>().is_requested);
        EXPECT_FALSE(exits());
        // The pick had closed the menu, so an open one here would mean that the same key press had
        // reached it as well.
        EXPECT_FALSE(m.res<toolkit::menu::MenuState>().open) << "Escape went to the prompt";
    }
}

TEST_F(ShuffleLeaving, TheShuffleEndingTakesThePromptAway) {
    choose(menu::menu_action::LeaveMatch{});
    m.frame();
    ASSERT_EQ(prompts().size(), 1u);
    m.res<scoreboard::ShuffleStanding>().table->over = true;
    m.frame();
    EXPECT_EQ(wish(), std::nullopt);
    EXPECT_TRUE(prompts().empty());
    EXPECT_FALSE(m.res<LeaveRequested>().is_requested);
}

TEST_F(ShuffleLeaving, OutsideAShuffleAWishIsDroppedAndNoPromptShows) {
    // An empty standing has no table, which is how being outside a shuffle looks to the plugin.
    m.res<scoreboard::ShuffleStanding>() = scoreboard::ShuffleStanding{};
    m.world().resource<menu::LeaveShuffle>().wish = ShuffleLeave::ExitGame;
    m.frame();
    EXPECT_EQ(wish(), std::nullopt);
    EXPECT_TRUE(prompts().empty());
    EXPECT_FALSE(exits());
}

TEST_F(ShuffleLeaving, EveryWriteRebuildsTheOnePromptAndLeavingTheWorldDropsIt) {
    choose(menu::menu_action::LeaveMatch{});
    m.frame();
    const std::vector<ecs::Entity> first = prompts();
    ASSERT_EQ(first.size(), 1u);
    choose(menu::menu_action::ExitGame{});
    m.frame();
    // The value is the one already held, but `resource_mut` marks the resource as changed, and
    // that is enough to rebuild the prompt.
    m.world().resource_mut<menu::LeaveShuffle>()->wish = ShuffleLeave::ExitGame;
    m.frame();
    const std::vector<ecs::Entity> rebuilt = prompts();
    ASSERT_EQ(rebuilt.size(), 1u);
    EXPECT_NE(rebuilt, first);
    EXPECT_EQ(wish(), ShuffleLeave::ExitGame);

    m.go(AppState::Lobby);
    EXPECT_EQ(wish(), std::nullopt);
    EXPECT_TRUE(prompts().empty());
    // Coming back to a match must not revive the question that was open when the player left.
    m.go(AppState::Match);
    EXPECT_EQ(wish(), std::nullopt);
    EXPECT_TRUE(prompts().empty());
    EXPECT_FALSE(exits());
}

}  // namespace
}  // namespace vornhall::play
