#pragma once
// Test support for features of the town: a game session put straight into the town world,
// seating a hero that stands where the test says, with a scripted run of the town at the
// other end of its connection (it writes down what the client sends).
//
//     link = std::make_unique<scripted::LocalLink>(*scripted::town_scenario(pack).build());
//     net.session = test::town_session(*link, 1, now);
//     test::stand_in_town(*net.session, {2.0f, 3.0f});

#include <cstdint>
#include <memory>

#include "content/zizor/builtin_maps.hpp"
#include "protocol/server_messages.hpp"
#include "session/prediction.hpp"
#include "session/session.hpp"
#include "tests/scripted_server/local_link.hpp"

namespace vornhall::play::test {

/// The hero stands at `at` (x east, y north) facing north from now on.
inline void stand_in_town(session::GameSession& session, sim::Vec2 at) {
    sim::MoveState state;
    state.position = at;
    state.facing = sim::Vec2{0.0f, 1.0f};
    session.match.prediction->current = state;
    session.match.prediction->previous = state;
}

/// A session over `link`'s connection in the town world, seating hero `unit` at the origin.
inline session::GameSession town_session(scripted::LocalLink& link, std::uint16_t unit,
                                         net::Clock::time_point now) {
    session::GameSession made = session::new_session(
        link.take_connection(), std::make_shared<session::SessionContent>(), now);
    protocol::server::EnterWorld entry;
    entry.town = true;
    entry.map.value = *content::zizor_map_by_file_name("town");
    entry.seat = protocol::HeroSeat{unit, std::nullopt, {}};
    made.match.world = entry;
    made.match.prediction = *session::make_prediction(unit, 0.5f, 7.0f);
    stand_in_town(made, sim::Vec2{0.0f, 0.0f});
    return made;
}

}  // namespace vornhall::play::test
