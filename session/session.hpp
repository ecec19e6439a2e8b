#pragma once
// The client side of one game connection: the `GameSession` record, its statistics and the
// events it hands up, the content it reads, and starting a session with the Hello. All
// times inside are f64 seconds since the session's epoch; server time is counted in ticks of
// 1/30 s. Main thread only; the session never waits for the network.
//
// Sections: Content -- Events and statistics -- The record -- Start

#include <array>
#include <cstdint>
#include <expected>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "net/connection.hpp"
#include "net/net_error.hpp"
#include "protocol/client_messages.hpp"
#include "protocol/server_messages.hpp"
#include "protocol/snapshot.hpp"
#include "session/auras.hpp"
#include "session/delay.hpp"
#include "session/display.hpp"
#include "session/input.hpp"
#include "session/interpolate.hpp"
#include "session/prediction.hpp"
#include "session/recorder.hpp"
#include "session/ring.hpp"
#include "sim/geometry.hpp"
#include "sim/zizor_map.hpp"

namespace vornhall::session {

// --- Content ---

/// A class's body as the movement reads it.
struct ClassMovement {
    /// Collision radius, metres (positive).
    float radius = 0.5f;
    /// Ground speed, metres a second.
    float move_speed = 7.0f;
};

/// What the session reads of the content pack, built once from the pack and shared.
struct SessionContent {
    /// The pack's content hash (mixed into the build fingerprint).
    std::uint64_t content_hash = 0;
    /// The arena maps, by the arena index of the world entry.
    std::vector<sim::ZizorMap> arenas;
    /// The aura modifiers, by aura id.
    AuraModifierTable auras;
    /// Each class's body, by class id.
    std::vector<ClassMovement> classes;
};

// --- Events and statistics ---

/// Event kinds the session hands up (0 to 31): one for each server message kind, and the
/// connection's end.
namespace event_kind {
inline constexpr std::uint8_t login_line = 0;
inline constexpr std::uint8_t welcome = 1;
inline constexpr std::uint8_t world_entered = 2;
inline constexpr std::uint8_t seated_hero = 3;
inline constexpr std::uint8_t world_left = 4;
inline constexpr std::uint8_t queue_refused = 5;
inline constexpr std::uint8_t chat_line = 6;
inline constexpr std::uint8_t team_callout = 7;
inline constexpr std::uint8_t fishing_event = 8;
inline constexpr std::uint8_t match_found = 9;
inline constexpr std::uint8_t queued = 10;
inline constexpr std::uint8_t ready_answers = 11;
inline constexpr std::uint8_t left_queue = 12;
inline constexpr std::uint8_t population = 13;
inline constexpr std::uint8_t players = 14;
inline constexpr std::uint8_t ratings = 15;
inline constexpr std::uint8_t party = 16;
inline constexpr std::uint8_t party_invite = 17;
inline constexpr std::uint8_t duel_challenge = 18;
inline constexpr std::uint8_t duel_challenge_over = 19;
inline constexpr std::uint8_t match_roster = 20;
inline constexpr std::uint8_t tick_events = 21;
inline constexpr std::uint8_t match_over = 22;
inline constexpr std::uint8_t shuffle_progress = 23;
inline constexpr std::uint8_t inspected = 24;
inline constexpr std::uint8_t inspect_refused = 25;
inline constexpr std::uint8_t titles = 26;
inline constexpr std::uint8_t live_matches = 27;
inline constexpr std::uint8_t watch_refused = 28;
inline constexpr std::uint8_t crowd = 29;
inline constexpr std::uint8_t turned_away = 30;
inline constexpr std::uint8_t closed = 31;
}  // namespace event_kind

/// One event of a poll: kinds 0 to 30 carry a server message (none for `world_left` and
/// `duel_challenge_over`), `closed` the reason the connection ended.
struct SessionEvent {
    std::uint8_t kind = 0;
    std::variant<std::monostate, protocol::ServerMessage, std::string> payload;
};

/// The connection statistics shown by the HUD.
struct SessionStats {
    std::optional<double> rtt;
    std::optional<double> ping;
    double jitter = 0.0;
    std::uint64_t snapshots = 0;
    std::uint64_t snapshots_missed = 0;
    std::uint64_t delta_failures = 0;
    std::uint64_t snapshot_bytes = 0;
    double input_buffer = initial_input_buffer;
    double input_lead = 0.0;
    std::uint32_t input_misses = 0;
    float last_correction = 0.0f;
    std::uint64_t corrections = 0;
    float visual_offset = 0.0f;
    double interpolation_delay = 3.0;
};

/// One queued tick-events message.
struct DelayedEvents {
    protocol::server::Events message;
    std::uint64_t tick = 0;
    double arrival = 0.0;
};

/// Where the player is.
enum class MatchState : std::uint8_t {
    /// In the lobby.
    NotInWorld,
    /// In a world without a unit of one's own.
    Watching,
    /// In a world with a unit of one's own.
    Playing,
};

// --- The record ---

/// Delayed tick-events messages kept at most.
inline constexpr std::size_t delayed_capacity = 128;
/// Started (caster, spell) pairs kept at most.
inline constexpr std::size_t started_pairs_capacity = 64;
/// Input frames kept in the input history.
inline constexpr std::size_t input_history_capacity = 4;
/// The interpolation delay a session starts with, ticks.
inline constexpr double initial_interpolation_delay = 3.0;

/// Everything a session knows of the current match, forgotten as a whole when the player
/// enters or leaves a world (`session.match = {}`). A field that must outlive a match belongs
/// in `GameSession` instead.
struct MatchScope {
    /// The world entry, present while in a world.
    std::optional<protocol::server::EnterWorld> world;
    /// The match's units.
    std::optional<protocol::server::UnitRoster> roster;
    /// The crowd in the stands.
    std::optional<protocol::server::Onlookers> crowd_roster;

