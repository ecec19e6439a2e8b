// A scripted match is played live with recording on, then its recording is played back
// through a fresh session: every poll must give the same events and the same unit states.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/compact.hpp"
#include "session/poll.hpp"
#include "session/recorder.hpp"
#include "session/replay.hpp"
#include "session/snapshots.hpp"
#include "session/tests/support/wired_session.hpp"

namespace vornhall::session {
namespace {

/// An event as comparable text: its kind and its payload's bytes.
std::string describe(const SessionEvent& event) {
    // The kind and a colon lead the text, which lets the scripted test count one kind by its
    // prefix. A payload that is neither a server message nor text adds nothing more.
    std::string out = std::to_string(event.kind) + ":";
    if (const auto* message = std::get_if<protocol::ServerMessage>(&event.payload)) {
        // Comparing the encoded bytes covers each encoded field without an equality operator for
        // the message types.
        for (std::uint8_t b : protocol::encode_server_message(*message)) {
            out += std::to_string(b) + ",";
        }
    } else if (const auto* text = std::get_if<std::string>(&event.payload)) {
        out += *text;
    }
    return out;
}

/// What one poll showed.
struct Seen {
    std::vector<std::string> events;
    std::optional<UnitSample> other;
    // Position, height and facing of the local unit, or empty while the session has none to show.
    std::optional<std::array<float, 5>> local;
    std::uint64_t snapshots = 0;
    std::optional<double> rtt;
    double input_lead = 0.0;
    double delay = 0.0;
    MatchState state = MatchState::NotInWorld;
    /// The input frames kept for sending, encoded.
    std::vector<std::uint8_t> inputs;
    // Part of the comparison because a jump must be noted at the same tick in both runs.
    std::optional<std::uint64_t> last_jump_tick;

