/*
 * Checks how a recorded match is read into an analysis: marks with their texts in time order, and
 * sampled damage, healing and health for the heroes. One scripted fight, recorded on first use, is
 * shared by several tests; each of them hands it to its own app with `watch`, then either runs
 * `read_through` to the end or inspects the reading midway. Expected values follow from the
 * script's ticks and amounts, so changing an event in the fight shifts results in several tests at
 * once. Further tests cover late joiners, long gaps, empty recordings and state changes, and the
 * last drives a whole client through a match's end.
 */
#include "client/play/replay/analysis.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/replay/tests/analysis_fixture.hpp"
#include "client/play/replay/tests/replay_fixture.hpp"
#include "content/pack/lookups.hpp"
#include "protocol/sim_types.hpp"

namespace vornhall::play::replay::test {
namespace {

namespace ev = protocol::event;
using scripted::ScenarioBuilder;

// A name the pack lacks gives id 0 instead of failing here, so a misspelling surfaces only where a
// test checks something made from that id. `aura` behaves the same way.
content::SpellId spell(std::string_view name) {
    return content::find_spell_id(*scripted::builtin_pack(), name).value_or(0);
}
content::AuraId aura(std::string_view name) {
    return content::find_aura_by_name(*scripted::builtin_pack(), name).value_or(0);
}

// Without `with` the damage carries no spell, and the mark's text then calls it "Attack".
ev::Damage hit(std::uint16_t source, std::uint16_t target, std::uint32_t amount,
               std::optional<content::SpellId> with = std::nullopt, bool crit = false) {
    ev::Damage made;
    made.source = source;
    made.target = target;
    made.spell = with;
    made.amount = amount;
    made.crit = crit;
    return made;
}

// The bearer comes first and the caster third, so `gain(ana, polymorph, bo, 240)` reads as "Bo's
// Polymorph on Ana". At 30 ticks a second, 240 ticks become 8 s and 100 ticks 3.3 s.
ev::Gain gain(std::uint16_t bearer, content::AuraId id, std::uint16_t caster, std::uint32_t ticks) {
    return ev::Gain{bearer, id, caster, ticks};
}

/// Bo's maximum health becomes 1,000 (full) at `at`.
void thousand_health(ScenarioBuilder& b, std::uint64_t at) {
    b.at(at, [](scripted::ScriptRun& run) {
        protocol::UnitState* bo = run.unit(units::bo);
        bo->max_health = 1000;
        bo->health = 1000;
    });
}

// Keeps the order of the marks, so comparing the result with a list checks order and count as well
// as wording.
std::vector<std::string> texts_of(const Analysis& analysis) {
    std::vector<std::string> out;
    for (const Mark& mark : analysis.marks) {
        out.push_back(mark.text);
    }
    return out;
}

// The pointer reaches into `analysis` and is good only while that lives unchanged. Null means the
// unit has no series of its own, which is what the tests expect of a pet.
const HeroSeries* series_of_unit(const Analysis& analysis, std::uint16_t unit) {
    for (const HeroSeries& series : analysis.heroes) {
        if (series.unit == unit) {
            return &series;
        }
    }
    return nullptr;
}

/// The fight every mark test reads, once per process.
const std::shared_ptr<const session::Recording>& fight_recording() {
    // Built on the first call and then shared, so a test that needs a different recording copies
    // this one before changing it.
    static const std::shared_ptr<const session::Recording> made =
        record(analysis_scenario([](ScenarioBuilder& b) {
            // Set eight ticks before the first hit, so that each hit's percentage is taken of
            // 1,000: 300 gives 30%.
            thousand_health(b, gates_tick + 2);
            const std::uint64_t g = gates_tick + 10;
            // The amounts straddle the limit for a big hit: 249 of 1,000 (24.9%) gets no mark,
            // while 250 (25%) does. The later events pair cases in the same way, one that earns a
            // mark beside a similar one that does not.
            b.emit(g, hit(units::ana, units::bo, 300, spell("hunter.arcane_shot")))
                .emit(g + 1, hit(units::ana, units::bo, 249))
                .emit(g + 2, hit(units::wolf, units::bo, 250, std::nullopt, true))
                .emit(g + 3, hit(7, units::bo, 500))
                .emit(g + 4, hit(units::ana, units::bo, 300, content::SpellId{60000}))
                // NOTE: an interrupt and a loss of control in one tick: one step, event order.
                .emit(g + 10, ev::Interrupted{units::bo, spell("mage.frostbolt"),
                                              protocol::Payload<3, std::uint16_t>{units::wolf}})
                .emit(g + 10, gain(units::ana, aura("mage.polymorph"), units::bo, 240))
                .emit(g + 11, gain(units::cleric, aura("mage.polymorph"), units::bo, 100))
                .emit(g + 12, gain(units::wolf, aura("mage.polymorph"), units::bo, 240))
                .emit(g + 13, gain(units::ana, aura("mage.cone_of_cold"), units::bo, 240))
                .emit(g + 14, gain(units::ana, content::AuraId{60001}, units::bo, 240))
                .emit(g + 15, ev::Interrupted{units::ana, content::SpellId{60002},
                                              protocol::Payload<3, std::uint16_t>{units::bo}})
                .emit(g + 16, ev::Interrupted{units::ana, spell("hunter.arcane_shot"),
                                              protocol::Empty<0>{}})
                .emit(g + 20,
                      ev::Heal{units::wolf, units::ana, std::nullopt, std::nullopt, 100, 40, false})
                .emit(g + 20,
                      ev::Heal{units::cleric, units::ana, std::nullopt, std::nullopt, 70, 0, false})
                .emit(g + 30, ev::Died{units::wolf, units::bo})
                .emit(g + 31, ev::Died{units::cleric, units::cleric})
                .emit(g + 32, ev::Died{units::bo, units::wolf})
                .emit(g + 33, ev::Died{units::ana, std::nullopt});
        }));
    return made;
}

TEST(ReplayAnalysis, MarksTheFightInTimeOrderWithItsTexts) {
    AnalysisApp app;
    app.watch(fight_recording());
    app.read_through();
    const Analysis* analysis = app.analysis();
    ASSERT_NE(analysis, nullptr);
    // Left out on purpose are the hit for 249, the Polymorph on the wolf, Cone of Cold, aura
    // 60001, the interrupt that names no interrupter and the wolf's death. The wolf's own deeds
    // appear under Ana, its owner, both for the crit and for killing Bo. Cleric, whose killer is
    // Cleric, simply "dies", as does Ana, who has no killer.
    const std::vector<std::string> expected{
        "The gates open",
        "Ana's Arcane Shot hits Bo for 300 (30%)",
        "Ana's Attack crits Bo for 250 (25%)",
        "Unit 7's Attack hits Bo for 500 (50%)",
        "Ana's Spell 60000 hits Bo for 300 (30%)",
        "Ana interrupts Bo's Frostbolt",
        "Bo's Polymorph on Ana, 8 s",
        "Bo's Polymorph on Cleric, 3.3 s",
        "Bo interrupts Ana's Spell 60002",
        "Cleric dies",
        "Bo dies, killed by Ana",
        "Ana dies",
    };
    EXPECT_EQ(texts_of(*analysis), expected);
    const std::vector<Mark>& marks = analysis->marks;
    // Stops the test here on a wrong count, because the checks below index up to `marks[9]`.
    ASSERT_EQ(marks.size(), expected.size());
    // Equal neighbours pass this check, which matters because the interrupt and the Polymorph
    // share one time.
    EXPECT_TRUE(std::ranges::is_sorted(marks, {}, &Mark::time));
    EXPECT_EQ(marks[0].kind, MarkKind::GatesOpen);
    EXPECT_EQ(marks[1].kind, MarkKind::BigHit);
    EXPECT_EQ(marks[5].kind, MarkKind::Interrupt);
    EXPECT_EQ(marks[6].kind, MarkKind::LossOfControl);
    EXPECT_EQ(marks[9].kind, MarkKind::Death);
    // NOTE: made by one step, so of one time and in the order of their events.
    EXPECT_EQ(marks[5].time, marks[6].time);
    EXPECT_LT(marks[6].time, marks[7].time);
}

TEST(ReplayAnalysis, CountsPetsForTheirOwnersAndSetsTheSides) {
    AnalysisApp app;
    app.watch(fight_recording());
    app.read_through();
    const Analysis* analysis = app.analysis();
    ASSERT_NE(analysis, nullptr);
    ASSERT_EQ(analysis->heroes.size(), 3u);
    EXPECT_EQ(analysis->heroes[0].name, "Ana");
    EXPECT_EQ(analysis->heroes[1].name, "Cleric");
    EXPECT_EQ(analysis->heroes[2].name, "Bo");
    // The series hold running totals, so `back()` is the sum for the whole fight: 300 + 249 + 250
    // + 300 = 1,099. The hit for 249 counts here although it was too small for a mark.
    const HeroSeries& ana = analysis->heroes[0];
    // NOTE: the wolf's 250 are Ana's; unit 7's 500 belong to nobody of the roster.
    EXPECT_FLOAT_EQ(ana.damage.back(), 300.0f + 249.0f + 250.0f + 300.0f);
    // This is the wolf's heal, credited to Ana. The 40 that follows the 100 in the event is not
    // subtracted.
    EXPECT_FLOAT_EQ(ana.healing.back(), 100.0f);
    EXPECT_FLOAT_EQ(analysis->heroes[1].healing.back(), 70.0f);
    EXPECT_TRUE(ana.own);
    EXPECT_TRUE(ana.ally);
    EXPECT_FALSE(analysis->heroes[1].own);
    EXPECT_TRUE(analysis->heroes[1].ally);
    EXPECT_FALSE(analysis->heroes[2].ally);
    for (const HeroSeries& series : analysis->heroes) {
        EXPECT_TRUE(series.shown);
        EXPECT_EQ(series.health.size(), series.damage.size());
        EXPECT_EQ(series.healing.size(), series.damage.size());
    }
    EXPECT_EQ(series_of_unit(*analysis, units::wolf), nullptr);
    // NOTE: a sample every half second from time 0, the last one at the end or just past it.
    EXPECT_EQ(ana.damage.size(),
              static_cast<std::size_t>(std::ceil(analysis->end / 0.5 - 1e-9)) + 1);
    // `length` is the replay's full length and `end` is where the reading stopped. They agree here
    // because the fight has no long gap; the test with the very late entry has them differ.
    EXPECT_EQ(analysis->length, session::replay_length(*fight_recording()));
    EXPECT_EQ(analysis->end, analysis->length);
    EXPECT_EQ(analysis->recording, fight_recording()->header.started_ms);
    const HeroSeries& bo = analysis->heroes[2];
    ASSERT_FALSE(bo.health.empty());
    ASSERT_TRUE(bo.health.front().has_value());
    EXPECT_FLOAT_EQ(*bo.health.front(), 1.0f);
    // NOTE: the fight's snapshots keep Bo's health after his death at 72 ticks (2.4 s): a dead
    // hero's health is 0 from the first sample after his death to the last.
    for (std::size_t n = 6; n < bo.health.size(); ++n) {
        ASSERT_TRUE(bo.health[n].has_value()) << n;
        EXPECT_FLOAT_EQ(*bo.health[n], 0.0f) << "sample " << n;
    }
    // Sample 4 lies at 2.0 s, before the death at 2.4 s; sample 5, at 2.5 s, is left unchecked. Bo
    // is still at full health although hits for 1,599 came before then, because damage events do
    // not lower the health the script set.
    EXPECT_FLOAT_EQ(*bo.health[4], 1.0f) << "alive at 2 s";
}

TEST(ReplayAnalysis, WarnsOnceAReadingForIdsOutsideThePack) {
    // Created before the app, so that it is already listening when the reading starts.
    ecs::LogCapture logs;
    AnalysisApp app;
    app.watch(fight_recording());
    app.read_through();
    // Ids 60000 and 60002 belong to a hit and an interrupt that both get a mark, so the reading
    // has to look up a name for each.
    EXPECT_EQ(logs.count("names spell 60000"), 1);
    EXPECT_EQ(logs.count("names spell 60002"), 1);
    // NOTE: an aura outside the pack is never taken for loss of control, so never named.
    EXPECT_EQ(logs.count("names aura 60001"), 0);
    EXPECT_EQ(logs.count("Replay read through in "), 1);
}

TEST(ReplayAnalysis, PadsAHeroWhoJoinsLate) {
    const std::shared_ptr<const session::Recording> recording =
        record(analysis_scenario([](ScenarioBuilder& b) {
            // The new roster repeats the units already present and adds unit 9, copied from the
            // first entry. Clearing the owner makes it a hero in its own right, since a pet would
            // get no series.
            b.at(gates_tick + 100, [](scripted::ScriptRun& run) {
                protocol::server::UnitRoster roster;
                for (const std::uint16_t id : run.unit_ids()) {
                    roster.units.push_back(*run.roster(id));
                }
                protocol::RosterEntry late = roster.units.front();
                late.unit = 9;
                late.name = "Late";
                late.owner.reset();
                roster.units.push_back(late);
                run.send(roster);
            });
        }));
    AnalysisApp app;
    app.watch(recording);
    app.read_through();
    const Analysis* analysis = app.analysis();
    ASSERT_NE(analysis, nullptr);
    const HeroSeries* late = series_of_unit(*analysis, 9);
    ASSERT_NE(late, nullptr);
    const HeroSeries& ana = analysis->heroes.front();
    // Equal lengths keep sample n at the same moment for every hero, so a late one is filled up at
    // the front with no health and zero damage.
    ASSERT_EQ(late->health.size(), ana.health.size());
    // NOTE: the roster came 130 ticks (4.33 s) after the entry, when eight samples were taken.
    std::size_t empty = 0;
    while (empty < late->damage.size() && !late->health[empty] && late->damage[empty] == 0.0f) {
        ++empty;
    }
    EXPECT_GE(empty, 5u);
    EXPECT_FALSE(late->own);
}

TEST(ReplayAnalysis, ReadsAtLeastOneStepAFrameUntilTheDeadline) {
    AnalysisApp app;
    // With a tick this large a single step uses up the frame's time. At the 1 ms set further down,
    // six steps fit.
    app.tick = std::chrono::milliseconds(10);
    app.watch(fight_recording());
    ASSERT_TRUE(app.read().state);
    EXPECT_TRUE(app.is_reading());
    EXPECT_EQ(app.analysis(), nullptr);
    // NOTE: past its deadline after one step, so one step: the first sample is that of 0 s.
    EXPECT_NEAR(app.read().state->run.playback.time, read_step, 1e-9);
    EXPECT_EQ(app.read().state->samples, 1u);

    app.tick = std::chrono::milliseconds(1);
    app.app.update();
    // NOTE: the sixth step's reading of the clock is at the deadline.
    EXPECT_NEAR(app.read().state->run.playback.time, 7 * read_step, 1e-9);
    EXPECT_TRUE(app.is_reading());
    const int frames = app.read_through();
    EXPECT_FALSE(app.is_reading());
    EXPECT_FALSE(app.read().state);
    // Seven steps are done by now, one from the first frame and six from the second. With 12 left,
    // for example, two frames are enough, and a third is allowed for noticing the end.
    const double length = session::replay_length(*fight_recording());
    // NOTE: six steps a frame for the steps left, and a frame more when the last step was a
    // frame's sixth.
    const double left = std::ceil(length / read_step - 1e-6) - 7.0;
    EXPECT_GE(frames, static_cast<int>(std::ceil(left / 6.0)));
    EXPECT_LE(frames, static_cast<int>(std::ceil(left / 6.0)) + 1);
}

TEST(ReplayAnalysis, ACraftedVeryLateLastEntryIsNotReadUpTo) {
    // The fight, then one entry that claims to come eleven days later.
    auto crafted = std::make_shared<session::Recording>(*fight_recording());
    const double fight = session::replay_length(*crafted);
    protocol::record::Camera late;
    // Times are in nanoseconds, and 950,400 s is eleven days of 86,400 s. The product is formed in
    // 64-bit integers.
    late.time = static_cast<std::uint64_t>(fight * 1e9) + std::uint64_t{950'400} * 1'000'000'000;
    crafted->entries.emplace_back(late);
    crafted->header.started_ms = 78;
    EXPECT_NEAR(readable_length(*crafted), fight, 1e-9);

    AnalysisApp app;
    app.watch(crafted);
    // The frame limit makes a reading that runs on into the gap fail the test instead of holding
    // it up. At two samples a second, eleven days would add about 1.9 million samples to each
    // series.
    const int frames = app.read_through(10'000);
    const Analysis* analysis = app.analysis();
    ASSERT_NE(analysis, nullptr) << "still reading after " << frames << " frames";
    EXPECT_NEAR(analysis->end, fight, 1e-9);
    EXPECT_GT(analysis->length, 950'000.0);
    for (const HeroSeries& series : analysis->heroes) {
        EXPECT_LE(series.health.size(), static_cast<std::size_t>(fight / sample_every) + 2);
    }
    // A gap a match can have is read across.
    auto paused = std::make_shared<session::Recording>(*fight_recording());
    protocol::record::Camera later;
    later.time = static_cast<std::uint64_t>(fight * 1e9) + 30'000'000'000;
    paused->entries.emplace_back(later);
    EXPECT_NEAR(readable_length(*paused), fight + 30.0, 1e-9);
}

TEST(ReplayAnalysis, FinishesAnEmptyRecordingInTheFirstFrame) {
    auto empty = std::make_shared<session::Recording>();
    empty->header.started_ms = 77;
    AnalysisApp app;
    // No `read_through` follows: with no entries to step over, the analysis must be there as soon
    // as `watch` returns.
    app.watch(empty);
    const Analysis* analysis = app.analysis();
    ASSERT_NE(analysis, nullptr);
    EXPECT_TRUE(analysis->marks.empty());
    EXPECT_TRUE(analysis->heroes.empty());
    EXPECT_EQ(analysis->length, 0.0);
    EXPECT_EQ(analysis->recording, 77u);
    EXPECT_FALSE(app.is_reading());
}

TEST(ReplayAnalysis, WatchingTheSameReplayAgainReadsNothing) {
    AnalysisApp app;
    app.watch(fight_recording());
    app.read_through();
    ASSERT_NE(app.analysis(), nullptr);
    app.world().remove_resource<Watching>();
    // Gives the app a frame without `Watching`, so that the next `watch` is a fresh start and not
    // a continuation.
    app.app.update();
    app.watch(fight_recording());
    EXPECT_FALSE(app.read().state);
    EXPECT_FALSE(app.is_reading());
    EXPECT_NE(app.analysis(), nullptr);
}

TEST(ReplayAnalysis, EnteringALiveMatchClearsTheAnalysis) {
    AnalysisApp app;
    app.watch(fight_recording());
    app.read_through();
    ASSERT_NE(app.analysis(), nullptr);
    // Without `Watching` the match entered next counts as live, which is what clears the analysis.
    // The following test leaves it in place, and there the reading goes on.
    app.world().remove_resource<Watching>();
    app.world().resource<ecs::NextState<AppState>>().set(AppState::Match);
    app.app.update();
    app.app.update();
    EXPECT_EQ(app.analysis(), nullptr);
}

TEST(ReplayAnalysis, EnteringAReplayedMatchKeepsAReadingUnderWay) {
    AnalysisApp app;
    app.watch(fight_recording());
    ASSERT_TRUE(app.read().state);
    app.world().resource<ecs::NextState<AppState>>().set(AppState::Match);
    app.app.update();
    app.app.update();
    EXPECT_TRUE(app.read().state);
    EXPECT_TRUE(app.is_reading());
}

TEST(ReplayAnalysis, NamesUnitsOutsideTheRosterByTheirId) {
    // An id missing from the map falls back to "Unit" and its number, the same wording the fight's
    // mark for unit 7 relies on.
    std::unordered_map<std::uint16_t, UnitInfo> units{{1, UnitInfo{.name = "Ana"}}};
    EXPECT_EQ(unit_name(units, 1), "Ana");
    EXPECT_EQ(unit_name(units, 7), "Unit 7");
}

}  // namespace
}  // namespace vornhall::play::replay::test

namespace vornhall::play::replay::test {
namespace {

TEST(ReplayAnalysisLive, AMatchsEndReadsItsRecordingAndTheNextMatchClearsIt) {
    ReplayClient client;
    const std::shared_ptr<net::TransportEnds> ends = client.connect_welcomed();
    client.enter_match(*ends);
    client.steps(20);
    // The recording comes from the session's own recorder, so nothing is watched in this test.
    // While the match runs there is no `Reading`; it comes and goes within the five steps after
    // the match is over.
    ASSERT_TRUE(client.net().session && client.net().session->recorder);
    EXPECT_FALSE(client.world().has_resource<Reading>());
    client.send(*ends, match_over());
    client.steps(5);
    ASSERT_NE(client.world().get_resource<Analysis>(), nullptr);
    EXPECT_FALSE(client.world().has_resource<Reading>());

    // The client has to leave the first world before it can enter the next match, and it is that
    // entry which must remove the old analysis.
    client.send(*ends, left_world());
    client.steps(3);
    client.enter_match(*ends);
    client.steps(2);
    EXPECT_EQ(client.world().get_resource<Analysis>(), nullptr);
}

}  // namespace
}  // namespace vornhall::play::replay::test
