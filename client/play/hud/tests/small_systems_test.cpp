// The HUD's small systems: the practice restart button, the first-match hint and its count,
// the attack indicator, the HUD cast bar's unit, the refusal sound and the countdown's ticks.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/play/castbar/cast_bar.hpp"
#include "client/play/hud/hud_internal.hpp"
#include "client/play/hud/tests/hud_fixture.hpp"
#include "client/play/shared/clock.hpp"
#include "client/toolkit/button.hpp"
#include "content/ticks.hpp"

namespace vornhall::play::hud {
namespace {
namespace small_systems_test {

using namespace detail;
using namespace std::chrono_literals;
using test::hero;
using test::preparing_until;
using Mode = transform::Visibility::Mode;

// The kind byte the button test expects among the sent messages for one restart press.
constexpr std::uint8_t restart_kind = 16;

/// A config folder of the test's own for the app's run.
struct ConfigFolder {
    // Members are built before this body runs, so `environment` already covers the three names
    // when APPDATA is pointed at the folder. Tests declare a ConfigFolder ahead of their InMatch,
    // so the variable is set before the app is built and the folder outlives it.
    ConfigFolder() { setenv("APPDATA", home.path().c_str(), 1); }

    // Where the tests expect the count to be kept. Asking for the path creates nothing, so the
    // file is absent until `keep` or the program writes it.
    [[nodiscard]] std::filesystem::path file() const {
        return home.path() / "vornhall" / "matches-played.ron";
    }
    /// The kept count's text; none without a file.
    [[nodiscard]] std::optional<std::string> kept() const {
        std::ifstream in(file());
        if (!in) {
            return std::nullopt;
        }
        std::ostringstream text;
        // An empty file inserts no characters and sets the string stream's failbit, yet `str()`
        // still returns an empty string. An empty count therefore stays distinct from a missing
        // one.
        text << in.rdbuf();
        return text.str();
    }
    // Puts a count in place as an earlier run would have left it. The folders come first because
    // an output stream does not create them, and the temporary stream closes at the end of its
    // statement, so the text is on disk before the app starts.
    void keep(const std::string& text) const {
        std::filesystem::create_directories(file().parent_path());
        std::ofstream(file()) << text;
    }

