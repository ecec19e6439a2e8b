/*
 * Runs scripted games for clients over WebSocket and WebTransport, and answers the HTTP routes
 * beside them. Each WebSocket connection has a playing and a reading coroutine that share one
 * WsGame, while the WebTransport games sit in a map driven by the hooks and a single tick
 * coroutine. On both paths client bytes enter through ScriptRun::receive, tick moves the run on,
 * and take_frames hands over what must be sent. Connection records and the request log are read by
 * callers while the server threads write them, so one mutex guards both.
 */
#include "tests/scripted_server/game_server.hpp"

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/hex.hpp"
#include "engine/core/log.hpp"

#include "content/ticks.hpp"
#include "net/tests/ws_peer.hpp"
#include "net/tests/wt_peer.hpp"
#include "tests/scripted_server/local_link.hpp"

namespace vornhall::scripted {

namespace {

constexpr std::string_view log_module = "scripted_server";
constexpr std::string_view websocket_path = "/ws";

using net::testing::HttpAnswer;
using net::testing::HttpAsk;
using net::testing::ServerSocket;
using SteadyClock = std::chrono::steady_clock;

HttpAnswer json_answer(unsigned status, const nlohmann::json& body) {
    return HttpAnswer{status, "application/json", body.dump()};
}

HttpAnswer refusal(unsigned status, std::string_view error, std::string_view message) {
    return json_answer(status, {{"error", error}, {"message", message}});
}

/// The part of `target` before any query.
std::string_view path_of(std::string_view target) { return target.substr(0, target.find('?')); }

/// The time a tick started, and how far the current one has run.
float fraction_since(SteadyClock::time_point tick_started) {
    // At 30 ticks a second, 20 ms after the tick began gives 0.6. The clamp holds the result at 1
    // when the next tick is late.
    const double ticks = std::chrono::duration<double>(SteadyClock::now() - tick_started).count() *
                         content::ticks_per_second;
    return static_cast<float>(std::clamp(ticks, 0.0, 1.0));
}

/// A game frame on a WebSocket: the kind byte, then the message.
std::vector<std::uint8_t> websocket_frame(const Frame& frame) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(frame.bytes.size() + 1);
    // read_websocket takes the same byte from clients: 1 marks a message that may be lost, 0 a
    // reliable one.
    bytes.push_back(frame.unreliable ? 1 : 0);
    bytes.insert(bytes.end(), frame.bytes.begin(), frame.bytes.end());
    return bytes;
}

}  // namespace

// --- Asset paths ---

std::optional<std::filesystem::path> asset_file(const std::filesystem::path& root,
                                                std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) {
        return std::nullopt;
    }
    std::filesystem::path file = root;
    while (true) {
        const std::size_t slash = path.find('/');
        // Decoding comes after the split on raw slashes and before the checks, so "%2e%2e" is
        // caught as ".." and an encoded slash cannot add a folder level. An empty part, as in
        // "a//b" or after a trailing slash, is refused too.
        const std::optional<std::string> part = decode_percent(path.substr(0, slash));
        if (!part || part->empty() || *part == "." || *part == ".." ||
            part->find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
            return std::nullopt;
        }
        file /= *part;
        if (slash == std::string_view::npos) {
            break;
        }
        path.remove_prefix(slash + 1);
    }
    // NOTE: a link inside the folder may still point out of it.
    std::error_code ec;
    // weakly_canonical resolves links but accepts a path whose last parts do not exist, so a
    // missing file gets through here and answer_route reports it as 404.
    const std::filesystem::path real = std::filesystem::weakly_canonical(file, ec);
    const std::filesystem::path real_root = std::filesystem::weakly_canonical(root, ec);
    if (ec) {
        return std::nullopt;
    }
    // The comparison goes by path component, not by character: with the root "/srv/assets", the
    // file "/srv/assets2/a" stops at the second component and is refused. The file lies inside
    // only if the whole root was matched.
    const auto [end, unused] =
        std::mismatch(real_root.begin(), real_root.end(), real.begin(), real.end());
    if (end != real_root.end()) {
        return std::nullopt;
    }
    return file;
}

