// The curtain's tips: the table with the player's keys, the turns and when they show.

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/warm_up/tests/curtain_fixture.hpp"

namespace vornhall::play::warm_up {
namespace {
namespace tips_test {

using namespace vornhall::ecs;
using test::CurtainApp;

TEST(CurtainTips, EveryRowWithThePlayersKeysFilledIn) {
    KeyBindings keys = default_key_bindings();
    // Bindings that differ from the defaults show that the rows read the keys passed in and not
    // the default ones.
    keys.sheet = Binding{bind_input::Keyboard{input::KeyCode::KeyN}};
    keys.target_teammate_2 = Binding{bind_input::Keyboard{input::KeyCode::F3}, false, false, true};
    keys.utility_2 = Binding{bind_input::Mouse{input::mouse_buttons::middle}};
    // The expected rows take their key names from describe_binding, so the loop checks which
    // binding stands where, not how it is worded. The two literal checks at the end cover the
    // wording.
    const auto key = [&](const Binding& b) { return describe_binding(b); };
    const std::vector<std::string> expected = {
        "Pull your team's lever to start the match early.",
        "Press " + key(keys.sheet) + " before the gates open to change your talents and bar.",
        "Esc stops a cast before it clears your target.",
        "Press " + key(keys.next_target) + " to target the next enemy.",
        "Press " + key(keys.focus) + " to make your target your focus.",
        "Hold Shift as you press an action key to cast at your focus.",
        "Press " + key(keys.target_self) + " to target yourself, and " +
            key(keys.target_teammate_1) + " or " + key(keys.target_teammate_2) +
            " to target a teammate.",
        "Press " + key(keys.inspect) + " to see an ally's talents and spells.",
        "Hold " + key(keys.callouts) +
            " for the communication wheel, and let go over a callout to send it to your team.",
        "Your two utilities sit beside the bar, on " + key(keys.trinket) + " and " +
            key(keys.utility_2) + ".",
        "Pillars block line of sight, and most spells cast at someone need it.",
        "Controls of one kind in a row last half as long the second time and a quarter the "
        "third; the fourth is resisted.",
        "Type /duel and a name in chat to challenge that player to a duel.",
    };
    // The loop indexes expected up to tip_count, so a shorter list has to stop the test here
    // before it is read past its end.
    ASSERT_EQ(expected.size(), tip_count);
    for (std::size_t row = 0; row < tip_count; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(tip_text(row, keys), expected[row]);
    }
    EXPECT_NE(tip_text(1, keys).find("N before"), std::string::npos) << tip_text(1, keys);
    EXPECT_NE(tip_text(6, keys).find("Shift-"), std::string::npos) << "modifiers are named";
}

TEST(CurtainTips, AnUnboundActionReadsAsItsBindingDescribes) {
    KeyBindings keys = default_key_bindings();
    // An unidentified key stands for an action without a key. The tip keeps its sentence and shows
    // the description, which must contain a question mark.
    keys.inspect = Binding{bind_input::Keyboard{input::KeyCode::Unidentified}};
    EXPECT_EQ(tip_text(7, keys),
              "Press " + describe_binding(keys.inspect) + " to see an ally's talents and spells.");
    EXPECT_NE(tip_text(7, keys).find("?"), std::string::npos);
}

TEST(CurtainTips, TurnEverySixSecondsFromTheCurtainsFirstTip) {
    struct Case {
        std::size_t first;
        float since;
        float now;
        std::size_t row;
    };
    const float huge = std::numeric_limits<float>::max();
    // The row is (first + whole six-second turns) mod 13. From 10 to 22 is two turns, so 11
    // becomes 13 mod 13 = 0, and 78 seconds are 13 turns, back to 4. A time before the start, or
    // one that is not a number, keeps the first tip. In the last case the count stops at its
    // 64-bit maximum; adding 4 wraps to 3, so row 3 is expected.
    const std::vector<Case> cases = {
        {11, 10.0f, 10.0f, 11}, {11, 10.0f, 15.9f, 11}, {11, 10.0f, 16.0f, 12},
        {11, 10.0f, 22.0f, 0},  {4, 0.0f, 78.0f, 4},    {4, 20.0f, 3.0f, 4},
        {4, 0.0f, std::numeric_limits<float>::quiet_NaN(), 4},
        // 2^64 − 1 turns: (4 + 18446744073709551615) mod 13, wrapping in 64 bits.
        {4, -huge, huge, (4 + std::numeric_limits<std::uint64_t>::max()) % 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.since << " " << c.now);
        EXPECT_EQ(tip_row_at(c.first, c.since, c.now), c.row);
    }
}

TEST(CurtainTips, ShownInAMatchAndInTheTownUntilTheWarmUpHasFinished) {
    CurtainApp app;
    // The turn has to be set before go(), because the curtain takes its first tip from it on
    // entering the state.
    app.res<TipTurn>().next = 3;
    app.go(AppState::Match);
    // The node is looked up again on each call, so a check after later frames does not hold an old
    // reference.
    const auto tip_node = [&]() -> const ui::Node& { return app.node_of<CurtainTip>(); };
    EXPECT_EQ(tip_node().display, ui::Display::Flex);
    EXPECT_EQ(app.text_of<CurtainTip>(), tip_text(3, app.res<Settings>().keys));
    // Six seconds are exactly one turn, from row 3 to row 4.
    app.run_for(6.0);
    EXPECT_EQ(app.text_of<CurtainTip>(), tip_text(4, app.res<Settings>().keys));
    // Row 4 is the tip that names the focus key, so the rebinding must change the text on screen
    // without a turn.
    app.res<Settings>().keys.focus = Binding{bind_input::Keyboard{input::KeyCode::KeyJ}};
    app.frame();
    EXPECT_EQ(app.text_of<CurtainTip>(), tip_text(4, app.res<Settings>().keys)) << "rebound";

    CurtainApp town;
    town.res<TipTurn>().next = 5;
    town.go(AppState::Town);
    EXPECT_EQ(town.node_of<CurtainTip>().display, ui::Display::Flex);
    // Here the warm-up finishes while the tip is showing, so the tip must hide; in the next app it
    // has finished before the town is entered.
    town.res<WarmUp>().warmed = true;
    town.frame();
    EXPECT_EQ(town.node_of<CurtainTip>().display, ui::Display::None);

    CurtainApp warmed;
    warmed.res<WarmUp>().warmed = true;
    warmed.res<TipTurn>().next = 5;
    warmed.go(AppState::Town);
    EXPECT_EQ(warmed.node_of<CurtainTip>().display, ui::Display::None);
    EXPECT_EQ(warmed.text_of<CurtainTip>(), "") << "never shown";
    EXPECT_EQ(warmed.res<TipTurn>().next, 6u) << "its tip is used up all the same";
}

TEST(CurtainTips, TheFirstTipOfARunFollowsTheWallClock) {
    using namespace std::chrono;
    // The turn is the seconds since the epoch mod 13: 27 gives 1, and 13012 gives 12.
    EXPECT_EQ(first_tip_turn(WallTime{} + seconds(27)).next, 1u);
    EXPECT_EQ(first_tip_turn(WallTime{} + seconds(13 * 1000 + 12)).next, 12u);
    // A plain remainder would be negative here, so times before the epoch give turn 0 instead.
    EXPECT_EQ(first_tip_turn(WallTime{} - hours(24 * 365)).next, 0u) << "before 1970";
    CurtainApp app([](App& made) {
        auto* clock = dynamic_cast<ManualClock*>(made.world().resource<TimeSource>().clock.get());
        // This leaves the callback, not the whole test, so it guards the call on the next line.
        ASSERT_NE(clock, nullptr);
        // The clock is set back while the app is still being built, so the first turn is drawn
        // from this time.
        clock->set_wall(WallTime{} - seconds(500));
    });
    EXPECT_EQ(app.res<TipTurn>().next, 0u);
}

}  // namespace tips_test
}  // namespace
}  // namespace vornhall::play::warm_up