    // Pings.
    std::uint32_t pings_sent = 0;
    double next_ping_at = 0.0;

    // Input timing and content.
    bool input_clock_valid = false;
    double input_clock = 0.0;
    std::uint64_t next_input_tick = 0;
    InputBuffer input_buffer;
    std::optional<protocol::Action> pending_action;
    bool jump_pending = false;
    Ring<protocol::TickInput> input_history{input_history_capacity};
    std::optional<protocol::TickInput> early_frame;
    std::optional<std::uint64_t> last_jump_tick;
    std::optional<net::Clock::time_point> last_jump_time;

    // Spectating.
    std::optional<std::uint64_t> acked_tick;
    bool stand_jump = false;

    // Interpolation delay.
    LatenessEstimate lateness;
    bool delay_descending = false;

    /// The local unit's prediction.
    std::optional<Prediction> prediction;
    /// What the newest snapshot said to the prediction, rebuilt in place for each snapshot so
    /// that its aura list keeps its storage.
    SnapshotView snapshot_view;

    // Snapshots: the newest 64 in tick order, and the histories read from them.
    Ring<protocol::Snapshot> snapshots{history_capacity};
    /// Where the next snapshot is built, in the lists of the one last dropped from the ring,
    /// before it is swapped into the ring; read only while it is being built.
    protocol::Snapshot spare_snapshot;
    UnitHistory unit_history;
    UnitHistory crowd_history;

    // Tick events.
    Ring<DelayedEvents> delayed_events{delayed_capacity};
    std::vector<std::pair<std::uint16_t, std::uint16_t>> started_pairs;
};

/// The client side of one game connection.
struct GameSession {
    // Connection and content.
    net::Connection connection;
    std::shared_ptr<const SessionContent> content;
    net::Clock::time_point epoch{};

    /// What the session knows of the current match.
    MatchScope match;

    // Frame timing.
    std::optional<double> last_poll;
    double stall_mark = -std::numeric_limits<double>::infinity();
    double last_heard = 0.0;
    /// Silence time-out in seconds; absent until the driver sets one.
    std::optional<double> silence_timeout;