    // Declared before `home`, and so destroyed after it: the folder is gone by the time this guard
    // ends.
    vornhall::test::ScopedEnvironment environment{"APPDATA", "XDG_CONFIG_HOME", "HOME"};
    vornhall::test::TempDir home;
};

/// The HUD of a match, the player seated as unit 1 beside Bo (unit 2).
struct InMatch : test::HudApp {
    InMatch() {
        go(AppState::Match);
        seat(1, {hero(1, 0, "Ana"), hero(2, 1, "Bo")});
    }
    // The match information the server sent, open to change in place. It is dereferenced
    // unchecked, so it may be used only while the session and its world are both present; tests
    // that reset either must call `seat` again first.
    protocol::server::EnterWorld& entry() { return *session().match.world; }
    /// The match of `id` in its preparation (gates at tick 9000).
    void prepare(std::uint64_t id, bool is_town = false) {
        // A new id stands for a new match and a repeated id for a return to the same one. Only the
        // state is set up here; nothing reacts until the caller runs a frame.
        entry().world = id;
        entry().town = is_town;
        snapshot(preparing_until(9000));
    }
    Mode restart_mode() { return get<transform::Visibility>(the<RestartButton>()).mode; }
    // Triggers the click on the button's entity itself, with no pointer position involved. What it
    // causes is seen after the next frame.
    void click_restart() { world().trigger_target(Clicked{}, the<RestartButton>()); }
};

// --- Restart button ---

TEST(RestartButton, ShowsInPracticeAndSendsOneRequestPerTakenPress) {
    InMatch h;
    h.frame();
    EXPECT_EQ(h.restart_mode(), Mode::Hidden);
    EXPECT_TRUE(h.sent_kinds().empty());

    h.entry().practice = true;
    h.frame();
    EXPECT_EQ(h.restart_mode(), Mode::Inherited);
    h.click_restart();
    h.click_restart();
    h.frame();
    EXPECT_EQ(h.sent_kinds(), std::vector<std::uint8_t>{restart_kind})
        << "two clicks before the press is taken make one request";
    // The frame that sends the request also clears the flag, so the empty frame below shows that
    // one press is not sent again.
    EXPECT_FALSE(h.res<RestartRequest>().is_requested);
    h.frame();
    EXPECT_TRUE(h.sent_kinds().empty());

    h.entry().practice = false;
    // Practice is already off, but no frame has run to hide the button, so this is a press that
    // arrives just as practice ends.
    h.click_restart();
    h.frame();
    EXPECT_EQ(h.restart_mode(), Mode::Hidden);
    EXPECT_TRUE(h.sent_kinds().empty()) << "outside practice the press is dropped";
    EXPECT_FALSE(h.res<RestartRequest>().is_requested);
    // If the dropped press had left its flag set, turning practice back on would send it now.
    h.entry().practice = true;
    h.frame();
    EXPECT_TRUE(h.sent_kinds().empty()) << "a dropped press is not sent later";
}

// --- First-match hint ---

TEST(MatchesPlayed, ReadsTheDecimalCountOrZero) {
    struct Case {
        const char* text;
        std::uint32_t count;
    };
    // Blanks are trimmed at both ends but not inside, and a single leading plus is accepted.
    // 4294967295 is the largest 32-bit value; one more gives 0 instead of wrapping or stopping at
    // the maximum.
    const Case cases[] = {
        {" 7\n", 7},          {"7", 7},   {"+7", 7},      {"\t12 \r\n", 12},
        {"4294967295", 4294967295u},      {"4294967296", 0}, {"-1", 0},
        {"abc", 0},           {"", 0},    {"  \n", 0},    {"+", 0},
        {"++7", 0},           {"7 7", 0}, {"7a", 0},      {"0x10", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_matches_played(c.text), c.count) << '"' << c.text << '"';
    }
}

TEST(FirstMatchHint, CountsEachPreparedMatchOnceAndHintsTheFirstThree) {
    ConfigFolder config;
    InMatch h;
    h.frame();
    EXPECT_EQ(h.text<FirstMatchHint>(), "");
    EXPECT_FALSE(config.kept()) << "nothing is counted before a preparation is seen";

    // The expected text is built from the app's own key bindings, so the test does not depend on
    // which key opens the sheet.
    const std::string hint = first_match_hint(describe_binding(h.res<Settings>().keys.sheet));
    EXPECT_NE(hint.find("Pull your team's lever to start early\nPress "), std::string::npos);
    EXPECT_TRUE(hint.ends_with(" to change talents"));
    for (std::uint64_t match = 1; match <= 4; ++match) {
        // Each round uses a fresh id, 101 to 104, and runs two frames in it; counting by frame
        // instead of by match would leave 2 after the first round. The fourth match is still
        // counted, to 4, but shows no hint.
        h.prepare(100 + match);
        h.frame();
        h.frame();
        EXPECT_EQ(config.kept(), std::to_string(match));
        EXPECT_EQ(h.text<FirstMatchHint>(), match < 4 ? hint : "") << "match " << match;
    }

    h.snapshot(test::open_at(9000));
    h.frame();
    EXPECT_EQ(h.text<FirstMatchHint>(), "");
}

TEST(FirstMatchHint, AReconnectTheTownAndALateJoinCountNothing) {
    ConfigFolder config;
    // The blank and the newline around the 2 must not spoil the reading: the next match is then
    // the third, the last that hints.
    config.keep(" 2\n");
    InMatch h;
    h.prepare(7);
    h.frame();
    EXPECT_EQ(config.kept(), "3");
    EXPECT_FALSE(h.text<FirstMatchHint>().empty());

    // NOTE: the connection goes and comes back into the same match's preparation.
    h.net().session.reset();
    h.frame();
    EXPECT_EQ(h.text<FirstMatchHint>(), "");
    // Seating again stands for the reconnect, and the repeated id 7 marks the same match. The
    // count stays at 3, which already includes this match, so the hint comes back; a second count
    // would make it 4 and hide it.
    h.seat(1, {hero(1, 0, "Ana")});
    h.prepare(7);
    h.frame();
    EXPECT_EQ(config.kept(), "3");
    EXPECT_FALSE(h.text<FirstMatchHint>().empty());

    h.prepare(8, true);
    h.frame();
    EXPECT_EQ(config.kept(), "3") << "the town is no match";
    EXPECT_EQ(h.text<FirstMatchHint>(), "");

    // The town flag is cleared and the id is new, so the only thing keeping match 9 from being
    // counted is that no preparation of it was seen.
    h.entry().town = false;
    h.entry().world = 9;
    h.snapshot(test::open_at(9000));
    h.frame();
    EXPECT_EQ(config.kept(), "3") << "a match joined after the gates opened";
}

TEST(FirstMatchHint, AReplaysOrASpectatorsPreparationHintsAndCountsNothing) {
    ConfigFolder config;
    config.keep("1");
    InMatch h;
    // NOTE: a replay's playback session takes the connection's slot and holds the program's
    // clock while it plays.
    h.net().status = online::status::Replaying{};
    // The override is held for two frames of preparation and then lifted, so the checks below see
    // what those frames left behind.
    set_clock_override(h.net(), h.now);
    h.prepare(5);
    h.frame();
    h.frame();
    set_clock_override(h.net(), std::nullopt);
    EXPECT_EQ(h.text<FirstMatchHint>(), "") << "nothing to pull or change in a replay";
    EXPECT_EQ(config.kept(), "1");
    // NOTE: a replay that holds no clock yet (paused at its start) is a replay all the same.
    h.prepare(4);
    h.frame();
    EXPECT_EQ(h.text<FirstMatchHint>(), "");
    EXPECT_EQ(config.kept(), "1");

    // Back to an ordinary connection, but with no unit of the player's own. The ids 5, 4, 3 and 6
    // all differ, so no stage can pass merely because its match was already dealt with in an
    // earlier one.
    h.net().status = online::status::Connected{};
    h.seat(std::nullopt, {hero(1, 0, "Ana")});
    h.prepare(3);
    h.frame();
    EXPECT_EQ(h.text<FirstMatchHint>(), "") << "a spectator has no lever of the player's";
    EXPECT_EQ(config.kept(), "1");

    h.seat(1, {hero(1, 0, "Ana")});
    h.prepare(6);
    h.frame();
    EXPECT_EQ(config.kept(), "2") << "the next match of the player's own";
    EXPECT_FALSE(h.text<FirstMatchHint>().empty());
}

TEST(FirstMatchHint, AnUnreadableCountStartsFromZero) {
    for (const char* text : {"-1", "abc", ""}) {
        // A new folder for each text, so the count written in one round cannot be read in the
        // next. The empty text still makes a file, which is a different case from having none.
        ConfigFolder config;
        config.keep(text);
        InMatch h;
        h.prepare(1);
        h.frame();
        EXPECT_EQ(config.kept(), "1") << '"' << text << '"';
    }
}

// --- Attack indicator ---

TEST(AttackIndicator, NamesTheOwnHerosAutoAttackTarget) {
    InMatch h;
    // Pushes one snapshot with the given attack target, runs a frame and returns the indicator's
    // text. Ticks rise with the number of snapshots held, so each push is the newest.
    const auto attacking = [&](std::optional<std::uint16_t> target, bool has_own = true) {
        protocol::Snapshot newest;
        newest.tick = h.session().match.snapshots.size() + 1;
        if (has_own) {
            newest.own = protocol::OwnState{};
            newest.own->unit = 1;
            newest.own->attacking = target;
        }
        h.session().match.snapshots.push(std::move(newest));
        h.frame();
        return h.text<AttackIndicator>();
    };
    EXPECT_EQ(attacking(2), "Attacking Bo");
    // No seat carries unit 9, so the text falls back to its number.
    EXPECT_EQ(attacking(9), "Attacking Unit 9");
    EXPECT_EQ(attacking(std::nullopt), "");
    // The text is filled again first, so the empty result that follows must come from the missing
    // own record and not from the step before.
    EXPECT_EQ(attacking(2), "Attacking Bo");
    EXPECT_EQ(attacking(2, false), "") << "a snapshot without the own record";
    h.net().session.reset();
    h.frame();
    EXPECT_EQ(h.text<AttackIndicator>(), "");
}

// --- Cast bar ---

TEST(HudCastBar, FollowsTheLocalUnitAndDropsTheHeldCastAfterItsSecondOfGrace) {
    InMatch h;
    h.frame();
    EXPECT_EQ(h.get<CastOf>(h.the<CastBar>()), (CastOf{1, true}));

    struct Case {
        const char* name;
        std::chrono::milliseconds since_start;
        bool is_kept;
    };
    // The cast lasts 2.0 seconds and is held for one more, so the limit is 3000 ms after its
    // start, inclusive: 3000 is kept and 3001 is dropped. A start later than now has a negative
    // age and is kept.
    const Case cases[] = {
        {"at exactly 3 s", 3000ms, true},
        {"just past 3 s", 3001ms, false},
        {"started in the future", -500ms, true},
        {"fresh", 0ms, true},
    };
    for (const Case& c : cases) {
        // Each case writes a whole new cast, so one dropped in the case before has no effect here.
        h.res<CastFeedback>().casting =
            CastFeedback::Casting{h.now - c.since_start, content::SpellId{0}, 2.0};
        h.frame();
        EXPECT_EQ(h.res<CastFeedback>().casting.has_value(), c.is_kept) << c.name;
    }

    h.session().match.world.reset();
    h.frame();
    EXPECT_EQ(h.get<CastOf>(h.the<CastBar>()), (CastOf{std::nullopt, true}))
        << "without match information the bar follows no unit";
    h.seat(3, {hero(3, 0, "Ana")});
    h.frame();
    EXPECT_EQ(h.get<CastOf>(h.the<CastBar>()), (CastOf{3, true}));
    h.net().session.reset();
    // Ten seconds is far past the three-second limit, so only the missing session can explain that
    // this cast is still held.
    h.res<CastFeedback>().casting =
        CastFeedback::Casting{h.now - 10s, content::SpellId{0}, 2.0};
    h.frame();
    EXPECT_EQ(h.get<CastOf>(h.the<CastBar>()), (CastOf{3, true}))
        << "without a session the bar keeps its unit";
    EXPECT_TRUE(h.res<CastFeedback>().casting) << "and nothing expires";
}

// --- Sounds ---

TEST(RefusalSound, PlaysTheErrorRowOnceForEachRefusal) {
    InMatch h;
    h.frame();
    h.res<CastFeedback>().push("Out of range", h.now);
    // Further frames without a new refusal must add no cue; the size check below would count a
    // repeat.
    for (int frame = 0; frame < 5; ++frame) {
        h.frame();
    }
    const std::vector<wc3::SoundCue> heard = h.heard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].name, "error");
    EXPECT_EQ(heard[0].volume, 1.0f);
    EXPECT_FALSE(heard[0].pitch) << "the sound keeps its usual variation";
    EXPECT_FALSE(heard[0].position);
    EXPECT_EQ(heard[0].channel, wc3::SoundChannel::Interface);