// --- The server ---

/// One WebSocket game connection.
struct WsGame {
    explicit WsGame(boost::asio::any_io_executor executor, ScriptRun made)
        : run(std::move(made)), wake(std::move(executor)) {}
    ScriptRun run;
    // Serves as both tick clock and signal: it expires when the next tick is due, and the reader
    // cancels it to have replies sent sooner.
    boost::asio::steady_timer wake;
    std::size_t record = 0;
    SteadyClock::time_point tick_started = SteadyClock::now();
    // Set by whichever coroutine notices the end first; both loops test it.
    bool has_ended = false;
    // play_websocket must not return before this is true, because the reader still uses the
    // socket.
    bool is_reader_done = false;
};

/// One WebTransport game connection.
struct WtGame {
    ScriptRun run;
    std::size_t record = 0;
};

struct GameServer::Impl {
    // `options` is declared before `accounts` and so is initialised first; the account options
    // must read from `options`, as `made` has been moved from by then.
    explicit Impl(ServerOptions made)
        : options(std::move(made)),
          accounts(AccountOptions{options.scenario ? options.scenario->pack : nullptr,
                                  options.download}) {}

    std::size_t open_record(net::TransportKind transport);
    void update_record(std::size_t record, const ScriptRun& run, bool is_open);
    TokenNames token_names();
    HttpAnswer answer(const HttpAsk& ask);
    HttpAnswer answer_route(const HttpAsk& ask, std::string_view path);
    std::string discovery_json() const;
    boost::asio::awaitable<void> play_websocket(ServerSocket& ws);
    boost::asio::awaitable<void> read_websocket(ServerSocket& ws, std::shared_ptr<WsGame> game);
    boost::asio::awaitable<void> tick_webtransport();
    void flush_webtransport(std::uint64_t peer, WtGame& game);

    ServerOptions options;
    // Guards `records` and `requests`.
    mutable std::mutex mutex;
    // Only ever appended to, so the index from open_record stays valid for the server's whole
    // life, even after the connection closes.
    std::vector<ConnectionRecord> records;
    std::vector<std::string> requests;
    AccountService accounts;

    // NOTE: only the WebTransport server's thread touches the games; the server itself is
    // stopped before them.
    std::map<std::uint64_t, WtGame> wt_games;
    // The start of the latest WebTransport tick, shared by all its games because one coroutine
    // ticks them together.
    SteadyClock::time_point wt_tick_started = SteadyClock::now();
    std::optional<net::testing::WtCertificate> certificate;
    std::unique_ptr<net::testing::WtServer> wt;
    // NOTE: last, so it stops first: its games refer to everything above.
    std::unique_ptr<net::testing::WsServer> ws;
};

