// Units act on the match's events: casts, shots and melee swings start clips on the scene's
// units, hits record their blow instants in `Blows`, and a swing the client already predicted
// answers for the server's blow.

#include "client/play/scene/blows.hpp"

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/scene/tests/scene_fixture.hpp"
#include "client/tests/support/tick_events.hpp"
#include "protocol/sim_types.hpp"

namespace vornhall::play {
namespace {
namespace event_clips_test {

using namespace test;
using namespace std::chrono_literals;

// Exercises how one tick's server events change the units' clips, swing fields and blow instants.
// Each check follows the same path: the test sets a unit up, `tick` publishes events and runs one
// frame, and the test then compares the unit and its entry in `Blows` with that frame's now.
// `predict_swing` must be followed directly by `tick`, because it works out its instants from the
// now that the next frame will have. The table test shares one scene between its cases, so it
// resets the units itself before each.
class EventClips : public ::testing::Test {
protected:
    EventClips() {
        // Units 1 and 3 are the melee attackers and 2 the ranged one. The cases lean on this
        // split, and on unit 42 not being in the roster.
        s.hero(1, 0, scene_classes::warrior)
            .hero(2, 1, scene_classes::mage)
            .hero(3, 1, scene_classes::warrior);
        s.sync();
        s.go(AppState::Match);
    }
    /// Publishes one tick's events and runs a frame; its `now` is `s.now()` afterwards.
    void tick(std::vector<protocol::SimEvent> events) {
        s.world().write_message(client::test::tick_event(1001, std::move(events)));
        s.frame();
    }
    // Dereferences without a check, so pass only ids from the roster above. Cases about an absent
    // unit name it in their events alone.
    ZizorUnit& unit(std::uint16_t id) { return *s.world().get_mut<ZizorUnit>(s.entity(id)); }
    /// Shows a swing predicted on unit 1 with its blow `ahead` of the next frame's now.
    void predict_swing(std::chrono::nanoseconds ahead) {
        // One frame's step ahead of now, the same step `s.frame()` takes inside `tick`. An instant
        // of `next - 200ms` here therefore reads exactly `now - 200ms` in the checks.
        const Instant next = s.now() + 16'666'667ns;
        ZizorUnit& warrior = unit(1);
        warrior.clip = event_clip(next - 200ms, AnimKind::Attack);
        warrior.swing_start = warrior.clip->start;
        warrior.swing_blow_at = next + ahead;
        // Marks the swing as still waiting for the server's blow.
        warrior.swing_open = true;
    }
    // Empty when the last frame recorded no blow for the unit, which the cases tell apart from a
    // blow at some instant.
    std::optional<Instant> blow_of(std::uint16_t id) {
        const Blows& blows = s.world().resource<Blows>();
        const auto found = blows.at.find(id);
        return found != blows.at.end() ? std::optional(found->second) : std::nullopt;
    }
    static protocol::SimEvent went_off(std::uint16_t caster, std::uint16_t spell) {
        return protocol::event::CasterEvent<2>{caster, spell, 2};
    }
    // Sets no spell, which is what makes the hit count as a weapon swing. The target is 2 for any
    // source, so `swing(2)` has unit 2 on both sides.
    static protocol::SimEvent swing(std::uint16_t source) {
        protocol::event::Damage hit;
        hit.source = source;
        hit.target = 2;
        hit.amount = 30;
        return hit;
    }
    SceneApp s;
};

TEST_F(EventClips, CastsShotsAndSwingsStartTheirClipsAndBlows) {
    // `before` runs on freshly reset units, ahead of the tick; `check` gets `unit` as it stands
    // after the frame. An ASSERT inside a check leaves only that lambda, so the later cases still
    // run.
    struct Case {
        const char* what;
        std::function<void()> before;
        std::vector<protocol::SimEvent> events;
        std::uint16_t unit;
        std::function<void(const ZizorUnit&, Instant now, std::optional<Instant> blow)> check;
    };
    const Case cases[] = {
        {"a melee cast whose spell hits in the same tick: the blow 150 ms after the start",
         [] {},
         {went_off(1, spells::strike),
          protocol::event::Damage{1, 2, std::nullopt, spells::strike, std::nullopt, 40}},
         1,
         [](const ZizorUnit& u, Instant now, std::optional<Instant> blow) {
             ASSERT_TRUE(u.clip.has_value());
             EXPECT_EQ(u.clip->kind, AnimKind::Attack);
             EXPECT_EQ(u.clip->start, now);
             // The lead is a plain number of milliseconds, while the instants compared with it are
             // chrono values.
             EXPECT_EQ(u.clip->blow_lead, 150.0f);
             EXPECT_EQ(u.swing_start, now);
             EXPECT_FALSE(u.swing_open);
             EXPECT_EQ(blow, now + 150ms);
             EXPECT_EQ(u.swing_blow_at, now + 150ms);
         }},
        {"a swing while the predicted blow is 0.2 s ahead keeps the predicted clip",
         [this] { predict_swing(200ms); },
         {swing(1)},
         1,
         [](const ZizorUnit& u, Instant now, std::optional<Instant> blow) {
             ASSERT_TRUE(u.clip.has_value());
             EXPECT_EQ(u.clip->start, now - 200ms);
             // The lead is unset because the clip is still the one `predict_swing` made; a clip
             // started by the hit would carry 150.
             EXPECT_FALSE(u.clip->blow_lead.has_value());
             EXPECT_EQ(blow, now + 200ms);
             EXPECT_FALSE(u.swing_open) << "the window no longer holds the swing";
         }},
        {"a predicted blow just due is moved to at least 50 ms on",
         [this] { predict_swing(-100ms); },
         {swing(1)},
         1,
         [](const ZizorUnit& u, Instant now, std::optional<Instant> blow) {
             EXPECT_EQ(u.clip->start, now - 200ms);
             // The predicted instant is now - 100 ms, already gone, so the later now + 50 ms is
             // recorded. The clip itself is not restarted.
             EXPECT_EQ(blow, now + 50ms);
         }},
        {"a predicted blow 0.3 s past is replaced by a new clip",
         [this] { predict_swing(-300ms); },
         {swing(1)},
         1,
         [](const ZizorUnit& u, Instant now, std::optional<Instant> blow) {
             ASSERT_TRUE(u.clip.has_value());
             // A kept clip would start at now - 200 ms, so this start proves the replacement, and
             // the blow gets the full 150 ms again.
             EXPECT_EQ(u.clip->start, now);
             EXPECT_EQ(blow, now + 150ms);
         }},
        {"a still spell plays no clip, but its spin still spins the unit",
         [] {},
         {went_off(1, spells::whirl)},
         1,
         [](const ZizorUnit& u, Instant now, std::optional<Instant> blow) {
             EXPECT_FALSE(u.clip.has_value());
             EXPECT_EQ(u.spin_at, now);
             EXPECT_EQ(u.spin_length, 0.5f);
             EXPECT_FALSE(blow.has_value());
         }},
        {"a shot released at 0.73 s starts the attack 610 ms in",
         [] {},
         {protocol::event::Event8{4, 2, 1, std::nullopt, std::nullopt}},
         2,
         [](const ZizorUnit& u, Instant now, std::optional<Instant> blow) {
             ASSERT_TRUE(u.clip.has_value());
             EXPECT_EQ(u.clip->kind, AnimKind::Attack);
             EXPECT_NEAR(u.clip->offset, 610.0f, 1e-3f);
             EXPECT_EQ(u.clip->end, now + 800ms);
             EXPECT_FALSE(blow.has_value());
         }},
        {"a launch with a spell is no shot, and a melee unit never shoots",
         [] {},
         {protocol::event::Event8{4, 2, 1, spells::frostbolt, std::nullopt},
          protocol::event::Event8{5, 1, 2, std::nullopt, std::nullopt}},
         2,
         [this](const ZizorUnit& u, Instant, std::optional<Instant>) {
             // The first event concerns the mage and the second the warrior, so both units must be
             // looked at.
             EXPECT_FALSE(u.clip.has_value());
             EXPECT_FALSE(unit(1).clip.has_value());
         }},
        {"a ranged unit's hit without a spell is no swing", [] {}, {swing(2)}, 2,
         [](const ZizorUnit& u, Instant, std::optional<Instant> blow) {
             EXPECT_FALSE(u.clip.has_value());
             EXPECT_FALSE(blow.has_value());
         }},
        {"a dodged swing times its blow like a hit",
         [] {},
         {protocol::event::Dodge{3, 1, std::nullopt}},
         3,
         [](const ZizorUnit& u, Instant now, std::optional<Instant> blow) {
             ASSERT_TRUE(u.clip.has_value());
             EXPECT_EQ(blow, now + 150ms);
             // The check is on unit 3, the attacker, not on unit 1, which dodged.
             EXPECT_EQ(u.last_swing_at, now);
         }},
        {"a spell of another school plays a spell clip and ends an awaited swing",
         [this] { predict_swing(200ms); },
         {went_off(1, spells::frostbolt)},
         1,
         [](const ZizorUnit& u, Instant now, std::optional<Instant> blow) {
             ASSERT_TRUE(u.clip.has_value());
             EXPECT_EQ(u.clip->kind, AnimKind::Spell);
             EXPECT_EQ(u.clip->start, now);
             EXPECT_FALSE(u.swing_start.has_value());
             // The predicted blow was 200 ms ahead; dropping the swing means it isn't recorded
             // either.
             EXPECT_FALSE(blow.has_value());
         }},
        {"a physical cast without a hit that the predicted swing shows is skipped",
         [this] { predict_swing(100ms); },
         {went_off(1, spells::strike)},
         1,
         [](const ZizorUnit& u, Instant now, std::optional<Instant>) {
             EXPECT_EQ(u.clip->start, now - 200ms);
             EXPECT_TRUE(u.swing_start.has_value());
         }},
        {"a physical cast naming its sequence plays it",
         [this] { predict_swing(100ms); },
         {went_off(1, spells::slam)},
         1,
         [](const ZizorUnit& u, Instant now, std::optional<Instant>) {
             ASSERT_TRUE(u.clip.has_value());
             EXPECT_EQ(u.clip->sequence_name, "Attack 2");
             // The setup matches the previous case, whose clip stayed at now - 200 ms. Here the
             // named sequence takes precedence over the predicted swing.
             EXPECT_EQ(u.clip->start, now);
         }},
        {"events of units without an entity and spells the content lacks start nothing",
         [] {},
         {went_off(42, spells::strike), swing(42), went_off(3, 999)},
         3,
         [](const ZizorUnit& u, Instant, std::optional<Instant> blow) {
             EXPECT_FALSE(u.clip.has_value());
             EXPECT_FALSE(blow.has_value());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::uint16_t id : {1, 2, 3}) {
            // Wipes clip, swing and spin left by the case before. The hero flag and class go with
            // them and are set again, since the class decides between swing and shot. The clock
            // runs on, which is why checks are relative to now.
            unit(id) = ZizorUnit{.unit = id};
            unit(id).is_hero = true;
            unit(id).class_id = id == 2 ? scene_classes::mage : scene_classes::warrior;
        }
        c.before();
        tick(c.events);
        c.check(s.get<ZizorUnit>(c.unit), s.now(), blow_of(c.unit));
    }
}

TEST_F(EventClips, SwingsAnIntervalApartSetThePeriodAndBlowsLastOneFrame) {
    tick({swing(1)});
    ASSERT_TRUE(blow_of(1).has_value());
    // A frame without events is enough to drop the blow.
    s.frame();
    EXPECT_FALSE(blow_of(1).has_value()) << "a swing of an earlier frame has no blow now";

    // 0.3 × the 1.5 s interval apart: too quick to be the period.
    s.advance(450ms - 2 * 16'666'667ns);
    tick({swing(1)});
    EXPECT_FALSE(s.get<ZizorUnit>(1).swing_period.has_value());
    // One interval apart: the period.
    s.advance(1500ms - 16'666'667ns);
    tick({swing(1)});
    ASSERT_TRUE(s.get<ZizorUnit>(1).swing_period.has_value());
    EXPECT_EQ(*s.get<ZizorUnit>(1).swing_period, 1500ms);
    // Twice the interval is more than 1.7 intervals: the period stays.
    s.advance(3000ms - 16'666'667ns);
    tick({swing(1)});
    EXPECT_EQ(*s.get<ZizorUnit>(1).swing_period, 1500ms);
}

}  // namespace event_clips_test
}  // namespace
}  // namespace vornhall::play
