// A spell key pressed in a scripted arena match, through the whole app: the cast goes out in
// the next input datagram, the server's cast events settle the client's predictions, and a
// cast the script refuses shows the server's reason.

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/input/tests/scripted_duel_fixture.hpp"

namespace vornhall::play {
namespace {

using test::ScriptedDuel;

TEST(ScriptedCast, ASpellKeyIsSentSettledOrRefused) {
    ScriptedDuel d;
    ASSERT_TRUE(d.enter_match());
    d.res<Target>() = Target{ScriptedDuel::warrior};
    const std::vector<content::SpellId>& bar =
        std::get<protocol::HeroSeat>(d.app.net().session->match.world->seat).loadout;
    ASSERT_GE(bar.size(), 2u);
    ASSERT_EQ(bar[0], d.spell("mage.frostbolt"));
    ASSERT_EQ(bar[1], d.spell("mage.ice_lance"));
    const auto heard_casts = [&] { return d.heard<protocol::action::CastSpell>(); };

    // Frostbolt, a cast: predicted at once, sent in the next input datagram.
    d.tap(input::KeyCode::Digit1);
    ASSERT_TRUE(d.feedback().casting.has_value());
    EXPECT_EQ(d.feedback().casting->spell, bar[0]);
    ASSERT_TRUE(d.frames_until([&] { return !heard_casts().empty(); }, 10));
    EXPECT_EQ(heard_casts().front().spell, bar[0]);
    EXPECT_EQ(heard_casts().front().target, std::optional<std::uint16_t>(ScriptedDuel::warrior));
    // The server's cast start settles the predicted cast and global cooldown.
    ASSERT_TRUE(d.frames_until([&] { return !d.feedback().casting.has_value(); }, 30));
    EXPECT_FALSE(d.feedback().global_cooldown_at.has_value());
    EXPECT_FALSE(d.feedback().message.has_value());

    // Once the bolt went off and the global cooldown passed, Ice Lance: refused by the script.
    ASSERT_TRUE(d.frames_until(
        [&] {
            const protocol::Snapshot& newest = d.app.net().session->match.snapshots.back();
            const protocol::UnitState* me = d.me();
            return me != nullptr && !me->cast && newest.own && newest.own->gcd_end < newest.tick;
        },
        400));
    d.tap(input::KeyCode::Digit2);
    ASSERT_TRUE(d.frames_until([&] { return d.feedback().message.has_value(); }, 30));
    EXPECT_EQ(d.feedback().message, "Out of range");
    EXPECT_EQ(heard_casts().size(), 2u);
    EXPECT_EQ(heard_casts().back().spell, bar[1]);
}

}  // namespace
}  // namespace vornhall::play