GameServer::GameServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
    Impl& impl = *impl_;
    if (impl.options.webtransport) {
        impl.certificate = net::testing::make_wt_certificate();
        net::testing::WtGameHooks hooks;
        hooks.opened = [&impl](std::uint64_t peer) {
            WtGame game{ScriptRun(impl.options.scenario, impl.token_names()),
                        impl.open_record(net::TransportKind::WebTransport)};
            // A peer id that is used again replaces the earlier game rather than keeping its
            // state.
            impl.wt_games.insert_or_assign(peer, std::move(game));
        };
        hooks.message = [&impl](std::uint64_t peer, std::vector<std::uint8_t> message) {
            // Messages for a peer without a game are dropped. The flush right after receive sends
            // any reply at once instead of at the next tick.
            if (auto found = impl.wt_games.find(peer); found != impl.wt_games.end()) {
                found->second.run.receive(message, false, fraction_since(impl.wt_tick_started));
                impl.flush_webtransport(peer, found->second);
            }
        };
        hooks.datagram = [&impl](std::uint64_t peer, std::vector<std::uint8_t> datagram) {
            if (auto found = impl.wt_games.find(peer); found != impl.wt_games.end()) {
                found->second.run.receive(datagram, true, fraction_since(impl.wt_tick_started));
                impl.flush_webtransport(peer, found->second);
            }
        };
        hooks.closed = [&impl](std::uint64_t peer) {
            if (auto found = impl.wt_games.find(peer); found != impl.wt_games.end()) {
                // The last log is stored before the erase, so connections() can still show a
                // finished game.
                impl.update_record(found->second.record, found->second.run, false);
                impl.wt_games.erase(found);
            }
        };
        impl.wt = std::make_unique<net::testing::WtServer>(*impl.certificate, std::move(hooks));
        // Ticks are spawned on the WebTransport server's own executor, where they take turns with
        // the hooks; that is why wt_games needs no lock.
        boost::asio::co_spawn(impl.wt->executor(), impl.tick_webtransport(), boost::asio::detached);
    }
    // Made after `wt`, since the discovery answer served from this side reads `wt` and the
    // certificate.
    impl.ws = std::make_unique<net::testing::WsServer>(
        [&impl](ServerSocket& socket) { return impl.play_websocket(socket); }, impl.options.port);
    impl.ws->set_http_handler([&impl](const HttpAsk& ask) { return impl.answer(ask); });
    log::info(log_module, "serving \"{}\" at {}", impl.options.scenario->name, address());
}

GameServer::~GameServer() {
    // NOTE: both threads run until stopped, and the games' ticks and hooks send through `wt`:
    // releasing a server nulls its pointer before its destructor stops the thread, so both
    // threads are stopped first (the HTTP side reads `wt` for discovery, so it stops first).
    impl_->ws->stop();
    // Null when the options turned WebTransport off.
    if (impl_->wt) {
        impl_->wt->stop();
    }
    impl_->ws.reset();
    impl_->wt.reset();
}

std::string GameServer::address() const { return impl_->ws->http_url(); }

std::string GameServer::issue_token(std::string name) {
    return impl_->accounts.issue_token(std::move(name));
}

AccountService& GameServer::accounts() { return impl_->accounts; }

std::vector<ConnectionRecord> GameServer::connections() const {
    std::lock_guard lock(impl_->mutex);
    // A copy is returned, so the caller can examine it without the lock while games go on.
    return impl_->records;
}

