// The loopback outlet: its HTTP answers, its asset folder's walls, and game connections over
// WebSocket and WebTransport played by a real session, including clients that misbehave.

#include "tests/scripted_server/game_server.hpp"

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/websocket.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/tests/support/temp_dir.hpp"

#include "net/connect.hpp"
#include "net/discovery.hpp"
#include "net/http.hpp"
#include "net/runtime.hpp"
#include "session/poll.hpp"
#include "session/requests.hpp"
#include "session/session.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::scripted {
namespace {
namespace game_server_test {

using namespace std::chrono_literals;

std::shared_ptr<const Scenario> short_arena() {
    ArenaOptions options;
    // Shortens preparation to 30 ticks, because these games run in real time against the server's
    // own ticking. A call builds a new scenario, so two calls share no object.
    options.preparation = 30;
    std::expected<std::shared_ptr<const Scenario>, ScriptError> made =
        arena_scenario(builtin_pack(), options).build();
    EXPECT_TRUE(made.has_value());
    return *made;
}

/// One HTTP exchange with the server (bounded by the client's own time-outs).
net::JsonAnswer ask(const std::string& server, net::HttpMethod method, std::string path,
                    std::optional<std::string> token = std::nullopt) {
    // The exchange gets its own runtime, and get() below blocks until it is done, so nothing is
    // left running when the function returns.
    net::NetRuntime runtime("test http");
    std::future<std::expected<net::JsonAnswer, net::NetError>> answer = runtime.spawn(
        net::post_json(server, net::HttpRequest{method, std::move(path), std::move(token), {}}));
    std::expected<net::JsonAnswer, net::NetError> got = answer.get();
    EXPECT_TRUE(got.has_value()) << (got ? "" : net::describe_net_error(got.error()));
    // A failed exchange has already been recorded, and an empty answer is returned so that callers
    // can go on to their own status checks without a null case.
    return got ? *got : net::JsonAnswer{};
}

/// A session on a real connection to the server, polled with the real clock.
struct LiveClient {
    // Declared before the session because members are destroyed in reverse order: the session and
    // its connection go first, while the runtime they were opened on still exists.
    net::NetRuntime runtime{"test game"};
    std::optional<session::GameSession> session;
    std::optional<net::TransportKind> transport;
    std::vector<session::SessionEvent> events;

    // Blocks until the connection is made. A constructor can't return an error, so on failure it
    // records one and leaves session empty; tests must assert that session is set before they use
    // it.
    LiveClient(const std::string& server, net::TransportChoice choice) {
        std::expected<net::ServerConnection, net::NetError> made =
            runtime.spawn(net::connect_to_server(server, choice)).get();
        if (!made) {
            ADD_FAILURE() << net::describe_net_error(made.error());
            return;
        }
        transport = made->kind;
        std::expected<session::GameSession, net::NetError> started =
            session::start_session(std::move(made->connection), builtin_content(),
                                   protocol::IdentityName{"Ana"}, std::nullopt, net::Clock::now());
        if (started) {
            session.emplace(std::move(*started));
        }
    }

    static std::shared_ptr<const session::SessionContent> builtin_content() {
        // Built once and shared by the clients of this process. The scenario it comes from is
        // released right away, and the shared pointer keeps the content alive.
        static const std::shared_ptr<const session::SessionContent> content =
            short_arena()->content;
        return content;
    }

