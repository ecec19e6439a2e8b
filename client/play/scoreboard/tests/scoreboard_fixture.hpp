#pragma once
// A headless app with the scoreboard and what it reads, without a network or a screen: the
// app states, a manual clock (the reveal's real time), a monotonic clock of the test's own
// (the Solo Shuffle countdown), a game session whose world entry, roster, friends and newest
// snapshot the test sets by hand, the lobby's and the replay's requests, and a sounds record
// with the result rows. Server messages are fed in as `ServerEvent`s. Header-only, so the
// benchmarks use it too.
//
//     ScoreboardApp s;
//     s.enter_world();
//     s.seat(1, {hero(1, 0, "Ana"), hero(2, 1, "Bo")});
//     s.send(final_score(result_of({totals(1, 500), totals(2, 300)}, 0)));
//     s.frame();

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/tests/support/world_lookup.hpp"

#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "client/play/shared/lobby_requests.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/scoreboard_links.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/sounds_record.hpp"
#include "client/toolkit/toast.hpp"
#include "client/toolkit/ui.hpp"
#include "client/wc3/sound/sound.hpp"
#include "content/visuals/visuals.hpp"
#include "net/connection.hpp"
#include "protocol/server_messages.hpp"
#include "session/session.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::scoreboard::test {

/// A roster entry of a hero: `class_id` 255 leaves the class out (a unit without one).
inline protocol::RosterEntry hero(std::uint16_t unit, std::uint8_t team, std::string name,
                                  std::uint8_t class_id = 0, bool bot = false) {
    protocol::RosterEntry entry;
    entry.unit = unit;
    entry.team = team;
    entry.name = std::move(name);
    if (class_id != 255) {
        entry.class_id = class_id;
    }
    entry.flag = bot;
    return entry;
}

/// One unit's totals on the wire: damage, healing, taken, interrupts, killing blows.
inline protocol::UnitStatsEntry totals(std::uint16_t unit, std::uint64_t damage,
                                       std::uint64_t healing = 0, std::uint64_t taken = 0,
                                       std::uint32_t interrupts = 0,
                                       std::uint32_t killing_blows = 0) {
    protocol::UnitStatsEntry entry;
    entry.unit = unit;
    entry.stats.damage = damage;
    entry.stats.healing = healing;
    entry.stats.damage_taken = taken;
    entry.stats.interrupts = interrupts;
    entry.stats.killing_blows = killing_blows;
    return entry;
}

/// A result with these totals and winner that ended at `ended_at`, 3 minutes long.
inline protocol::MatchResult result_of(std::vector<protocol::UnitStatsEntry> stats,
                                       std::optional<std::uint8_t> winner,
                                       std::uint64_t ended_at = 5000) {
    protocol::MatchResult result;
    result.stats = std::move(stats);
    result.winner = winner;
    result.match_id = ended_at;
    result.length = 5400;
    return result;
}

/// A Solo Shuffle standing.
inline protocol::ShuffleProgress standing_of(std::uint8_t round, std::uint8_t rounds,
                                             std::vector<protocol::ShuffleRecord> records,
                                             bool over = false,
                                             std::optional<std::uint16_t> leaver = std::nullopt) {
    protocol::ShuffleProgress progress;
    progress.round = round;
    progress.rounds = rounds;
    progress.records = std::move(records);
    progress.over = over;
    progress.leaver = leaver;
    return progress;
}

/// The server events of a world entry, a final score and a standing between rounds.
inline online::ServerEvent world_entry() {
    return online::ServerEvent{
        session::SessionEvent{session::event_kind::world_entered,
                              protocol::ServerMessage{protocol::server::EnterWorld{}}}};
}
inline online::ServerEvent final_score(protocol::MatchResult result) {
    return online::ServerEvent{session::SessionEvent{
        session::event_kind::match_over,
        protocol::ServerMessage{protocol::server::MatchOver{std::move(result)}}}};
}
inline online::ServerEvent standing_event(protocol::ShuffleProgress progress) {
    return online::ServerEvent{session::SessionEvent{session::event_kind::shuffle_progress,
                                                     protocol::ServerMessage{std::move(progress)}}};
}

/// The sounds record's rows the reveal plays.
inline std::shared_ptr<const content::sounds::ResolvedSounds> result_sounds(bool with_rows = true) {
    auto record = std::make_shared<content::sounds::ResolvedSounds>();
    if (with_rows) {
        record->victory = "QuestCompleted";
        record->defeat = "QuestFailed";
        record->rating_chime = "LevelUp";
    }
    return record;
}

/// The messages `E` written since the last `take` (read them at least every other frame).
template <class E>
class MessageTap {
public:
    std::vector<E> take(ecs::World& world) {
        const ecs::Messages<E>& messages = world.resource<ecs::Messages<E>>();
        auto [older, newer] = messages.since(cursor_);
        std::vector<E> taken(older.begin(), older.end());
        taken.insert(taken.end(), newer.begin(), newer.end());
        cursor_ = messages.next_id();
        return taken;
    }

private:
    std::uint64_t cursor_ = 0;
};