bool GameServer::wait_for(const std::function<bool(const std::vector<ConnectionRecord>&)>& done,
                          std::chrono::milliseconds limit) const {
    const auto until = SteadyClock::now() + limit;
    // Polls every 2 ms on a fresh copy, so `done` runs without the mutex held. The check after the
    // loop means that even a limit of zero tests the condition once.
    while (SteadyClock::now() < until) {
        if (done(connections())) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done(connections());
}

std::vector<std::string> GameServer::http_log() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

// --- Records and tokens ---

std::size_t GameServer::Impl::open_record(net::TransportKind transport) {
    std::lock_guard lock(mutex);
    records.push_back(ConnectionRecord{transport, {}, true});
    log::info(log_module, "a game connection over {} opened", net::transport_kind_name(transport));
    return records.size() - 1;
}

void GameServer::Impl::update_record(std::size_t record, const ScriptRun& run, bool is_open) {
    std::lock_guard lock(mutex);
    // The whole log is copied each time, so a reader sees the run as it was at the last update and
    // never touches the live ScriptRun.
    records[record].log = run.log();
    records[record].is_open = is_open;
}

TokenNames GameServer::Impl::token_names() {
    // The returned function holds `this`, so the Impl must outlive each run that was given it. A
    // token counts only when both its account and its name are found.
    return [this](std::string_view token) -> std::optional<TokenOwner> {
        std::optional<std::string> account = accounts.token_account(token);
        std::optional<std::string> name = accounts.token_name(token);
        if (!account || !name) {
            return std::nullopt;
        }
        return TokenOwner{std::move(*account), std::move(*name)};
    };
}

// --- HTTP ---

HttpAnswer GameServer::Impl::answer(const HttpAsk& ask) {
    const std::string_view path = path_of(ask.target);
    HttpAnswer answered = answer_route(ask, path);
    // Locked only after the route has been answered, so reading a large asset does not hold up the
    // game records. The logged path has no query, which keeps query values out of the log.
    std::lock_guard lock(mutex);
    requests.push_back(fmt::format("{} {} {}", ask.method, path, answered.status));
    return answered;
}

HttpAnswer GameServer::Impl::answer_route(const HttpAsk& ask, std::string_view path) {
    if (ask.method == "GET" && path == "/api/transport") {
        return HttpAnswer{200, "application/json", discovery_json()};
    }
    // The account service is asked before the asset route; an empty result means the request is
    // not one of its own and the search goes on.
    if (std::optional<HttpAnswer> account = accounts.answer(ask, path)) {
        return *account;
    }
    constexpr std::string_view assets = "/assets/";
    if (ask.method == "GET" && path.starts_with(assets)) {
        if (!options.assets) {
            return refusal(404, "bad_request", "no assets are served");
        }
        const std::optional<std::filesystem::path> file =
            asset_file(*options.assets, path.substr(assets.size()));
        // A malformed or escaping path gives 400, whereas a well-formed path to nothing gives 404
        // below.
        if (!file) {
            return refusal(400, "bad_request", "that asset path is refused");
        }
        std::ifstream in(*file, std::ios::binary);
        // On some platforms a directory opens as a stream without error, hence the separate test.
        if (!in || std::filesystem::is_directory(*file)) {
            return refusal(404, "bad_request", "no such asset");
        }
        return HttpAnswer{200, "application/octet-stream",
                          std::string(std::istreambuf_iterator<char>(in), {})};
    }
    return refusal(404, "bad_request", "no such page");
}

std::string GameServer::Impl::discovery_json() const {
    // All three keys are present in the answer; the two WebTransport ones stay null when that
    // transport is off.
    nlohmann::json body = {
        {"webtransport", nullptr}, {"certificate_hash", nullptr}, {"websocket", websocket_path}};
    if (wt && certificate) {
        body["webtransport"] = wt->url("/wt");
        body["certificate_hash"] = to_hex(certificate->hash);
    }
    return body.dump();
}

// --- WebSocket games ---

boost::asio::awaitable<void> GameServer::Impl::play_websocket(ServerSocket& ws) {
    // The limit includes the kind byte, which leaves 65,536 bytes for the message. A larger frame
    // makes the read fail, which ends the reader and with it this game.
    ws.read_message_max(max_client_frame);
    ws.binary(true);
    auto game =
        std::make_shared<WsGame>(ws.get_executor(), ScriptRun(options.scenario, token_names()));
    game->record = open_record(net::TransportKind::WebSocket);
    // The reader shares the game through the shared_ptr but holds the socket by reference, which
    // is why this coroutine waits for it at the end.
    boost::asio::co_spawn(ws.get_executor(), read_websocket(ws, game), boost::asio::detached);
    SteadyClock::time_point next = SteadyClock::now() + tick_duration;
    boost::system::error_code ec;
    while (!game->has_ended) {
        game->wake.expires_at(next);
        co_await game->wake.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, ec));
        const SteadyClock::time_point now = SteadyClock::now();
        // The wait also ends early when the reader cancels it. Then `now` is still before `next`,
        // no tick runs, and the pass only sends the waiting replies.
        if (now >= next) {
            game->tick_started = now;
            game->run.tick();
            update_record(game->record, game->run, true);
            // NOTE: a server that fell far behind starts counting from now again.
            next =
                now - next > std::chrono::seconds(1) ? now + tick_duration : next + tick_duration;
        }
        for (const Frame& frame : game->run.take_frames()) {
            // A named local in the coroutine, because the buffer must stay alive until the
            // asynchronous write completes.
            std::vector<std::uint8_t> bytes = websocket_frame(frame);
            co_await ws.async_write(boost::asio::buffer(bytes),
                                    boost::asio::redirect_error(boost::asio::use_awaitable, ec));
            if (ec) {
                game->has_ended = true;
                break;
            }
        }
        // Tested after the frames are written, so the run's last messages reach the client before
        // the close.
        if (game->run.is_closing() && !game->has_ended) {
            co_await ws.async_close(boost::beast::websocket::close_code::normal,
                                    boost::asio::redirect_error(boost::asio::use_awaitable, ec));
            game->has_ended = true;
        }
    }
    // NOTE: the reader refers to the socket, which dies when this returns.
    ws.next_layer().close(ec);
    // Closing the socket makes a pending read fail, after which the reader marks itself done; this
    // looks for that mark every millisecond.
    while (!game->is_reader_done) {
        game->wake.expires_after(std::chrono::milliseconds(1));
        co_await game->wake.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, ec));
    }
    update_record(game->record, game->run, false);
    log::info(log_module, "a game connection over WebSocket closed");
}

