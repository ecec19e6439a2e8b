#pragma once
// Test support for the replay: a headless client (the network fixture's app, so the play
// plugin with the replay plugin) with a private cache folder, a manual network clock and a
// manual frame clock stepped together, the refusal toasts it wrote, and recordings made to
// order: the messages a server would have sent, at chosen seconds of the recording.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"

#include "client/online/tests/net_fixture.hpp"
#include "client/play/net_content.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/toolkit/toast.hpp"
#include "protocol/server_messages.hpp"
#include "session/recorder.hpp"
#include "session/replay.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::replay::test {

using namespace std::chrono_literals;

/// Every `Toast` written, in order (resource).
struct Toasts {
    std::vector<Toast> written;
};

inline void collect_toasts(ecs::MessageReader<Toast> in, ecs::ResMut<Toasts> out) {
    for (const Toast& toast : in.read()) {
        out->written.push_back(toast);
    }
}

/// Every `Jumped` written (resource).
struct Jumps {
    int count = 0;
};

inline void count_jumps(ecs::MessageReader<Jumped> in, ecs::ResMut<Jumps> out) {
    for (const Jumped& jumped : in.read()) {
        (void)jumped;
        out->count += 1;
    }
}

/// How a test client is made.
struct ClientOptions {
    /// The built-in content (recordings of the scripted server play); else the network
    /// fixture's small content with the content hash 42.
    bool builtin_content = false;
};

/// A headless client whose frames the test steps.
class ReplayClient {
public:
    /// `cache` as for `NetApp`: a client made on another's folder is that client restarted.
    explicit ReplayClient(ClientOptions options = {},
                          std::shared_ptr<::vornhall::test::TempDir> cache = nullptr)
        : app_(
              online::test::test_account(), online::test::NetApp::default_options(), true,
              [&](ecs::App& made) {
                  frames_ = &ecs::use_manual_clock(made);
                  if (options.builtin_content) {
                      made.insert_resource(play::net_content(*scripted::builtin_pack()));
                  }
                  made.init_resource<Toasts>()
                      .init_resource<Jumps>()
                      .add_systems(ecs::Update, collect_toasts)
                      .add_systems(ecs::Update, count_jumps);
              },
              std::move(cache)) {}
    ReplayClient(const ReplayClient&) = delete;
    ReplayClient& operator=(const ReplayClient&) = delete;

    [[nodiscard]] online::test::NetApp& net_app() { return app_; }
    [[nodiscard]] ecs::App& app() { return app_.app(); }
    [[nodiscard]] ecs::World& world() { return app_.app().world(); }
    [[nodiscard]] online::NetState& net() { return app_.net(); }
    [[nodiscard]] AppState state() { return app_.state(); }
    [[nodiscard]] LastRecording& last() { return world().resource<LastRecording>(); }
    [[nodiscard]] Watching* watching() { return world().get_resource<Watching>(); }
    [[nodiscard]] std::vector<Toast>& toasts() { return world().resource<Toasts>().written; }
    [[nodiscard]] ecs::Time& time() { return world().resource<ecs::Time>(); }
    [[nodiscard]] std::filesystem::path kept_file() const {
        return app_.cache_folder() / "replays" / "last.kyrreplay";
    }
    [[nodiscard]] net::Clock::time_point now() const { return app_.now(); }

    /// Runs one frame `by` after the last on both clocks (`before_frame` sees the new time).
    void step(std::chrono::nanoseconds by = 16'666'667ns) {
        app_.advance(by);
        frames_->advance(by);
        if (before_frame) {
            before_frame(app_.now());
        }
        app_.frame();
    }
    /// Runs `count` frames of `by`.
    void steps(int count, std::chrono::nanoseconds by = 16'666'667ns) {
        for (int i = 0; i < count; ++i) {
            step(by);
        }
    }
    /// Asks to watch the latest recording and runs the frame that sees it.
    void watch() {
        world().resource<WatchRequested>().is_requested = true;
        step();
    }

    /// Enters the lobby and lets the scripted server welcome the client; its server end.
    std::shared_ptr<net::TransportEnds> connect_welcomed() {
        std::shared_ptr<net::TransportEnds> ends = app_.connect_welcomed();
        // NOTE: the labels are handed to the session in the frame after the welcome.
        step();
        return ends;
    }
    /// The server seats the player in the fixture's match (`match_entry`); the client is in
    /// `AppState::Match` after the two frames this takes.
    void enter_match(net::TransportEnds& ends);
    /// The server sends `message` now; one frame runs.
    void send(net::TransportEnds& ends, const protocol::ServerMessage& message) {
        online::test::send_server(ends, message, app_.now());
        step();
    }