/// The scoreboard in a headless app over the built-in pack.
class ScoreboardApp {
public:
    /// `before_start` may add plugins and resources before the scoreboard's.
    explicit ScoreboardApp(const std::function<void(ecs::App&)>& before_start = {}) {
        app_.add_plugins(ecs::MinimalPlugins{});
        clock_ = &ecs::use_manual_clock(app_);
        if (before_start) {
            before_start(app_);
        }
        add_app_states(app_);
        app_.add_message<online::ServerEvent>()
            .add_message<Toast>()
            .add_message<wc3::SoundCue>()
            .insert_non_send_resource(online::make_net_state(nullptr))
            .insert_resource(Content{pack})
            .insert_resource(content::visuals::Visuals{})
            .init_resource<Icons>()
            .insert_resource(QueueAgain{false, true})
            .init_resource<LeaveRequested>()
            .init_resource<replay::WatchRequested>()
            .insert_resource(Sounds{result_sounds()})
            .add_plugins(ScoreboardPlugin{});
        net().clocks.monotonic = [this] { return monotonic_now; };
        frame();
    }

    ecs::App& app() { return app_; }
    ecs::World& world() { return app_.world(); }
    template <class T>
    T& res() {
        return world().resource<T>();
    }
    /// Resource `T` for a write that its readers see as a change.
    template <class T>
    ecs::Mut<T> change() {
        return world().resource_mut<T>();
    }
    [[nodiscard]] online::NetState& net() { return world().resource<online::NetState>(); }

    /// One frame, `ms` milliseconds of real time after the last.
    void frame(int ms = 16) {
        clock_->advance(std::chrono::milliseconds(ms));
        monotonic_now += std::chrono::milliseconds(ms);
        app_.update();
    }
    /// Frames of 16 ms until `seconds` of real time have passed.
    void run_for(float seconds) {
        for (int passed = 0; passed < static_cast<int>(seconds * 1000.0f); passed += 16) {
            frame();
        }
    }
    void go(AppState state) {
        world().resource<ecs::NextState<AppState>>().set(state);
        frame();
    }
    /// Enters a match (the window and banner are built in that frame).
    void enter_world() { go(AppState::Match); }

    /// A session in no world.
    void connect() {
        if (!net().session) {
            net().session = session::new_session(net::new_connection().connection,
                                                 std::make_shared<session::SessionContent>(),
                                                 net::Clock::now());
        }
    }
    /// A session whose player plays unit `own` (none: watches from the stands) among `units`.
    void seat(std::optional<std::uint16_t> own, std::vector<protocol::RosterEntry> units) {
        connect();
        protocol::server::EnterWorld entry;
        if (own) {
            entry.seat = protocol::HeroSeat{*own, std::nullopt, {}};
        } else {
            entry.seat = protocol::BystanderSeat{1, {0.0f, 0.0f}};
        }
        net().session->match.world = entry;
        net().session->match.roster = protocol::server::UnitRoster{std::move(units)};
    }
    /// The session's friends list.
    void befriend(std::vector<std::string> names) {
        connect();
        protocol::server::Friends friends;
        std::uint64_t id = 1;
        for (std::string& name : names) {
            friends.friends.push_back(protocol::Friend{id++, std::move(name), std::nullopt});
        }
        net().session->player_roster = std::move(friends);
    }
    /// A newest snapshot at `tick` in `phase` (none: without a phase).
    void snapshot(std::uint64_t tick, std::optional<protocol::MatchPhase> phase) {
        connect();
        protocol::Snapshot newest;
        newest.tick = tick;
        newest.phase = std::move(phase);
        net().session->match.snapshots.push(std::move(newest));
    }

    /// The server sends an event (taken in the next frame).
    void send(online::ServerEvent event) { world().write_message(std::move(event)); }

    /// The first entity with `Marker`, or null.
    template <class Marker>
    ecs::Entity first() {
        return vornhall::test::first_with<Marker>(world());
    }

    std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();
    net::Clock::time_point monotonic_now = net::Clock::now();

private:
    ecs::App app_;
    ecs::ManualClock* clock_ = nullptr;
};

/// Stand-in class colours for drawn tables (the matchmaking's colour table is not in the
/// client yet).
inline ui::Color stand_in_class_color(std::string_view key) {
    if (key == "warrior") {
        return ui::srgba(0.78f, 0.61f, 0.43f);
    }
    if (key == "mage") {
        return ui::srgba(0.25f, 0.78f, 0.92f);
    }
    if (key == "priest") {
        return ui::srgba(0.9f, 0.9f, 0.9f);
    }
    if (key == "rogue") {
        return ui::srgba(1.0f, 0.96f, 0.41f);
    }
    if (key == "paladin") {
        return ui::srgba(0.96f, 0.55f, 0.73f);
    }
    if (key == "hunter") {
        return ui::srgba(0.67f, 0.83f, 0.45f);
    }
    return ui::srgba(0.6f, 0.6f, 0.6f);
}

}  // namespace vornhall::play::scoreboard::test
