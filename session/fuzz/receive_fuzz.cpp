// Feeds arbitrary frames, reliable and unreliable, into a session's receive loop and takes
// arbitrary snapshots with it: nothing may crash, trip the sanitizers or grow without bound.
// Every seventh input starts with a world entry and a match roster, so that the world-only
// kinds and the prediction are reached.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/log.hpp"

#include "net/connection.hpp"
#include "protocol/server_messages.hpp"
#include "session/receive.hpp"
#include "session/snapshots.hpp"

namespace {

using namespace vornhall;

// Small content to look ids up in: two classes and two auras, against three class ids and four
// aura ids used below, so some ids have no entry.
std::shared_ptr<const session::SessionContent> fuzz_content() {
    auto content = std::make_shared<session::SessionContent>();
    sim::ZizorMap map;
    map.area = sim::CircleShape{{0, 0}, 30};
    map.obstacles.push_back(sim::Obstacle{sim::CircleShape{{3, 0}, 1}, true, 0, {}});
    content->arenas = {map, map};
    content->classes = {session::ClassMovement{0.5f, 7.0f}, session::ClassMovement{0.0f, 7.0f}};
    content->auras.auras = {{session::modifier::Control{session::ControlKind::Fear}},
                            {session::modifier::Slow{0.5f}}};
    return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        log::set_console_enabled(false);
        return true;
    }();
    (void)quiet;
    // Built once and shared as const between inputs; the session itself is new for each input, so
    // no session state carries over to the next.
    static const std::shared_ptr<const session::SessionContent> content = fuzz_content();
    net::PlaybackConnection playback = net::new_playback_connection();
    session::GameSession s =
        session::new_session(std::move(playback.connection), content, net::Clock::now());
    // The size's parity picks the mode, so inputs cover both settings of the event delay.
    s.delay_tick_events = size % 2 == 0;
    if (size % 7 == 0) {
        protocol::server::EnterWorld entry;
        entry.seat = protocol::HeroSeat{7, std::nullopt, {}};
        protocol::RosterEntry unit;
        unit.unit = 7;
        unit.class_id = static_cast<std::uint8_t>(size % 3);
        // The entry is sent ahead of the roster, and both name 7, the id that the snapshots below
        // give their unit.
        for (const protocol::ServerMessage& message :
             {protocol::ServerMessage{entry},
              protocol::ServerMessage{protocol::server::UnitRoster{{unit}}}}) {
            (void)playback.inbound.send(net::ReceivedMessage{
                protocol::encode_server_message(message), false, net::Clock::now()});
        }
    }
    // Frames: a length byte (high bit: unreliable), then that many bytes.
    std::size_t at = 0;
    double t_now = 0.0;
    std::vector<session::SessionEvent> events;
    while (at < size) {
        const std::uint8_t head = data[at++];
        // Cut to what is left, so a last frame that declares too much comes out short instead of
        // being read past the end: head 0x85 with 3 bytes left gives an unreliable frame of 3
        // bytes.
        const std::size_t length = std::min<std::size_t>(head & 0x7f, size - at);
        std::vector<std::uint8_t> bytes(data + at, data + at + length);
        at += length;
        (void)playback.inbound.send(
            net::ReceivedMessage{std::move(bytes), (head & 0x80) != 0, net::Clock::now()});
        t_now += 0.05;
        session::receive_messages(s, t_now, head % 5 == 0, events);
        protocol::Snapshot facts;
        // Each round consumes at least the head byte, so the ticks strictly increase from snapshot
        // to snapshot.
        facts.tick = at;
        protocol::UnitState unit;
        unit.id = 7;
        unit.position = {static_cast<std::int16_t>(head * 10), 0};
        unit.health = head;
        unit.auras = {
            protocol::UnitAura{static_cast<std::uint16_t>(head % 4), 0, 0, 0, 1000, 0, 1, 0}};
        facts.units = {unit};
        protocol::OwnState own;
        own.unit = 7;
        own.position = {static_cast<float>(head), 0.0f};
        // Taken from the head byte, so unlike the tick this value may go backwards between
        // snapshots.
        own.last_input = head;
        facts.own = own;
        (void)session::take_snapshot(s, std::move(facts), length, t_now, t_now);
        (void)session::local_unit_state(s, net::Clock::now());
    }
    // Events still held back are pushed out too, so that path runs at the end of each input.
    session::flush_delayed_events(s, events);
    return 0;
}