    // The defaulted operator takes in new fields by itself. It compares floats exactly, so
    // playback has to do the same arithmetic on the same times as the live run.
    friend bool operator==(const Seen&, const Seen&) = default;
};

Seen seen(const GameSession& session, const std::vector<SessionEvent>& events,
          net::Clock::time_point now) {
    // Meant to be called right after the poll that returned the events and with the same instant,
    // because both unit states are sampled at that time.
    Seen s;
    for (const SessionEvent& e : events) {
        s.events.push_back(describe(e));
    }
    s.other = interpolated_unit_state(session, 9, now);
    if (auto local = local_unit_state(session, now)) {
        const DisplayState& d = local->first;
        s.local =
            std::array<float, 5>{d.position.x, d.position.y, d.height, d.facing.x, d.facing.y};
    }
    s.snapshots = session.stats.snapshots;
    s.rtt = session.stats.rtt;
    s.input_lead = session.stats.input_lead;
    s.delay = session.interpolation_delay;
    s.state = match_state(session);
    // The kept frames are wrapped in an ordinary input datagram so that the protocol encoder turns
    // them into comparable bytes.
    protocol::client::Input kept;
    for (std::size_t i = 0; i < session.match.input_history.size(); ++i) {
        kept.inputs.push_back(session.match.input_history[i]);
    }
    // The early frame is held outside the history. It is appended last, so a difference in it
    // alone still shows.
    if (session.match.early_frame) {
        kept.inputs.push_back(*session.match.early_frame);
    }
    s.inputs = protocol::encode_client_datagram(kept);
    s.last_jump_tick = session.match.last_jump_tick;
    return s;
}

protocol::UnitUpdate full_unit(std::uint16_t id, std::int16_t x, std::int16_t y) {
    // Each field is assigned, also where its value is empty, so the update does not depend on
    // anything sent earlier.
    protocol::UnitUpdate unit;
    unit.id = id;
    unit.position = protocol::Point16{x, y};
    unit.height = 0;
    unit.facing = protocol::Facing{127, 0};
    unit.health = 100;
    unit.max_health = 100;
    unit.resource = 0;
    unit.pools = std::vector<std::uint32_t>{};
    unit.runes = std::vector<protocol::Rune>{};
    unit.cast = std::optional<protocol::Cast>{};
    unit.auras = std::vector<protocol::UnitAura>{};
    unit.twelfth = std::optional<std::uint32_t>{};
    unit.target = std::optional<std::uint16_t>{};
    unit.in_combat = false;
    unit.fifteenth = false;
    unit.utilities = std::vector<protocol::UtilityState>{};
    return unit;
}

/// The server's whole world at `tick`: the local unit 7 drifting east, unit 9 walking north.
protocol::SnapshotDelta world_at(std::uint64_t tick, std::optional<std::uint64_t> acked) {
    // The number of ticks since the match entry. The script ends at tick 3120, so k stays at or
    // below 120 and the products below fit 16 bits.
    const auto k = static_cast<std::int16_t>(tick - 3000);
    protocol::SnapshotDelta delta;
    delta.tick = tick;
    delta.phase = protocol::MatchPhase{protocol::phase::Open{0}};
    delta.list_a = std::vector<protocol::EntryA>{};
    delta.ground = std::vector<protocol::GroundObject>{};
    protocol::OwnState own;
    own.unit = 7;
    // Own state is in metres and unit updates are in hundredths, and both must name the same
    // place: at k = 40 this is 2.0 and the update for unit 7 says 200.
    own.position = {static_cast<float>(k) * 0.05f, 0.0f};
    own.facing = {1.0f, 0.0f};
    // Tells the client which input the server has used up; it stays empty until the script has one
    // to acknowledge.
    own.last_input = acked;
    delta.own = std::optional<protocol::OwnState>{own};
    delta.units = {full_unit(7, static_cast<std::int16_t>(k * 5), 0),
                   full_unit(9, 300, static_cast<std::int16_t>(k * 20))};
    return delta;
}

/// The player's input at frame `f` of the script.
InputState input_at(int f) {
    InputState input;
    // The first second walks straight east. The next one walks diagonally with a fixed aim and a
    // target, and after frame 120 the unit gets no movement, so starting, turning and stopping all
    // occur.
    if (f < 60) {
        input.move = {1.0f, 0.0f};
    } else if (f < 120) {
        input.move = {0.6f, 0.8f};
        input.aim = sim::Vec2{1.0f, 0.0f};
        input.target = 9;
    }
    // True for a single frame, in the middle of the diagonal walk.
    input.jump = f == 90;
    return input;
}

// Four seconds at 60 polls a second.
constexpr int last_frame = 240;

TEST(Playback, AScriptedMatchPlaysBackToTheSameEventsAndUnitStates) {
    test::WiredSession live;
    GameSession& session = live.session;
    // Set before the world entry arrives, because that entry is what starts the recording.
    session.recording_labels = RecordingLabels{"1.2.3", "ranked"};
    // Polls run at 60 a second. Snapshots come on even frames, which makes 30 a second, the tick
    // rate.
    const auto t_of = [](int f) { return 1.0 + f / 60.0; };

    (void)poll_session(session, live.at(t_of(0)), {});
    // The second argument is the arrival time. Both messages arrive 4 ms before the poll of frame
    // 1, which takes them in together.
    live.send(test::hero_entry(3000, 7), t_of(1) - 0.004);
    protocol::RosterEntry seat;
    seat.unit = 7;
    seat.class_id = 0;
    live.send(protocol::server::UnitRoster{{seat}}, t_of(1) - 0.004);

    std::vector<Seen> live_seen;
    // The exact poll instants are kept so that playback can be polled at the same moments.
    std::vector<net::Clock::time_point> poll_instants;
    std::vector<protocol::client::Ping> pings;
    std::uint64_t tick = 3000;
    // Newest input tick the scripted server has seen; it is learned from the datagrams the session
    // sends.
    std::optional<std::uint64_t> newest_input;
    bool was_jump_noted = false;
    for (int f = 1; f <= last_frame; ++f) {
        const double t = t_of(f);
        if (f > 1 && f % 2 == 0) {
            ++tick;
            std::optional<std::uint64_t> acked;
            // The acknowledgement trails the newest input by three ticks, so some frames stay
            // unacknowledged. The check keeps the unsigned subtraction from wrapping round.
            if (newest_input && *newest_input >= 3) {
                acked = *newest_input - 3;
            }
            // Snapshots arrive 5 ms, events 3 ms and pongs 1 ms before the poll, so each kind has
            // its own arrival time and the order is fixed.
            live.send_datagram(world_at(tick, acked), t - 0.005);
            if (f % 20 == 0) {
                live.send(protocol::server::Events{tick, {protocol::event::Ready{9}}}, t - 0.003);
            }
        }
        // These pings were sent by the previous poll, so the measured round trip is one frame less
        // 1 ms, about 15.7 ms.
        for (const protocol::client::Ping& ping : pings) {
            live.send_datagram(protocol::Pong{ping.seq, ping.client_time, tick, 0.5f, 1000},
                               t - 0.001);
        }
        // Cleared so that each ping is answered once.
        pings.clear();
        if (f == 100) {
            queue_action(session, protocol::action::CastSpell{3, 9});
        }
        const net::Clock::time_point now = live.at(t);
        std::vector<SessionEvent> events = poll_session(session, now, input_at(f));
        // Recorded after the poll and with the same instant, in the same order on each frame.
        record_camera(session, static_cast<float>(f) * 0.001f, 0.5f, 10.0f, now);
        live_seen.push_back(seen(session, events, now));
        // Collected over the whole run, so the check at the end does not need the value to be
        // still set then.
        was_jump_noted = was_jump_noted || session.match.last_jump_tick.has_value();
        poll_instants.push_back(now);
        // Decoding what the session sent is how the script learns of pings and inputs; it answers
        // them on the next frame.
        for (const test::Sent& sent : live.take_sent()) {
            auto datagram = protocol::decode_compact<protocol::ClientDatagram>(sent.bytes);
            ASSERT_TRUE(datagram.has_value());
            if (auto* ping = std::get_if<protocol::client::Ping>(&*datagram)) {
                pings.push_back(*ping);
            } else if (auto* input = std::get_if<protocol::client::Input>(&*datagram)) {
                // The last frame in the datagram is the newest, and the list must not be empty.
                newest_input = input->inputs.back().tick;
            }
        }
    }
    // Leaving the world closes the recording, so the bytes are read only after this poll.
    live.send(protocol::server::LeftWorld{}, t_of(last_frame + 1) - 0.002);
    (void)poll_session(session, live.at(t_of(last_frame + 1)), {});
    ASSERT_EQ(match_state(session), MatchState::NotInWorld);

    // The match was lively: snapshots, pongs, the action and the jump all happened.
    EXPECT_GT(live_seen.back().snapshots, 100u);
    EXPECT_TRUE(live_seen.back().rtt);
    std::size_t tick_event_polls = 0;
    std::size_t local_polls = 0;
    for (const Seen& s : live_seen) {
        // The colon belongs to the prefix, so a longer kind number that starts with 21 is not
        // counted. The script sends 12 such events, on frames 20 to 240.
        tick_event_polls +=
            std::count_if(s.events.begin(), s.events.end(),
                          [](const std::string& e) { return e.starts_with("21:"); });
        local_polls += s.local.has_value() ? 1 : 0;
    }
    EXPECT_GE(tick_event_polls, 10u);
    EXPECT_TRUE(was_jump_noted);
    EXPECT_GT(local_polls, 200u);
    // Index 100 is frame 101. The optionals are asserted here because the next lines read through
    // them.
    ASSERT_TRUE(live_seen[100].local && live_seen[200].local && live_seen[100].other);
    // The scene has to change between the two polls, otherwise equal results in playback would
    // prove little.
    EXPECT_NE((*live_seen[100].local)[0], (*live_seen[200].local)[0]);
    EXPECT_NE(live_seen[100].other, live_seen[200].other);

    // A span owns nothing, so it is parsed while the live session is still there.
    std::optional<std::span<const std::uint8_t>> bytes = finished_recording(session);
    ASSERT_TRUE(bytes);
    std::expected<Recording, RecordingError> read = read_recording(*bytes);
    ASSERT_TRUE(read.has_value());
    // Shared ownership lets the playback and the checks below use one unchanging recording.
    const auto recording = std::make_shared<const Recording>(std::move(*read));
    ASSERT_TRUE(std::holds_alternative<protocol::record::Message>(recording->entries.front()));
    // The recording opens with the very bytes of the world entry, which is what lets a new session
    // enter the match from the recording alone.
    EXPECT_EQ(std::get<protocol::record::Message>(recording->entries.front()).bytes,
              protocol::encode_server_message(test::hero_entry(3000, 7)));
    ASSERT_TRUE(std::holds_alternative<protocol::record::End>(recording->entries.back()));
    EXPECT_FALSE(camera_track(*recording).empty());

    const net::Clock::time_point started_at = session.recorder->started_at;
    // The new epoch lies five hours later, so a result that depended on absolute time would differ
    // from the live one.
    const net::Clock::time_point epoch2 = live.epoch + std::chrono::hours(5);
    StartedPlayback played = start_playback(recording, test::wired_content(), epoch2);
    for (std::size_t i = 0; i < poll_instants.size(); ++i) {
        // Playback time is in seconds since the recording started, which was the arrival of the
        // world entry. The poll of frame 1 came 4 ms later, so it is 4,000,000 ns, or 0.004.
        const double rel = static_cast<double>(record_time(started_at, poll_instants[i])) / 1e9;
        // The instants are replayed in live order, since playback only moves forward.
        std::vector<SessionEvent> events = advance_playback(played.playback, played.session, rel);
        const net::Clock::time_point now = epoch2 + (poll_instants[i] - live.epoch);
        // Exact equality: the way through seconds as a double has to end on the same clock
        // instant, or sampled positions could differ slightly.
        ASSERT_EQ(playback_instant(played.playback), now) << i;
        const Seen replayed = seen(played.session, events, now);
        // Events and the two unit states are compared first so that a failure names the part that
        // differs; the whole comparison below covers the rest.
        ASSERT_EQ(replayed.events, live_seen[i].events) << "poll " << i;
        ASSERT_EQ(replayed.other, live_seen[i].other) << "poll " << i;
        ASSERT_EQ(replayed.local, live_seen[i].local) << "poll " << i;
        ASSERT_EQ(replayed, live_seen[i]) << "poll " << i;
    }
    // Playback leaves the recorded world exit out and keeps polling past the end.
    const double end = replay_length(*recording);
    std::vector<SessionEvent> tail = advance_playback(played.playback, played.session, end + 1.0);
    EXPECT_EQ(match_state(played.session), MatchState::Playing);
    for (const SessionEvent& e : tail) {
        EXPECT_NE(e.kind, event_kind::world_left);
    }
    EXPECT_NEAR(played.playback.time, end + 1.0, 1e-12);
    // Going back plays nothing new.
    const std::size_t cursor = played.playback.cursor;
    (void)advance_playback(played.playback, played.session, 0.5);
    // An earlier time moves neither the cursor nor the time, so no entry is delivered twice.
    EXPECT_EQ(played.playback.cursor, cursor);
    EXPECT_NEAR(played.playback.time, end + 1.0, 1e-12);
}

TEST(Playback, RecordingFollowsTheLabelsAndTheConnection) {
    test::WiredSession live;
    GameSession& session = live.session;
    // Without labels nothing is recorded; labels set after a later reception do not go back
    // to that world entry.
    live.send(test::hero_entry(3000, 7), 0.9);
    (void)poll_session(session, live.at(1.0), {});
    EXPECT_FALSE(session.recorder);
    (void)poll_session(session, live.at(1.05), {});
    // Labels on: the next world entry starts a recording; the town is not recorded.
    set_recording_labels(session, RecordingLabels{"v", "l"}, live.at(1.1));
    protocol::server::EnterWorld town = test::hero_entry(3100, 7);
    // Same entry as the others except for this flag, so the flag alone decides that nothing is
    // recorded.
    town.town = true;
    live.send(town, 1.15);
    (void)poll_session(session, live.at(1.2), {});
    EXPECT_FALSE(session.recorder);
    live.send(test::hero_entry(3200, 7), 1.25);
    (void)poll_session(session, live.at(1.3), {});
    ASSERT_TRUE(is_recording(session));
    // The start is the arrival time of the entry, 1.25, and not the time of the poll that handled
    // it.
    EXPECT_EQ(session.recorder->started_at, live.at(1.25));
    // A second world entry ends the running recording and starts the next.
    live.send(test::hero_entry(3250, 7), 1.4);
    (void)poll_session(session, live.at(1.45), {});
    ASSERT_TRUE(is_recording(session));
    EXPECT_EQ(session.recorder->started_at, live.at(1.4));
    // Labels off: the end record at once, and only once.
    set_recording_labels(session, std::nullopt, live.at(2.0));
    EXPECT_FALSE(is_recording(session));
    const std::size_t size = session.recorder->bytes.size();
    set_recording_labels(session, std::nullopt, live.at(3.0));
    // Switching off again at 3.0 adds no bytes, so the first end record keeps its time.
    EXPECT_EQ(session.recorder->bytes.size(), size);
    std::expected<Recording, RecordingError> read = read_recording(*finished_recording(session));
    ASSERT_TRUE(read.has_value());
    // Start of the recording counted from the session's epoch: 1.4 s. It belongs to the second
    // entry, whose recording replaced the first.
    EXPECT_EQ(read->header.session_ns, 1'400'000'000u);
    EXPECT_EQ(read->header.zizor.value, 1);
    EXPECT_EQ(read->header.version, "v");
    EXPECT_EQ(read->header.label, "l");
    // From the start at 1.4 to labels off at 2.0 is 0.6 s.
    EXPECT_EQ(std::get<protocol::record::End>(read->entries.back()).time, 600'000'000u);
    EXPECT_EQ(std::get<protocol::record::Message>(read->entries.front()).bytes,
              protocol::encode_server_message(test::hero_entry(3250, 7)));
    // A recording running when the connection closes gets its end record.
    set_recording_labels(session, RecordingLabels{"v", "l"}, live.at(3.0));
    live.send(test::hero_entry(3300, 7), 3.05);
    (void)poll_session(session, live.at(3.1), {});
    ASSERT_TRUE(is_recording(session));
    // The report goes into the inbound queue like other traffic, so the session learns of the
    // close at its next poll.
    net::push_closed_report(live.ends.inbound, "the peer closed the connection");
    std::vector<SessionEvent> events = poll_session(session, live.at(3.2), {});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, event_kind::closed);
    EXPECT_FALSE(is_recording(session));
    read = read_recording(*finished_recording(session));
    ASSERT_TRUE(read.has_value());
    // The end is stamped with the poll at 3.2, which is 0.15 s after the entry at 3.05.
    EXPECT_EQ(std::get<protocol::record::End>(read->entries.back()).time, 150'000'000u);
}

TEST(Playback, LabelsSetRightAfterTheEntrysReceptionRecordThatMatch) {
    // The welcome (which names the player) and the world entry came in one reception, so the
    // labels could only be set after it.
    test::WiredSession live;
    GameSession& session = live.session;
    const protocol::ServerMessage chat{protocol::ChatLine{}};
    live.send(test::hero_entry(3000, 7), 0.9);
    // Arrives between the entry and the poll, so the later recording has to contain it too.
    live.send(chat, 0.95);
    (void)poll_session(session, live.at(1.0), {});
    ASSERT_FALSE(session.recorder);
    set_recording_labels(session, RecordingLabels{"v", "l"}, live.at(1.02));
    ASSERT_TRUE(is_recording(session));
    // The recording is dated back to the entry's arrival, although the labels came 0.12 s later.
    EXPECT_EQ(session.recorder->started_at, live.at(0.9));
    live.send(chat, 1.1);
    (void)poll_session(session, live.at(1.2), {});
    set_recording_labels(session, std::nullopt, live.at(1.3));
    std::expected<Recording, RecordingError> read = read_recording(*finished_recording(session));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->header.label, "l");
    EXPECT_EQ(read->header.session_ns, 900'000'000u);
    std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> messages;
    for (const protocol::RecordingRecord& entry : read->entries) {
        if (const auto* message = std::get_if<protocol::record::Message>(&entry)) {
            messages.emplace_back(message->time, message->bytes);
        }
    }
    // Times count from the entry at 0.9: the chat at 0.95 is at 50 ms and the one at 1.1 at 200
    // ms. Each message appears once, whether it came before or after the labels.
    const std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> expected{
        {0, protocol::encode_server_message(test::hero_entry(3000, 7))},
        {50'000'000, protocol::encode_server_message(chat)},
        {200'000'000, protocol::encode_server_message(chat)},
    };
    EXPECT_EQ(messages, expected);