boost::asio::awaitable<void> GameServer::Impl::read_websocket(ServerSocket& ws,
                                                              std::shared_ptr<WsGame> game) {
    boost::beast::flat_buffer buffer;
    boost::system::error_code ec;
    while (!game->has_ended) {
        co_await ws.async_read(buffer, boost::asio::redirect_error(boost::asio::use_awaitable, ec));
        if (ec) {
            break;
        }
        const auto* data = static_cast<const std::uint8_t*>(buffer.data().data());
        const std::size_t size = buffer.size();
        // The size is tested before data[0] is read. A bad frame is only logged and dropped; the
        // connection carries on.
        if (!ws.got_binary() || size == 0 || data[0] > 1) {
            log::warn(log_module, "a client sent a frame that is no game frame");
        } else {
            // The kind byte is cut off here, so a frame of one byte reaches the run as an empty
            // message.
            game->run.receive(std::span(data + 1, size - 1), data[0] == 1,
                              fraction_since(game->tick_started));
            game->wake.cancel();
        }
        // Without this the next read would append to the old bytes and data[0] would be the kind
        // of a frame already handled.
        buffer.consume(size);
    }
    game->has_ended = true;
    game->is_reader_done = true;
    // Wakes play_websocket so that it sees the end now rather than at its next tick.
    game->wake.cancel();
}

// --- WebTransport games ---

boost::asio::awaitable<void> GameServer::Impl::tick_webtransport() {
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
    SteadyClock::time_point next = SteadyClock::now() + tick_duration;
    for (;;) {
        timer.expires_at(next);
        boost::system::error_code ec;
        co_await timer.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, ec));
        const SteadyClock::time_point now = SteadyClock::now();
        // Set before the games tick, so messages that arrive afterwards are placed within this
        // tick.
        wt_tick_started = now;
        // Up to a second of delay is made good by ticks run back to back: 0.1 s late means about
        // three quick ones. Beyond that the missed ticks are dropped.
        next = now - next > std::chrono::seconds(1) ? now + tick_duration : next + tick_duration;
        for (auto& [peer, game] : wt_games) {
            game.run.tick();
            flush_webtransport(peer, game);
            update_record(game.record, game.run, true);
        }
    }
}

void GameServer::Impl::flush_webtransport(std::uint64_t peer, WtGame& game) {
    for (const Frame& frame : game.run.take_frames()) {
        if (frame.unreliable) {
            wt->send_datagram_to(peer, frame.bytes);
        } else {
            wt->send_message_to(peer, frame.bytes);
        }
    }
    // Closing comes last, after the final frames have been handed to the transport.
    if (game.run.is_closing()) {
        wt->close_peer(peer, 0, "closed");
    }
}

}  // namespace vornhall::scripted