    h.world().remove_resource<Sounds>();
    h.res<CastFeedback>().push("Not ready", h.now);
    h.frame();
    EXPECT_TRUE(h.heard().empty());
    EXPECT_FALSE(h.res<CastFeedback>().fresh) << "taken even when it cannot sound";
}

TEST(CountdownSound, TicksAtTenFiveAndTheLastThreeSeconds) {
    struct Tick {
        std::int64_t seconds;
        float volume;
        float speed;
    };
    // Plays a countdown from `from` seconds down to two seconds past the gates and records which
    // seconds sounded. Each call builds its own app, so no run inherits the last second seen by
    // another.
    const auto count_down = [](std::int64_t from) {
        InMatch h;
        h.snapshot(preparing_until(9000));
        std::vector<Tick> ticks;
        // With 30 ticks to the second, 10 seconds left is set as tick 8701: 299 ticks remain,
        // which round up to 10. The second frame at the same tick shows that a second does not
        // sound twice.
        for (std::int64_t seconds = from; seconds >= -2; --seconds) {
            // NOTE: a tick inside the second, so the frame's 16 ms cannot cross into the next.
            h.server_tick(9000.0 - content::ticks_per_second * static_cast<double>(seconds) + 1.0);
            h.frame();
            h.frame();
            for (const wc3::SoundCue& cue : h.heard()) {
                EXPECT_EQ(cue.name, "click");
                EXPECT_EQ(cue.channel, wc3::SoundChannel::Interface);
                // A cue without a pitch is recorded as -1, which matches no expected speed and so
                // fails the comparison.
                ticks.push_back(Tick{seconds, cue.volume, cue.pitch.value_or(-1.0f)});
            }
        }
        return ticks;
    };
    const auto expect_ticks = [](const std::vector<Tick>& heard, const std::vector<Tick>& want) {
        // A failed ASSERT leaves only this lambda, but that is enough to keep the loop from
        // indexing past the end of a shorter list.
        ASSERT_EQ(heard.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(heard[i].seconds, want[i].seconds);
            EXPECT_EQ(heard[i].volume, want[i].volume) << want[i].seconds;
            EXPECT_EQ(heard[i].speed, want[i].speed) << want[i].seconds;
        }
    };
    // Seconds 12, 11, 9 to 6, 4 and those below zero stay silent. The last three share a louder
    // click, and zero has the loudest and slowest.
    expect_ticks(count_down(12), {{10, 0.9f, 0.75f},
                                  {5, 0.9f, 0.75f},
                                  {3, 1.5f, 1.0f},
                                  {2, 1.5f, 1.0f},
                                  {1, 1.5f, 1.0f},
                                  {0, 2.0f, 0.6f}});
    SCOPED_TRACE("the first second seen never sounds");
    // Starting at 10 makes 10 the first second seen, so its click is missing while the rest are
    // unchanged.
    expect_ticks(count_down(10), {{5, 0.9f, 0.75f},
                                  {3, 1.5f, 1.0f},
                                  {2, 1.5f, 1.0f},
                                  {1, 1.5f, 1.0f},
                                  {0, 2.0f, 0.6f}});
    expect_ticks(count_down(4), {{3, 1.5f, 1.0f},
                                 {2, 1.5f, 1.0f},
                                 {1, 1.5f, 1.0f},
                                 {0, 2.0f, 0.6f}});
}

TEST(CountdownSound, LosingThePreparationViewStartsOverSilently) {
    InMatch h;
    h.snapshot(preparing_until(9000));
    h.server_tick(9000.0 - content::ticks_per_second * 4 + 1.0);
    h.frame();
    h.snapshot(test::open_at(9000));
    h.frame();
    // The preparation returns at 3 seconds after 4 was the last second seen. Had the 4 been
    // remembered across the open gates, this would count as a step down and click.
    h.snapshot(preparing_until(9000));
    h.server_tick(9000.0 - content::ticks_per_second * 3 + 1.0);
    h.frame();
    EXPECT_TRUE(h.heard().empty()) << "the first second after a pause";
    h.server_tick(9000.0 - content::ticks_per_second * 2 + 1.0);
    h.frame();
    EXPECT_EQ(h.heard().size(), 1u);

    h.world().remove_resource<Sounds>();
    h.server_tick(9000.0 - content::ticks_per_second * 1 + 1.0);
    h.frame();
    EXPECT_TRUE(h.heard().empty()) << "no sounds record: silent";
}

TEST(CountdownSound, SecondsLeftRoundUpAndHoldToTheirRange) {
    struct Case {
        std::uint64_t end;
        double now;
        std::int64_t seconds;
    };
    // One tick left is already a second, as are 30; 30.1 ticks make 2. Rounding is upward below
    // zero too: 1 tick past gives 0 and 31 ticks past give -1. The huge values must be held to the
    // range and NaN replaced before any conversion, since converting such a double to an integer
    // is undefined.
    const Case cases[] = {
        {9000, 9000.0, 0},
        {9000, 8999.0, 1},
        {9000, 8970.0, 1},
        {9000, 8969.9, 2},
        {9000, 9001.0, 0},
        {9000, 9031.0, -1},
        {std::numeric_limits<std::uint64_t>::max(), -1.0e300,
         std::numeric_limits<std::int64_t>::max()},
        {0, 1.0e300, std::numeric_limits<std::int64_t>::min()},
        {9000, std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(seconds_until(c.end, c.now), c.seconds) << c.end << " at " << c.now;
    }
}

}  // namespace small_systems_test
}  // namespace
}  // namespace vornhall::play::hud