    // A town entry is not recorded however the labels come.
    protocol::server::EnterWorld town = test::hero_entry(3100, 7);
    town.town = true;
    live.send(town, 2.0);
    (void)poll_session(session, live.at(2.1), {});
    set_recording_labels(session, std::nullopt, live.at(2.15));
    // Labels set straight after the reception take the same backdated path as above, which has to
    // refuse a town as well.
    set_recording_labels(session, RecordingLabels{"v", "l"}, live.at(2.2));
    EXPECT_FALSE(is_recording(session));
}

/// A recording built by hand: its entries in the order given.
std::shared_ptr<const Recording> recording_of(std::vector<protocol::RecordingRecord> entries) {
    auto recording = std::make_shared<Recording>();
    // The recorded match began 2 s into its session. Playback starts 2 s after its epoch to match,
    // and entry times count from there.
    recording->header.session_ns = 2'000'000'000;
    recording->entries = std::move(entries);
    return recording;
}

protocol::record::Message frame_record(std::uint64_t ns, const protocol::ServerMessage& message) {
    return protocol::record::Message{ns, true, protocol::encode_server_message(message)};
}

TEST(Playback, FramesRecordedBeforeADueInputComeFirstAndTheWorldExitIsLeftOut) {
    // Entries are played in list order up to an input that is due, and their time stamps do not
    // reorder them.
    const std::shared_ptr<const Recording> recording = recording_of({
        frame_record(0, test::hero_entry(3000, 7)),
        // Recorded before the input at 1 s, though stamped later: delivered before it.
        frame_record(1'500'000'000, protocol::server::Welcome{"late", false}),
        protocol::record::Input{1'000'000'000, std::nullopt, std::nullopt},
        frame_record(2'000'000'000, protocol::server::LeftWorld{}),
        protocol::record::Input{3'000'000'000, std::nullopt, std::nullopt},
        protocol::record::End{3'000'000'000},
    });
    const net::Clock::time_point epoch = net::Clock::time_point{} + std::chrono::hours(1);
    StartedPlayback played = start_playback(recording, test::wired_content(), epoch);
    EXPECT_EQ(played.playback.start, epoch + std::chrono::seconds(2));
    std::vector<SessionEvent> events = play_entries_until(played.playback, played.session, 0.5);
    EXPECT_TRUE(events.empty());  // the entry is in the connection, but nobody polled yet
    // Only the first entry was delivered. No input is due at 0.5 s, and it is the input records
    // that cause polls here.
    EXPECT_EQ(played.playback.cursor, 1u);
    events = play_entries_until(played.playback, played.session, 1.0);
    // The input at 1 s polls once and takes in both frames, the one stamped 1.5 s included.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, event_kind::world_entered);
    EXPECT_EQ(events[1].kind, event_kind::welcome);
    // Start at 2 s plus the input's 1 s gives 3 s after the epoch.
    EXPECT_EQ(played.session.clock_override, epoch + std::chrono::seconds(3));
    // Tick 3000 is 100 s, plus 0.075 s. The 3.0 taken off is the time of the poll, not the 2.0 at
    // which the entry arrived.
    EXPECT_NEAR(played.session.clock.clock_offset, 100.075 - 3.0, 1e-9);
    // The world exit is not fed; the last input polls at exactly 3 s, so no extra poll.
    events = play_entries_until(played.playback, played.session, 3.0);
    EXPECT_EQ(match_state(played.session), MatchState::Playing);
    // The cursor also passes the skipped world exit and the end record, so neither holds up
    // playback.
    EXPECT_EQ(played.playback.cursor, recording->entries.size());
    // 2 s of start plus the last input at 3 s.
    EXPECT_EQ(played.session.last_poll, 5.0);
    events = advance_playback(played.playback, played.session, 3.1);
    // With no entries left, advancing polls at the requested time itself: 2 + 3.1.
    EXPECT_EQ(played.session.last_poll, 5.1);
    EXPECT_EQ(playback_instant(played.playback), epoch + std::chrono::milliseconds(5100));
    (void)advance_playback(played.playback, played.session, std::nan(""));
    // A time that is not a number changes nothing. If it were stored, later comparisons with it
    // would be false and playback could not go on.
    EXPECT_EQ(played.playback.time, 3.1);
}

}  // namespace
}  // namespace vornhall::session
