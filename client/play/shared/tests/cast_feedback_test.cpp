/*
 * Pins down what a player is told about a refused cast: the text tables for local and server
 * codes, the rules by which CastFeedback.push repeats and ages its lines, and the way server
 * events settle the predicted cast, global cooldown and queued spell. The first two parts use
 * plain calls with made-up times. The last runs a headless app, where predictions are written
 * straight into the CastFeedback resource, then one batch of events is published and the resource
 * is read after the frame.
 */
#include "client/play/shared/cast_feedback.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"

#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/input/input_plugin.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/shared/shared.hpp"
#include "client/tests/support/tick_events.hpp"

namespace vornhall::play {
namespace {
namespace cast_feedback_test {

using namespace std::chrono_literals;
using test::MatchFixture;

TEST(RefusalTexts, EveryLocalCodeHasItsText) {
    const std::vector<std::string> texts = {
        "You are dead",
        "The match is over",
        "Already casting",
        "Not ready yet",
        "Not enough rage",
        "Not enough mana",
        "No target",
        "Invalid target",
        "Out of range",
        "Too close",
        "Not enough energy",
        "You can't use that yet",
        "You can't cast that now",
        "You can't do that now",
        "That requires combo points",
        "You must be behind your target",
        "Your target must be facing you",
        "You must be in stealth",
        "You can't do that while in combat",
        "Your target is in combat",
        "Your pet is dead",
        "Not enough focus",
        "Not enough runes",
        "Not enough runic power",
        "Your pet is alive",
        "You have no Demonic Circle",
        "Your target has none of your effects on it",
        "You can't do that in this form",
        "Your target has none of your heals on it",
        "You can't use that on yourself",
        "You can only use that on a party member",
        "No enemies in range",
        "Target needs to be in front of you",
        "Invalid target",
    };
    // The position in the list is the numeric value of the code, so a code inserted in the middle
    // needs its text at the same place: "No target" must stay at 6. The loop ends with the list,
    // so an appended code is covered once its text is appended too.
    for (std::size_t code = 0; code < texts.size(); ++code) {
        EXPECT_EQ(local_refusal_text(static_cast<LocalRefusal>(code)), texts[code]) << code;
    }
}

/// A pack with a warrior's spell that pays in the class's rage, a knight's that pays in
/// runic power, a mage's with a health condition, and a spell of no known class.
struct RefusalPack {
    // The ids are looked up later in the moved pack, so every spell has to be added before the
    // pack leaves the fixture. Four locals hide the members of the same name, which is why those
    // ids are stored through this.
    RefusalPack() {
        MatchFixture m(test::classes::warrior);
        strike = m.add_spell(m.spell("strike"));
        content::SpellEntry drain = m.spell("drain");
        drain.id = "knight.drain";
        drain.pays = content::ResourceKind::RunicPower;
        this->drain = m.add_spell(drain);
        content::SpellEntry execute = m.spell("execute");
        // The refusal text turns the fraction 0.2 into a percentage: code 16 reads "Only usable on
        // targets below 20% health" for this spell and the general "You can't use that yet" for
        // strike.
        execute.conditions = {content::Condition{content::ConditionKind::TargetHealthBelow, 0.2f}};
        this->execute = m.add_spell(execute);
        content::SpellEntry lost = m.spell("lost");
        // Neither this id nor bare, which has no dot at all, leads to a class, so code 10 falls
        // back to "Not enough resource" for both.
        lost.id = "nobody.lost";
        this->lost = m.add_spell(lost);
        content::SpellEntry bare = m.spell("bare");
        bare.id = "bare";
        this->bare = m.add_spell(bare);
        pack = std::move(m.pack);
    }
    content::Pack pack;
    content::SpellId strike = 0;
    content::SpellId drain = 0;
    content::SpellId execute = 0;
    content::SpellId lost = 0;
    content::SpellId bare = 0;
};

// Detail picks the control effect for code 4 and the spell school for code 5: 0 to 6 have a text,
// 7 has none. Code 10 is worded by the spell's resource and code 16 by its condition. The unknown
// code 26 gives no text, and the unknown spell 999 silences even code 0, whose wording names no
// spell.
TEST(RefusalTexts, ServerCodesReadTheirDetailsAndTheSpell) {
    const RefusalPack p;
    struct Row {
        std::uint8_t code;
        std::uint8_t detail;
        content::SpellId spell;
        std::optional<std::string> text;
    };
    const std::vector<Row> rows = {
        {0, 0, p.strike, "You are dead"},
        {1, 0, p.strike, "You don't know that spell"},
        {2, 0, p.strike, "The match hasn't started"},
        {3, 0, p.strike, "The match is over"},
        {4, 0, p.strike, "You are stunned"},
        {4, 1, p.strike, "You are incapacitated"},
        {4, 2, p.strike, "You are feared"},
        {4, 3, p.strike, "You are rooted"},
        {4, 4, p.strike, "You are silenced"},
        {4, 5, p.strike, "You are disoriented"},
        {4, 6, p.strike, "You are horrified"},
        {4, 7, p.strike, std::nullopt},
        {5, 0, p.strike, "Physical spells are locked"},
        {5, 1, p.strike, "Arcane spells are locked"},
        {5, 2, p.strike, "Fire spells are locked"},
        {5, 3, p.strike, "Frost spells are locked"},
        {5, 4, p.strike, "Nature spells are locked"},
        {5, 5, p.strike, "Shadow spells are locked"},
        {5, 6, p.strike, "Holy spells are locked"},
        {5, 7, p.strike, std::nullopt},
        {6, 0, p.strike, "Already casting"},
        {7, 0, p.strike, "You can't cast while moving"},
        {8, 0, p.strike, "Not ready yet"},
        {9, 0, p.strike, "Not ready yet"},
        {10, 0, p.strike, "Not enough rage"},
        {10, 0, p.drain, "Not enough runic power"},
        {10, 0, p.lost, "Not enough resource"},
        {10, 0, p.bare, "Not enough resource"},
        {11, 0, p.strike, "No target"},
        {12, 0, p.strike, "Invalid target"},
        {13, 0, p.strike, "Out of range"},
        {14, 0, p.strike, "Too close"},
        {15, 0, p.strike, "Target not in line of sight"},
        {16, 0, p.execute, "Only usable on targets below 20% health"},
        {16, 0, p.strike, "You can't use that yet"},
        {17, 0, p.strike, "That requires combo points"},
        {18, 0, p.strike, "You can't attack now"},
        {19, 0, p.strike, "You can't do that now"},
        {20, 0, p.strike, "Your pet can't do that now"},
        {21, 0, p.strike, "You can't do that in this form"},
        {22, 0, p.strike, "Already charging"},
        {23, 0, p.strike, "No path available"},
        {24, 0, p.strike, "Target needs to be in front of you"},
        {25, 0, p.strike, "Nothing to dispel"},
        {26, 0, p.strike, std::nullopt},
        {0, 0, 999, std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(server_cast_refusal_text(row.code, row.detail, row.spell, p.pack), row.text)
            << "code " << int(row.code) << " detail " << int(row.detail);
    }
}

TEST(CastFeedbackPush, RepeatsAreQuietAndTheNewestThreeStay) {
    // An hour past the clock's zero, so a real shown_at can't be mistaken for the default time
    // point that last_shown starts from.
    const net::Clock::time_point t0{std::chrono::hours(1)};
    struct Push {
        const char* text;
        net::Clock::duration at;
        bool fresh;
    };
    struct Case {
        const char* name;
        std::vector<Push> pushes;
        std::vector<std::string> recent;
        std::string message;
    };
    // At 2100 ms, B is exactly 2 s old and goes together with A, so the limit itself already
    // counts as too old. A repeat after 1.6 s is shown again yet leaves a single line. A line
    // stamped 5 s ahead has a negative age and stays, while message follows the latest push.
    const std::vector<Case> cases = {
        {"the same text three times 0.5 s apart",
         {{"Out of range", 0ms, true}, {"Out of range", 500ms, false}, {"Out of range", 1s, false}},
         {"Out of range"},
         "Out of range"},
        {"four texts keep the newest three",
         {{"A", 0ms, true}, {"B", 10ms, true}, {"C", 20ms, true}, {"D", 30ms, true}},
         {"B", "C", "D"},
         "D"},
        {"lines 2 s old go",
         {{"A", 0ms, true}, {"B", 100ms, true}, {"C", 2100ms, true}},
         {"C"},
         "C"},
        {"the same text 1.6 s later is shown again",
         {{"Too close", 0ms, true}, {"Too close", 1600ms, true}},
         {"Too close"},
         "Too close"},
        {"a line from the future stays",
         {{"A", 5s, true}, {"B", 0ms, true}},
         {"A", "B"},
         "B"},
    };
    for (const Case& c : cases) {
        CastFeedback feedback;
        net::Clock::time_point last_shown{};
        for (const Push& push : c.pushes) {
            // Cleared by hand so that a flag raised by the previous push can't pass for this
            // one's; a quiet repeat must leave it down.
            feedback.fresh = false;
            feedback.push(push.text, t0 + push.at);
            EXPECT_EQ(feedback.fresh, push.fresh) << c.name << ": " << push.text;
            if (push.fresh) {
                last_shown = t0 + push.at;
            }
        }
        std::vector<std::string> recent;
        for (const CastFeedback::Line& line : feedback.recent) {
            recent.push_back(line.text);
        }
        EXPECT_EQ(recent, c.recent) << c.name;
        EXPECT_EQ(feedback.message, c.message) << c.name;
        EXPECT_EQ(feedback.shown_at, last_shown) << c.name;
    }
}

// The line's own time and shown_at part ways here: the repeat moves the line to t0 + 1 s, while
// shown_at stays at t0 because nothing new was shown.
TEST(CastFeedbackPush, AQuietRepeatStillRenewsItsLine) {
    const net::Clock::time_point t0{std::chrono::hours(1)};
    CastFeedback feedback;
    feedback.push("Out of range", t0);
    feedback.push("Out of range", t0 + 1s);
    ASSERT_EQ(feedback.recent.size(), 1u);
    EXPECT_EQ(feedback.recent.front().at, t0 + 1s);
    EXPECT_EQ(feedback.shown_at, t0);
}

// --- The server's events ---

constexpr std::uint16_t local = MatchFixture::local;
constexpr std::uint16_t other = 9;

/// A headless app with the input plugin whose session plays as `local`.
class RefusalApp {
public:
    // Both spells and the second unit go into the fixture before its pack is moved into Content.
    // The replaced clock reads now, so time stands still during a test; it captures this, so the
    // object must stay where it was built. The closing update gets the first frame over before any
    // prediction is written.
    RefusalApp() {
        MatchFixture m;
        spell = m.add_spell(m.spell("bolt"));
        queued_spell = m.add_spell(m.spell("lance"));
        m.add_unit(other, {5.0f, 0.0f}, 1);
        app_.add_plugins(ecs::MinimalPlugins{})
            .insert_non_send_resource(online::make_net_state(nullptr))
            .insert_resource(Content{std::make_shared<const content::Pack>(std::move(m.pack))})
            .add_message<online::ServerEvent>();
        add_app_states(app_);
        app_.add_plugins(InputPlugin{});
        net().session = std::move(m.sync());
        net().clocks.monotonic = [this] { return now; };
        app_.update();
    }

    /// Publishes one tick's events and runs a frame.
    void tick(std::vector<protocol::SimEvent> events) {
        app_.world().write_message(client::test::tick_event(2000, std::move(events)));
        app_.update();
    }
    /// Predictions as the cast attempt leaves them: a cast, the global cooldown, a queued spell.
    void predict(std::optional<content::SpellId> queued) {
        // All three predictions are overwritten on each call, so a call without a queued spell
        // also clears an earlier one. The cast is always of spell; the argument decides only what
        // waits behind it.
        CastFeedback& f = feedback();
        f.casting = CastFeedback::Casting{now, spell, 1.5};
        f.global_cooldown_at = now;
        f.queued = queued ? std::optional(CastFeedback::Queued{*queued, now}) : std::nullopt;
    }
    [[nodiscard]] CastFeedback& feedback() { return app_.world().resource<CastFeedback>(); }
    [[nodiscard]] online::NetState& net() { return app_.world().resource<online::NetState>(); }
    [[nodiscard]] ecs::App& app() { return app_; }

    content::SpellId spell = 0;
    content::SpellId queued_spell = 0;
    net::Clock::time_point now{std::chrono::hours(2)};

private:
    // Declared last and therefore destroyed first, while now, which its clock reads, still exists.
    ecs::App app_;
};

// Without a reason of its own a refusal carries code 13, the one worded "Out of range", which the
// cases below expect.
protocol::event::Refused refused(std::uint16_t unit, content::SpellId spell,
                                 protocol::RefusalKind reason = protocol::Empty<13>{}) {
    return protocol::event::Refused{unit, spell, reason};
}

protocol::event::Interrupted stopped(std::uint16_t unit, protocol::InterruptKind how) {
    return protocol::event::Interrupted{unit, 0, how};
}

TEST(ShowServerRefusals, RefusalsAndStopsSettleThePredictions) {
    struct Case {
        const char* name;
        // True queues bolt, the spell already being cast, and false queues lance, so the cases can
        // tell a refusal of the queued spell from one of the running cast.
        std::optional<bool> queue_same;  // none: nothing queued
        protocol::SimEvent event;
        bool casting;
        bool gcd;
        bool queued;
        std::optional<std::string> text;
    };
    // A throwaway app that only supplies bolt's id. Each case builds its own app in the same
    // order, so the id is the same there.
    RefusalApp probe;
    const content::SpellId bolt = probe.spell;
    // Refusing the queued spell drops the queue alone; the local unit's other refusals drop all
    // three predictions, even when no text is found, as for spell 999. A stop ends the cast, and
    // reasons 0 and 1 also take back the global cooldown, while 3 and 5 leave it. A CastStart of
    // 45 ends the cast, the cooldown and the queued bolt; one of 0 with lance queued ends the cast
    // alone. Events of unit 9 change nothing.
    const std::vector<Case> cases = {
        {"another unit's refusal", true, refused(other, bolt), true, true, true, std::nullopt},
        {"the queued spell refused", true, refused(local, bolt), true, true, false, "Out of range"},
        {"another spell refused", false, refused(local, bolt), false, false, false, "Out of range"},
        {"refused with nothing queued", std::nullopt, refused(local, bolt), false, false, false,
         "Out of range"},
        {"a spell outside the pack", true, refused(local, 999), false, false, false,
         std::nullopt},
        {"a school outside the table", std::nullopt,
         refused(local, bolt, protocol::Payload<4, protocol::School>{protocol::School{7}}), false,
         false, false, std::nullopt},
        {"stopped, reason 0", std::nullopt, stopped(local, protocol::Empty<0>{}), false, false,
         false, "Interrupted"},
        {"stopped, reason 1", std::nullopt, stopped(local, protocol::Empty<1>{}), false, false,
         false, std::nullopt},
        {"stopped, reason 3", std::nullopt,
         stopped(local, protocol::Payload<3, std::uint16_t>{other}), false, true, false,
         "Interrupted"},
        {"stopped, reason 5", std::nullopt, stopped(local, protocol::Empty<5>{}), false, true,
         false, "Target lost"},
        {"another unit stopped", std::nullopt, stopped(other, protocol::Empty<0>{}), true, true,
         false, std::nullopt},
        {"the spell went off", true, protocol::event::CastStart{local, bolt, std::nullopt, 45},
         false, false, false, std::nullopt},
        {"an instant went off", false, protocol::event::CastStart{local, bolt, std::nullopt, 0},
         false, true, true, std::nullopt},
        {"a cast", true, protocol::event::CasterEvent<2>{local, bolt, std::nullopt}, false, true,
         true, std::nullopt},
        {"the queued action ends", true, protocol::event::Event5{local, 0}, true, true, false,
         std::nullopt},
        {"another unit's queued action", true, protocol::event::Event5{other, 0}, true, true,
         true, std::nullopt},
    };
    for (const Case& c : cases) {
        RefusalApp app;
        // The condition asks whether a value is present, so a stored false passes it too; the
        // value itself is read inside.
        if (c.queue_same) {
            app.predict(*c.queue_same ? app.spell : app.queued_spell);
        } else {
            app.predict(std::nullopt);
        }
        app.tick({c.event});
        const CastFeedback& f = app.feedback();
        EXPECT_EQ(f.casting.has_value(), c.casting) << c.name;
        EXPECT_EQ(f.global_cooldown_at.has_value(), c.gcd) << c.name;
        EXPECT_EQ(f.queued.has_value(), c.queued) << c.name;
        EXPECT_EQ(f.message, c.text) << c.name;
        EXPECT_EQ(f.fresh, c.text.has_value()) << c.name;
    }
}

TEST(ShowServerRefusals, WithoutALocalUnitTheEventsAreOnlyRead) {
    RefusalApp app;
    // Without a world there is no own unit to compare with the event's, so the predicted cast must
    // survive a refusal that names local.
    app.net().session->match.world.reset();
    app.predict(std::nullopt);
    app.tick({refused(local, app.spell)});
    EXPECT_FALSE(app.feedback().message.has_value());
    // Once the unit is known again, the old events are not seen a second time.
    protocol::server::EnterWorld entry;
    entry.seat = protocol::HeroSeat{local, std::nullopt, {}};
    app.net().session->match.world = entry;
    // No new event is published for this frame, so only a leftover refusal could show a message or
    // end the predicted cast.
    app.app().update();
    EXPECT_FALSE(app.feedback().message.has_value());
    EXPECT_TRUE(app.feedback().casting.has_value());
}

TEST(ShowServerRefusals, ASteadyFrameWritesNothing) {
    RefusalApp app;
    app.predict(app.spell);
    // Both events belong to another unit, so they settle nothing, and the test's own writes to the
    // predictions come before the counted frames. The key looked up below is the type's bare name
    // and has to follow a rename of the type.
    app.tick({refused(other, app.spell), stopped(other, protocol::Empty<0>{})});
    const ecs::FrameWrites writes = ecs::count_frame_writes(app.app(), 3);
    EXPECT_EQ(writes.by_type.count("CastFeedback"), 0u) << writes.describe();
}

}  // namespace cast_feedback_test
}  // namespace
}  // namespace vornhall::play