    /// Runs before every frame of `step` (a scripted server steps here).
    std::function<void(net::Clock::time_point)> before_frame;

private:
    ecs::ManualClock* frames_ = nullptr;
    online::test::NetApp app_;
};

// --- Recordings made to order ---

/// One message of a made recording, at `seconds` of recording time.
struct Sent {
    double seconds = 0.0;
    protocol::ServerMessage message;
};

/// The world entry of the fixture's match: hero 3 in world 11, arena 1.
inline protocol::ServerMessage match_entry() {
    return online::test::entry_message(online::test::hero_entry(11, 3));
}

inline void ReplayClient::enter_match(net::TransportEnds& ends) {
    send(ends, match_entry());
    step();
}

inline protocol::ServerMessage match_over() {
    return protocol::ServerMessage{protocol::server::MatchOver{}};
}

inline protocol::ServerMessage left_world() {
    return protocol::ServerMessage{protocol::server::LeftWorld{}};
}

inline protocol::ServerMessage callout(std::uint16_t unit) {
    return protocol::ServerMessage{protocol::server::TeamCallout{unit, {}}};
}

inline protocol::ServerMessage tick_events(std::uint64_t tick) {
    return protocol::ServerMessage{protocol::server::Events{tick, {}}};
}

/// A recording's bytes: the header (content hash, version, player "Ana"), every message
/// reliably at its time (in the order given, which must be by time), an input record every
/// 1/60 s as the live session polls, and the end record at `end` seconds.
inline std::vector<std::uint8_t> made_recording(std::uint64_t content_hash,
                                                const std::vector<Sent>& sent, double end,
                                                std::string version = "0.37") {
    protocol::RecordingHeader header;
    header.content_hash = content_hash;
    header.version = std::move(version);
    header.label = "Ana";
    header.zizor.value = 1;
    session::MatchRecorder recorder = session::new_recorder(header, net::Clock::time_point{});
    constexpr std::uint64_t poll_ns = 16'666'667;
    const auto end_ns = static_cast<std::uint64_t>(end * 1e9 + 0.5);
    std::size_t next = 0;
    for (std::uint64_t poll = 0; poll <= end_ns; poll += poll_ns) {
        for (; next < sent.size() && static_cast<std::uint64_t>(sent[next].seconds * 1e9) <= poll;
             ++next) {
            session::record_entry(
                recorder, protocol::record::Message{
                              static_cast<std::uint64_t>(sent[next].seconds * 1e9 + 0.5), true,
                              protocol::encode_server_message(sent[next].message)});
        }
        session::record_entry(recorder, protocol::record::Input{poll, std::nullopt, std::nullopt});
    }
    session::end_recording(recorder, net::Clock::time_point{} + std::chrono::nanoseconds(end_ns));
    return std::move(recorder.bytes);
}

/// The content hash of the network fixture's content.
inline constexpr std::uint64_t fixture_hash = 42;

/// A recording for the fixture's content: the match entered at 0 s, and for each whole
/// second k from 0 to `seconds` - 1 a chat line "k", a callout of unit k and the combat
/// events of tick k, all at k + 0.5 s; the end at `seconds`.
inline std::vector<std::uint8_t> busy_recording(int seconds) {
    std::vector<Sent> sent{{0.0, match_entry()}};
    for (int k = 0; k < seconds; ++k) {
        const double at = k + 0.5;
        sent.push_back({at, online::test::chat(std::to_string(k))});
        sent.push_back({at, callout(static_cast<std::uint16_t>(k))});
        sent.push_back({at, tick_events(static_cast<std::uint64_t>(k))});
    }
    return made_recording(fixture_hash, sent, seconds);
}

/// Puts `bytes` as the latest recording of the run.
inline void set_latest(ReplayClient& client, std::vector<std::uint8_t> bytes) {
    client.last().bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

/// The events of `kind` published since `from`.
inline std::vector<session::SessionEvent> published_of(ReplayClient& client, std::uint8_t kind,
                                                       std::size_t from = 0) {
    std::vector<session::SessionEvent> out;
    const std::vector<session::SessionEvent>& all = client.net_app().published().events;
    for (std::size_t i = from; i < all.size(); ++i) {
        if (all[i].kind == kind) {
            out.push_back(all[i]);
        }
    }
    return out;
}

}  // namespace vornhall::play::replay::test