    /// Polls until `done` holds (at most 20 s); whether it did.
    bool poll_until(const std::function<bool()>& done) {
        // Polling ends at a deadline on the steady clock, so a stuck server fails the test and
        // doesn't hang it. Without a session the loop is skipped and the result is false at once.
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (session && std::chrono::steady_clock::now() < until) {
            for (session::SessionEvent& event :
                 session::poll_session(*session, net::Clock::now(), session::InputState{})) {
                // Events pile up over successive calls, which lets saw() find one that arrived
                // during an earlier wait.
                events.push_back(std::move(event));
            }
            // Tested after the poll and not before, so even a condition that already holds lets
            // one round of events in.
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    bool saw(std::uint8_t kind) const {
        // Looks just at events already polled. Something the server has sent but no poll has
        // picked up counts as not seen.
        return std::any_of(events.begin(), events.end(),
                           [kind](const session::SessionEvent& e) { return e.kind == kind; });
    }
};

TEST(GameServer, AnswersDiscoveryAndTheAccountCalls) {
    GameServer server(ServerOptions{short_arena()});
    const net::JsonAnswer discovery = ask(server.address(), net::HttpMethod::Get, "/api/transport");
    ASSERT_EQ(discovery.status, 200);
    const nlohmann::json info = nlohmann::json::parse(discovery.body);
    EXPECT_EQ(info["websocket"], "/ws");
    ASSERT_TRUE(info["webtransport"].is_string());
    EXPECT_TRUE(info["webtransport"].get<std::string>().starts_with("https://127.0.0.1:"));
    EXPECT_EQ(info["certificate_hash"].get<std::string>().size(), 64u);

    // Issued on the server object directly, without an HTTP call, and then used as a client would
    // use it.
    const std::string token = server.issue_token("Ana");
    const net::JsonAnswer account =
        ask(server.address(), net::HttpMethod::Get, "/api/account", token);
    ASSERT_EQ(account.status, 200);
    EXPECT_EQ(nlohmann::json::parse(account.body)["display_name"], "Ana");
    // An unknown token and a missing one get the same 401.
    EXPECT_EQ(ask(server.address(), net::HttpMethod::Get, "/api/account", "not-issued").status,
              401);
    EXPECT_EQ(ask(server.address(), net::HttpMethod::Get, "/api/account").status, 401);

    const net::JsonAnswer guest = ask(server.address(), net::HttpMethod::Post, "/api/guest");
    ASSERT_EQ(guest.status, 200);
    const nlohmann::json signed_in = nlohmann::json::parse(guest.body);
    // The number counts guests, and this is the first one on a fresh server. The token that comes
    // with the answer must work at once for the account call below.
    EXPECT_EQ(signed_in["account"]["display_name"], "Guest 1");
    EXPECT_EQ(ask(server.address(), net::HttpMethod::Get, "/api/account",
                  signed_in["token"].get<std::string>())
                  .status,
              200);
    EXPECT_EQ(ask(server.address(), net::HttpMethod::Get, "/api/nothing").status, 404);
    // Tokens never reach the log of requests.
    for (const std::string& line : server.http_log()) {
        EXPECT_EQ(line.find(token), std::string::npos);
    }
}

TEST(GameServer, ServesAssetsOnlyFromItsFolder) {
    test::TempDir root;
    std::filesystem::create_directories(root.path() / "assets" / "models");
    std::ofstream(root.path() / "assets" / "models" / "unit file.bin") << "model bytes";
    // Placed beside the assets folder, so one step up from the folder reaches it. The link below
    // sits inside the folder but points to this file.
    std::ofstream(root.path() / "secret.txt") << "outside";
    const std::filesystem::path assets = root.path() / "assets";
    std::filesystem::create_symlink(root.path() / "secret.txt", assets / "link.txt");

    struct Case {
        std::string path;
        std::optional<std::string> file;  // none: refused
    };
    // Rules must hold for the decoded path: %2e%2e/secret.txt becomes ../secret.txt, and %2F
    // becomes a slash. Broken escapes (%zz, %0), an encoded zero byte, backslashes, empty or dot
    // segments, a link that leads outside and an empty path are refused as well. The first two
    // cases differ in spelling but name the same file.
    const std::vector<Case> cases = {
        {"models/unit%20file.bin", "models/unit file.bin"},
        {"models/unit file.bin", "models/unit file.bin"},
        {"../secret.txt", std::nullopt},
        {"models/../../secret.txt", std::nullopt},
        {"%2e%2e/secret.txt", std::nullopt},
        {"models%2F..%2F..%2Fsecret.txt", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"models\\..\\..\\secret.txt", std::nullopt},
        {"models//unit file.bin", std::nullopt},
        {"./models/unit file.bin", std::nullopt},
        {"models/%zz", std::nullopt},
        {"models/%0", std::nullopt},
        {"models/a%00b", std::nullopt},
        {"link.txt", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<std::filesystem::path> file = asset_file(assets, c.path);
        EXPECT_EQ(file.has_value(), c.file.has_value());
        if (file && c.file) {
            // The path returned is the folder joined with the decoded name, so the space appears
            // in place of %20.
            EXPECT_EQ(*file, assets / *c.file);
        }
    }

    GameServer server(ServerOptions{short_arena(), assets});
    const net::JsonAnswer model =
        ask(server.address(), net::HttpMethod::Get, "/assets/models/unit%20file.bin");
    EXPECT_EQ(model.status, 200);
    EXPECT_EQ(model.body, "model bytes");
    // A well-formed path without a file behind it gives 404, while a refused path gives 400, so
    // the two outcomes stay apart over HTTP too.
    EXPECT_EQ(ask(server.address(), net::HttpMethod::Get, "/assets/models/none.bin").status, 404);
    EXPECT_EQ(ask(server.address(), net::HttpMethod::Get, "/assets/%2e%2e/secret.txt").status, 400);
    EXPECT_EQ(ask(server.address(), net::HttpMethod::Get, "/assets/models\\x").status, 400);
}

TEST(GameServer, PlaysTheArenaOverEachTransport) {
    GameServer server(ServerOptions{short_arena()});
    for (const net::TransportChoice choice :
         {net::TransportChoice::WebSocketOnly, net::TransportChoice::WebTransportOnly}) {
        // Lives for one pass of the loop, so the first client is gone before the second connects.
        // That fixes the order of the records checked at the end.
        LiveClient client(server.address(), choice);
        ASSERT_TRUE(client.session.has_value());
        ASSERT_TRUE(client.poll_until([&] {
            return client.session->match.roster.has_value() &&
                   !client.session->match.snapshots.empty();
        }));
        EXPECT_EQ(*client.transport, choice == net::TransportChoice::WebSocketOnly
                                         ? net::TransportKind::WebSocket
                                         : net::TransportKind::WebTransport);
        EXPECT_TRUE(client.saw(session::event_kind::welcome));
        EXPECT_EQ(client.session->match.roster->units.size(), 5u);
        // Deltas keep coming and apply against the acknowledged baselines.
        const std::uint64_t seen = client.session->stats.snapshots;
        // More than ten further snapshots must arrive: if 3 were seen, the wait ends at 14. That
        // carries the check past the first full snapshot into a run of deltas.
        ASSERT_TRUE(client.poll_until([&] { return client.session->stats.snapshots > seen + 10; }));
        EXPECT_EQ(client.session->stats.delta_failures, 0u);
    }
    // The record of a client that has left stays in the list, so both games can be counted after
    // the loop.
    ASSERT_TRUE(server.wait_for([](const auto& records) { return records.size() == 2; }));
    const std::vector<ConnectionRecord> records = server.connections();
    EXPECT_EQ(records[0].transport, net::TransportKind::WebSocket);
    EXPECT_EQ(records[1].transport, net::TransportKind::WebTransport);
}

TEST(GameServer, StopsInTheMiddleOfATickOfWebTransportGames) {
    // Clients that stay connected keep the server ticking their games, each tick sending their
    // frames through the WebTransport server. The server is destroyed right after one tick
    // has finished the first game, so the tick is still under way for the others.
    constexpr int rounds = 16;
    constexpr int games = 6;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        // Must be declared before the server: locals are destroyed in reverse order, so the server
        // goes first, while the six clients are still connected.
        std::vector<std::unique_ptr<LiveClient>> clients;
        GameServer server(ServerOptions{short_arena()});
        for (int i = 0; i < games; ++i) {
            clients.push_back(std::make_unique<LiveClient>(server.address(),
                                                           net::TransportChoice::WebTransportOnly));
            LiveClient& client = *clients.back();
            ASSERT_TRUE(client.session.has_value());
            // Waits until the game is being ticked and sends frames; stopping before that would
            // not meet a tick with work in it.
            ASSERT_TRUE(
                client.poll_until([&] { return !client.session->match.snapshots.empty(); }));
        }
        // Counts the frames logged for the first connection, full and delta together, so a change
        // shows that a tick has just handled that game.
        const auto first_game_snapshots = [&server] {
            const std::vector<ConnectionRecord> records = server.connections();
            return records.empty() ? 0
                                   : records[0].log.deltas.size() + records[0].log.full_snapshots;
        };
        const std::size_t before = first_game_snapshots();
        std::size_t seen = before;
        const auto until = std::chrono::steady_clock::now() + 5s;
        // Spins without a sleep on purpose: a pause after the count changes could let the tick
        // finish the other games. The 5 s limit ends the loop if no tick comes.
        while (seen == before && std::chrono::steady_clock::now() < until) {
            seen = first_game_snapshots();
        }
        ASSERT_NE(seen, before);
        // The server goes out of scope here, before the clients.
    }
}

TEST(GameServer, SurvivesGarbageOversizedFramesAndLeaversAndServesTheNext) {
    GameServer server(ServerOptions{short_arena()});
    // The port is what follows the last colon, so a colon earlier in the address does no harm.
    const std::uint16_t port = static_cast<std::uint16_t>(
        std::stoi(server.address().substr(server.address().rfind(':') + 1)));
    boost::asio::io_context io;
    // Plain garbage on the HTTP port.
    {
        // The socket closes at the end of the block. This exchange must leave no connection
        // record, as the wait further down expects exactly one, from the WebSocket.
        boost::asio::ip::tcp::socket socket(io);
        socket.connect({boost::asio::ip::address_v4::loopback(), port});
        boost::asio::write(socket, boost::asio::buffer(std::string(4096, '\x07')));
    }
    // A WebSocket that sends a text message, an unknown kind, a message that decodes to
    // nothing, and then a frame over the limit.
    {
        boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws(io);
        ws.next_layer().connect({boost::asio::ip::address_v4::loopback(), port});
        ws.handshake("127.0.0.1", "/ws");
        ws.text(true);
        ws.write(boost::asio::buffer(std::string("hello")));
        ws.binary(true);
        // The first byte is the kind, here one the server doesn't know. The next message starts
        // with 0 and fails later, when its contents are decoded.
        std::vector<std::uint8_t> unknown_kind{7, 1, 2, 3};
        ws.write(boost::asio::buffer(unknown_kind));
        std::vector<std::uint8_t> not_a_message{0, 0xFF, 0xFF};
        ws.write(boost::asio::buffer(not_a_message));
        std::vector<std::uint8_t> oversized(max_client_frame + 10, 0);
        // Taking an error code keeps the write from throwing: the server may close the connection
        // while the oversized frame is still being sent, and that is an accepted outcome here.
        boost::system::error_code ec;
        ws.write(boost::asio::buffer(oversized), ec);
    }
    // Waits, because the server handles the frames on its own time. The record must be closed, and
    // of the four messages exactly one may count as malformed.
    ASSERT_TRUE(server.wait_for([](const auto& records) {
        return records.size() == 1 && !records[0].is_open && records[0].log.malformed == 1;
    }));

    // A client leaves in the middle of the match.
    {
        LiveClient leaver(server.address(), net::TransportChoice::WebSocketOnly);
        ASSERT_TRUE(leaver.session.has_value());
        // Makes sure the game is running before the client goes. Leaving the block destroys it
        // without a farewell from the test.
        ASSERT_TRUE(leaver.poll_until([&] { return !leaver.session->match.snapshots.empty(); }));
    }
    ASSERT_TRUE(server.wait_for(
        [](const auto& records) { return records.size() == 2 && !records[1].is_open; }));

    // The next one plays as if nothing happened.
    LiveClient next(server.address(), net::TransportChoice::WebSocketOnly);
    ASSERT_TRUE(next.session.has_value());
    // The roster arrives after the welcome, so once it is there the welcome must be among the
    // polled events.
    ASSERT_TRUE(next.poll_until([&] { return next.session->match.roster.has_value(); }));
    EXPECT_TRUE(next.saw(session::event_kind::welcome));
}

}  // namespace game_server_test
}  // namespace
}  // namespace vornhall::scripted
