#pragma once
// The whole headless client, signed in as "Ana", with a roster to drive: the test plays the
// game server through the scripted connector's transport end and lands the account's answer
// to the heroes fetch itself (or lets a scripted account server answer it).

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "client/account/runner.hpp"
#include "client/online/tests/net_fixture.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/roster/roster.hpp"
#include "client/play/lobby/roster/tests/roster_fixture.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/tip_sources.hpp"
#include "protocol/client_messages.hpp"
#include "protocol/compact.hpp"
#include "protocol/server_messages.hpp"

namespace vornhall::play::test {

/// The account key of the signed-in test account.
inline constexpr std::string_view account = "Ana";

/// A fetch answer that is there at once.
inline HeroFetch landed(std::vector<account::Character> heroes) {
    return account::resolved_call<account::CallResult<std::vector<account::Character>>>(
        std::move(heroes));
}

/// A fetch answer that is there at once: a failure.
inline HeroFetch failed(account::CallError error) {
    return account::resolved_call<account::CallResult<std::vector<account::Character>>>(
        std::unexpected(std::move(error)));
}

/// A fetch whose call ended without an answer.
inline HeroFetch vanished() {
    auto slot = std::make_shared<
        account::detail::Slot<account::CallResult<std::vector<account::Character>>>>();
    slot->is_complete.store(true);
    return HeroFetch(std::move(slot));
}

/// A fetch that never answers.
inline HeroFetch pending() {
    return HeroFetch(
        std::make_shared<
            account::detail::Slot<account::CallResult<std::vector<account::Character>>>>());
}

class RosterClient {
public:
    /// Signed in for `server` (the account calls go there).
    explicit RosterClient(std::string server = std::string(online::test::test_server))
        : app(online::test::test_account(server), options_for(server)) {}

    static base::LaunchOptions options_for(const std::string& server) {
        base::LaunchOptions options = online::test::NetApp::default_options();
        options.server = server;
        return options;
    }

    /// Connects, is welcomed and enters the town (or an arena world); drops what was sent.
    void enter(bool town = true, std::uint64_t world = 5) {
        if (!ends) {
            ends = app.connect_welcomed();
        }
        online::test::send_server(*ends, online::test::entry_message(
                                             online::test::hero_entry(world, 1, town)),
                                  app.now());
        frames(3);
        (void)sent();
    }
    /// Lands the fetch's answer (replacing the running fetch) and runs a frame.
    void land(HeroFetch answer) {
        roster().pending_fetch = std::move(answer);
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            app.frame();
        }
    }
    /// Sends a server message and runs a frame.
    void server_says(protocol::ServerMessage message) {
        online::test::send_server(*ends, message, app.now());
        frames(1);
    }
    /// What the client sent since the last call, decoded.
    std::vector<protocol::ClientMessage> sent() {
        std::vector<protocol::ClientMessage> out;
        if (!ends) {
            return out;
        }
        for (const std::vector<std::uint8_t>& bytes : online::test::take_reliable(*ends)) {
            if (auto message = protocol::decode_compact<protocol::ClientMessage>(bytes)) {
                out.push_back(std::move(*message));
            }
        }
        return out;
    }

    [[nodiscard]] ecs::World& world() { return app.app().world(); }
    [[nodiscard]] Roster& roster() { return world().resource<Roster>(); }
    [[nodiscard]] AppState state() { return app.state(); }

    online::test::NetApp app;
    std::shared_ptr<net::TransportEnds> ends;
};

/// The hero choices among `messages`.
inline std::vector<std::uint8_t> chosen_heroes(
    const std::vector<protocol::ClientMessage>& messages) {
    std::vector<std::uint8_t> out;
    for (const protocol::ClientMessage& message : messages) {
        if (const auto* choice = std::get_if<protocol::client::ChooseHero>(&message)) {
            out.push_back(choice->hero);
        }
    }
    return out;
}

}  // namespace vornhall::play::test