    /// The clock estimate; its sync and samples restart with each match, the ping does not.
    ClockEstimate clock;

    /// The action queued since the last poll, for the match recording.
    std::optional<protocol::Action> recorded_action;
    /// The spectator's walker in the stands, sent with each acknowledgement.
    std::optional<protocol::StandsWalker> stand_state;

    // Interpolation delay: it carries over from match to match.
    double interpolation_delay = initial_interpolation_delay;
    std::optional<double> last_delay_step;

    // Prediction display.
    VisualBlend blend;
    /// Stands in for the current time in the local-unit queries (playback).
    std::optional<net::Clock::time_point> clock_override;

    // Movement shapes of the current arena.
    sim::ZizorShapes shapes;

    /// Connection statistics; the counters restart with each match.
    SessionStats stats;

    // Kept copies of server lists.
    std::optional<protocol::server::Welcome> welcome;
    /// The friends list (kind 9), searched by name by the requests.
    std::optional<protocol::server::Friends> player_roster;
    std::optional<protocol::PartyInfo> friends;
    std::optional<protocol::LoginLine> login_line;

    // Match recording.
    /// The current or last match's recorder.
    std::optional<MatchRecorder> recorder;
    /// The labels new recordings get; absent: matches are not recorded.
    std::optional<RecordingLabels> recording_labels;
    /// The frames of the last reception from a played world entry on, taken while no labels
    /// were set (the welcome that names the player may have come in the same reception);
    /// labels set before the next reception start the recording from them.
    std::vector<net::ReceivedMessage> unrecorded_entry;

    /// Whether tick events wait for the render tick to reach them.
    bool delay_tick_events = false;

    /// The last datagram received of each kind (at its index in `protocol::ServerDatagram`),
    /// decoded into again so that one of the same shape reuses its vectors: only read right
    /// after a decode into it succeeded.
    std::array<protocol::ServerDatagram, std::variant_size_v<protocol::ServerDatagram>>
        received_datagrams;
};

/// Where the player is: the world entry's seat decides.
[[nodiscard]] MatchState match_state(const GameSession& session);

/// The local unit's id while playing.
[[nodiscard]] std::optional<std::uint16_t> local_unit_id(const GameSession& session);

/// The match's newest snapshot, or null before its first: the one way every reader of the
/// world as the server last told it gets it.
[[nodiscard]] inline const protocol::Snapshot* newest_snapshot(
    const GameSession& session) noexcept {
    return session.match.snapshots.empty() ? nullptr : &session.match.snapshots.back();
}

/// Seconds from the epoch to an instant (0 when earlier).
[[nodiscard]] double seconds_since_epoch(const GameSession& session, net::Clock::time_point at);

/// The instant `t` seconds after the epoch.
[[nodiscard]] net::Clock::time_point instant_at(const GameSession& session, double t);

// --- Start ---

/// The build's source revision, 40 lower-case hexadecimal characters fixed at build time.
[[nodiscard]] std::string_view build_revision();

/// Makes a session without sending anything: the shapes of the first arena, not in a world.
[[nodiscard]] GameSession new_session(net::Connection connection,
                                      std::shared_ptr<const SessionContent> content,
                                      net::Clock::time_point epoch);

/// Makes a session and greets the server with the Hello (identity, build fingerprint,
/// protocol version, kept hero); the connection's error when the Hello cannot be sent.
[[nodiscard]] std::expected<GameSession, net::NetError> start_session(
    net::Connection connection, std::shared_ptr<const SessionContent> content,
    protocol::Identity identity, std::optional<std::uint8_t> kept_hero,
    net::Clock::time_point epoch);

/// Time since the server was last heard (or the last stall, whichever is later), floored at
/// zero; absent while not in a world.
[[nodiscard]] std::optional<double> time_since_heard(const GameSession& session,
                                                     net::Clock::time_point now);

}  // namespace vornhall::session
