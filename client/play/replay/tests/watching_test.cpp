// Watching: a request becomes a playback session in the network's slot, or a refusal that
// changes nothing; a live match is left with its leave request before the connection closes;
// leaving the replayed match's world puts the live rules back, and the client connects again.

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/orbit/orbit.hpp"
#include "client/play/replay/tests/replay_fixture.hpp"
#include "client/play/shared/clock.hpp"
#include "protocol/client_messages.hpp"
#include "session/requests.hpp"

namespace vornhall::play::replay::test {
namespace {

namespace fs = std::filesystem;

// Reads the connection's status, which is separate from the replay state behind `watching()`;
// tests check both because the two must begin and end together.
bool is_replaying(ReplayClient& client) {
    return std::holds_alternative<online::status::Replaying>(client.net().status);
}

/// The head of a recording file: the magic, the format `version` and a header length.
std::vector<std::uint8_t> head(std::uint32_t version, std::uint32_t header_length) {
    std::vector<std::uint8_t> bytes(session::recording_magic.begin(),
                                    session::recording_magic.end());
    // Both numbers are written as four bytes, lowest first: 1000 is 0x3E8 and becomes E8 03 00 00.
    // Nothing follows them, so a header length above zero promises bytes that the file does not
    // have.
    for (const std::uint32_t value : {version, header_length}) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }
    return bytes;
}

TEST(Watching, RefusalsShowAToastAndChangeNothing) {
    const std::string foreign =
        "That match was recorded on version 0.12. A replay plays only on the version that "
        "recorded it.";
    // A `latest` of nullopt leaves the client without any recording, which is a different refusal
    // from bytes that cannot be read.
    struct Case {
        const char* name;
        std::optional<std::vector<std::uint8_t>> latest;
        std::string toast;
    };
    const std::string text = "not a recording";
    // The cases fail at successive depths: no bytes, a wrong magic, a header cut short, a format
    // number above the known one, and a readable recording whose content hash is one off. The last
    // names the recording's own version label, "0.12", in its toast.
    const std::vector<Case> cases = {
        {"nothing recorded", std::nullopt,
         "No match recorded yet. Your arena matches are recorded as you play them."},
        {"another file", std::vector<std::uint8_t>(text.begin(), text.end()),
         "That recording can't be played: not a match recording."},
        {"a header longer than the file", head(2, 1000),
         "That recording can't be played: the recording is damaged."},
        {"a newer format", head(3, 0),
         "That recording can't be played: recorded in a newer format (3)."},
        {"other content", made_recording(fixture_hash + 1, {{0.0, match_entry()}}, 1.0, "0.12"),
         foreign},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayClient client;
        client.connect_welcomed();
        if (c.latest) {
            set_latest(client, *c.latest);
        }
        const SharedBytes before = client.last().bytes;
        client.watch();
        // The extra frame would show a refusal that repeats: there must still be one toast, and
        // the request must have been cleared although nothing was played.
        client.step();
        ASSERT_EQ(client.toasts().size(), 1u);
        EXPECT_EQ(client.toasts()[0], (Toast{c.toast, 5.0f, ToastKind::Bad}));
        EXPECT_EQ(client.watching(), nullptr);
        EXPECT_FALSE(client.world().resource<WatchRequested>().is_requested);
        EXPECT_EQ(
            client.net().status,
            online::ConnectionStatus{online::status::Connected{net::TransportKind::WebSocket}});
        EXPECT_EQ(client.last().bytes, before);
        EXPECT_EQ(client.state(), AppState::Lobby);
    }
}

TEST(Watching, RightAfterAMatchTheRecordingIsKeptAndPlayedFromTheLobby) {
    ReplayClient client;
    std::shared_ptr<net::TransportEnds> ends = client.connect_welcomed();
    client.enter_match(*ends);
    ASSERT_EQ(client.state(), AppState::Match);
    client.send(*ends, online::test::chat("gg"));
    // The scoreboard's button is pressed in the frame the final score arrives.
    client.world().resource<WatchRequested>().is_requested = true;
    client.send(*ends, match_over());

    ASSERT_NE(client.watching(), nullptr);
    // The session already replays, but `entered` stays false until the recording's own world entry
    // has been played. Until then, being outside a match must not be taken as having left the
    // replay.
    EXPECT_FALSE(client.watching()->entered);
    EXPECT_TRUE(is_replaying(client));
    ASSERT_TRUE(fs::exists(client.kept_file()));
    ASSERT_TRUE(client.last().bytes);
    EXPECT_EQ(::vornhall::test::read_file(client.kept_file()),
              std::string(client.last().bytes->begin(), client.last().bytes->end()));

    // The match's world is left for the lobby, where the replay enters its own match.
    client.step();
    client.step();
    EXPECT_EQ(client.state(), AppState::Match);
    ASSERT_NE(client.watching(), nullptr);
    EXPECT_TRUE(client.watching()->entered);
    // Playback holds every entry of the latest recording, so it was taken after the match's end
    // had been recorded and not from an earlier state.
    EXPECT_EQ(client.watching()->recording->entries.size(),
              session::read_recording(*client.last().bytes)->entries.size());
}

TEST(Watching, FromAMatchTheLeaveRequestGoesBeforeTheConnectionCloses) {
    ReplayClient client;
    std::shared_ptr<net::TransportEnds> ends = client.connect_welcomed();
    client.enter_match(*ends);
    ASSERT_EQ(client.state(), AppState::Match);
    client.send(*ends, online::test::chat("still playing"));
    (void)online::test::take_reliable(*ends);
    ecs::LogCapture logs;
    client.watch();

    // The server hears the leave request, then the connection ends.
    const std::vector<std::vector<std::uint8_t>> sent = online::test::take_reliable(*ends);
    ASSERT_FALSE(sent.empty());
    // Only the last message is compared, as encoded bytes, so other messages may go out before the
    // leave request but none after it.
    EXPECT_EQ(sent.back(), protocol::encode_client_message(
                               protocol::ClientMessage{protocol::client::LeaveWorld{}}));
    // The queue was drained above, so what remains is the channel's own state. Ended, rather than
    // merely empty, shows that the client's side was closed after the leave request could still be
    // read.
    EXPECT_TRUE(std::holds_alternative<net::ChannelPoll>(ends->outbound.try_receive()));
    EXPECT_EQ(std::get<net::ChannelPoll>(ends->outbound.try_receive()), net::ChannelPoll::Ended);

    // The recording so far, without its end, is kept and played.
    ASSERT_TRUE(fs::exists(client.kept_file()));
    const std::vector<std::uint8_t> kept = *client.last().bytes;
    const std::expected<session::Recording, session::RecordingError> read =
        session::read_recording(kept);
    ASSERT_TRUE(read.has_value());
    // The match was still running when its recording was taken, so no end record had been written.
    // Such a recording must still be readable and playable.
    EXPECT_FALSE(std::holds_alternative<protocol::record::End>(read->entries.back()));
    EXPECT_EQ(logs.count("watching a replay: "), 1);

    // Leaving the live match's world does not end the replay that is starting.
    client.step();
    // This is the live world being left, with the replay not yet entered. Ending the replay on any
    // arrival in the lobby would stop it here, one frame before its own match begins.
    EXPECT_EQ(client.state(), AppState::Lobby);
    ASSERT_NE(client.watching(), nullptr);
    EXPECT_TRUE(is_replaying(client));
    client.step();
    EXPECT_EQ(client.state(), AppState::Match);
    EXPECT_TRUE(client.watching()->entered);
}

TEST(Watching, OnlyOneReplayRuns) {
    ReplayClient client;
    client.connect_welcomed();
    set_latest(client, busy_recording(5));
    ecs::LogCapture logs;
    // The request is a flag and not a queue, so asking twice within a frame is one request.
    client.world().resource<WatchRequested>().is_requested = true;
    client.world().resource<WatchRequested>().is_requested = true;
    client.step();
    ASSERT_NE(client.watching(), nullptr);
    // A restarted playback would have a new start time, so the unchanged value below proves that
    // the first replay went on.
    const net::Clock::time_point started = client.watching()->playback.start;
    client.steps(3);
    // A request during a replay is used up without a toast or a log line; left set, it could start
    // another replay once this one ends.
    client.watch();
    client.steps(3);
    EXPECT_EQ(logs.count("watching a replay: "), 1);
    EXPECT_EQ(client.watching()->playback.start, started);
    EXPECT_FALSE(client.world().resource<WatchRequested>().is_requested);
    EXPECT_TRUE(client.toasts().empty());
}

TEST(Watching, LeavingTheReplayPutsTheLiveRulesBackAndReconnects) {
    ReplayClient client;
    client.connect_welcomed();
    // Counted after the first connection is up, so that the difference at the end is the reconnect
    // alone.
    const int attempts = client.net_app().script->attempt_count();
    set_latest(client, busy_recording(5));
    client.watch();
    client.steps(30);
    ASSERT_EQ(client.state(), AppState::Match);
    ASSERT_TRUE(client.watching()->entered);
    EXPECT_TRUE(is_clock_overridden(client.net()));
    // Speed, pause and each part of the camera direction are moved off their live values first,
    // since a reset that skipped one of them would otherwise go unnoticed.
    client.watching()->speed = 2.0f;
    client.watching()->paused = true;
    client.world().resource<Directed>() =
        Directed{transform::Transform{}, CameraAngles{1, 2, 3}, std::uint16_t{4}, true};
    // The replay's pause reaches the client's clock in a frame, so it has to be seen there before
    // its removal can mean anything.
    client.step();
    ASSERT_TRUE(client.time().is_paused());

    // The lobby's leave flow: the session is told, the lobby is asked for.
    session::leave_world(*client.net().session);
    client.net_app().request(AppState::Lobby);
    client.step();
    EXPECT_EQ(client.state(), AppState::Lobby);
    EXPECT_EQ(client.watching(), nullptr);
    EXPECT_FALSE(is_clock_overridden(client.net()));
    EXPECT_FALSE(client.time().is_paused());
    EXPECT_EQ(client.time().relative_speed(), 1.0);
    const Directed& directed = client.world().resource<Directed>();
    EXPECT_FALSE(directed.pose || directed.angles || directed.follow || directed.swing);
    // The playback session is gone; entering the lobby connects again.
    EXPECT_FALSE(is_replaying(client));
    EXPECT_TRUE(client.net_app().settle());
    // Exactly one more attempt: leaving the replay and entering the lobby must not each open a
    // connection.
    EXPECT_EQ(client.net_app().script->attempt_count(), attempts + 1);
    ASSERT_TRUE(client.net().session.has_value());
    EXPECT_EQ(client.net().status,
              online::ConnectionStatus{online::status::Connected{net::TransportKind::WebSocket}});
}

TEST(Watching, ARecordingThatEndsBeforeItsMatchEndsTheReplayAndReconnects) {
    std::vector<std::uint8_t> header_only = made_recording(fixture_hash, {}, 0.0);
    // Cuts the file right after its header. The header starts at byte 16, behind the magic, the
    // version and the length, and its length begins at byte 12. Only the lowest length byte is
    // read, which holds as long as the header is shorter than 256 bytes.
    header_only.resize(16 + header_only[12]);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"no records", header_only},
        {"no world entry", made_recording(fixture_hash, {{0.2, online::test::chat("hi")}}, 0.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayClient client;
        client.connect_welcomed();
        const int attempts = client.net_app().script->attempt_count();
        set_latest(client, c.bytes);
        client.watch();
        // The frames have to carry playback past the 0.5 s of the second case, since the missing
        // world entry is known only once the records run out.
        client.steps(60);
        EXPECT_EQ(client.watching(), nullptr);
        ASSERT_EQ(client.toasts().size(), 1u);
        // The toast is the one for a damaged file, but it comes later than the refusals: these
        // headers are accepted, so the live connection has already been given up and one new
        // attempt must follow.
        EXPECT_EQ(client.toasts()[0].text,
                  "That recording can't be played: the recording is damaged.");
        EXPECT_FALSE(is_clock_overridden(client.net()));
        EXPECT_EQ(client.state(), AppState::Lobby);
        EXPECT_TRUE(client.net_app().settle());
        EXPECT_EQ(client.net_app().script->attempt_count(), attempts + 1);
        EXPECT_FALSE(is_replaying(client));
    }
}

TEST(Watching, AReplayWhoseSessionWasClosedElsewhereEnds) {
    ReplayClient client;
    client.connect_welcomed();
    set_latest(client, busy_recording(5));
    client.watch();
    ASSERT_NE(client.watching(), nullptr);
    // Signing out closes every connection, the playback session's too.
    client.net_app().go(AppState::SignIn);
    client.net_app().go(AppState::Lobby);
    client.step();
    // The replay state notices in the next frame that its session is gone and clears itself, clock
    // override included. Left behind, it would count as a running replay and block the request
    // below.
    EXPECT_EQ(client.watching(), nullptr);
    EXPECT_FALSE(is_clock_overridden(client.net()));

    client.watch();
    EXPECT_NE(client.watching(), nullptr) << "watching works again";
}

TEST(Watching, TheExportChoicesStartWithTheirDefaultsAndOutliveReplays) {
    ReplayClient client;
    const ExportChoice fresh = client.world().resource<ExportChoice>();
    // `ExportChoice` is filled by position, so a field added or moved in it changes what these
    // values mean here and in `chosen` below.
    EXPECT_EQ(fresh, (ExportChoice{std::nullopt, std::nullopt, 60, false, false,
                                   export_span::whole_match, true, 0}));
    EXPECT_EQ(export_sizes[fresh.size].label, "1080p");
    EXPECT_EQ(export_frame_size(fresh.size), (FrameSize{1920, 1080}));
    // The vertical size is the same frame with its sides swapped.
    EXPECT_EQ(export_frame_size(vertical_size), (FrameSize{1080, 1920}));
    EXPECT_FALSE(client.world().has_resource<SavingVideo>());

    client.connect_welcomed();
    set_latest(client, busy_recording(3));
    client.watch();
    client.steps(10);
    // All but the fourth value differ from the defaults, so falling back to a fresh choice would
    // show.
    const ExportChoice chosen{2.5, 4.0, 30, false, true, export_span::clip, false, 2};
    client.world().resource<ExportChoice>() = chosen;
    client.net_app().request(AppState::Lobby);
    client.step();
    ASSERT_EQ(client.watching(), nullptr);
    // The reconnect has to finish before the next watch, which then starts from a connected lobby
    // as the first one did.
    ASSERT_TRUE(client.net_app().settle());
    client.watch();
    client.steps(10);
    ASSERT_NE(client.watching(), nullptr);
    // The choice has now been through the end of one replay and the start of another, either of
    // which could have reset it.
    EXPECT_EQ(client.world().resource<ExportChoice>(), chosen);
}

}  // namespace
}  // namespace vornhall::play::replay::test
