#include "net/websocket.hpp"

#include <array>
#include <expected>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <fmt/format.h>

#include "engine/core/clock.hpp"

#include "net/address.hpp"
#include "net/deadline.hpp"
#include "net/websocket_reader.hpp"

namespace vornhall::net {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ws = boost::beast::websocket;

constexpr const char* reason_local = "closed locally";

template <class Layer>
Layer& layer_of(NetStream& stream) {
    if constexpr (std::is_same_v<Layer, NetStream::Secure>) {
        return *stream.secure();
    } else {
        return stream.socket();
    }
}

/// One WebSocket over a stream; the reader and the writer share it and it closes with the last.
/// NOTE: the WebSocket refers into `stream`, so both live and move together here.
template <class Layer>
struct Socket {
    explicit Socket(NetStream opened) : stream(std::move(opened)), ws(layer_of<Layer>(stream)) {}
    NetStream stream;
    ws::stream<Layer&> ws;
    /// What the reader and the watch share: the messages heard and why the watch cut TCP.
    websocket_reader::ReadWatch watch;
    /// The reader has ended (the watch stops).
    bool is_read_done = false;
    /// A keep-alive ping of the watch is on its way out.
    bool is_pinging = false;
};

/// How often the watch looks whether the peer was heard and whether the WebSocket has started
/// closing.
constexpr std::chrono::milliseconds watch_check{100};

template <class Layer>
asio::awaitable<void> read_websocket(std::shared_ptr<Socket<Layer>> socket,
                                     std::shared_ptr<Budget> budget, InboundSender inbound) {
    std::optional<std::string> reason =
        co_await websocket_reader::read_game_messages(socket->ws, *budget, inbound, socket->watch);
    if (!reason) {
        co_return;
    }
    socket->is_read_done = true;
    push_closed_report(inbound, std::move(*reason));
}

/// Sends the watch's keep-alive: a ping frame, which the peer's WebSocket answers with a pong
/// (a sign of life the reader counts). At most one is on its way at a time.
template <class Layer>
void send_keep_alive(const std::shared_ptr<Socket<Layer>>& socket) {
    socket->is_pinging = true;
    socket->ws.async_ping({}, [socket](const boost::system::error_code&) {
        // NOTE: a ping that could not go out is not retried here: a peer that does not read
        // is lost at the idle time-out anyway.
        socket->is_pinging = false;
    });
}

/// Keeps a quiet WebSocket alive and ends one whose peer stopped answering: once nothing has
/// arrived for `keep_alive_interval(idle_limit)` it sends a ping, and another every such
/// interval while still nothing arrives; after `idle_limit` of silence TCP is cut. It also
/// bounds every closing handshake, whoever started it: once the WebSocket is no longer open,
/// TCP is cut after `close_limit`. Either way the reader then reports why; the watch ends
/// with the reader.
/// NOTE: the watch gives the reader and the writer a time-out they would not have otherwise: a
/// server that stops (its process halted, its machine gone) leaves TCP open, and the game
/// would wait on it for ever; so a silent WebSocket is lost after the same 15 s as a silent
/// QUIC connection.
/// NOTE: the program's own pings depart from a WebSocket that carries only game frames: a
/// quiet game (a finished match's scoreboard, the between screen) sends and receives nothing
/// for minutes, and only an answered ping tells a live peer from one that stopped.
/// NOTE: Boost 1.74 arms its closing time-out only for a close this side starts; after the
/// peer's close frame or a protocol error it would wait for the peer's end of TCP for ever.
/// NOTE: the reader only counts what it reads; the clock is read here, once a check, so a
/// message costs no timer or clock of its own.
template <class Layer>
asio::awaitable<void> watch_connection(std::weak_ptr<Socket<Layer>> weak,
                                       std::chrono::nanoseconds idle_limit,
                                       std::chrono::nanoseconds close_limit) {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    std::uint64_t heard = 0;
    MonotonicClock::time_point heard_at = MonotonicClock::now();
    MonotonicClock::time_point pinged_at = heard_at;
    std::optional<MonotonicClock::time_point> closing_since;
    const std::chrono::nanoseconds keep_alive = keep_alive_interval(idle_limit);
    for (;;) {
        timer.expires_after(watch_check);
        boost::system::error_code ignored;
        co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
        const std::shared_ptr<Socket<Layer>> socket = weak.lock();
        if (!socket || socket->is_read_done) {
            co_return;
        }
        const auto now = MonotonicClock::now();
        websocket_reader::ReadWatch& watch = socket->watch;
        if (socket->ws.is_open()) {
            if (watch.heard != heard) {
                heard = watch.heard;
                heard_at = now;
                pinged_at = now;
            } else if (now - heard_at >= idle_limit) {
                watch.timed_out = true;
                socket->stream.socket().close(ignored);
                co_return;
            } else if (now - pinged_at >= keep_alive && !socket->is_pinging) {
                pinged_at = now;
                send_keep_alive(socket);
            }
            continue;
        }
        closing_since = closing_since.value_or(now);
        if (now - *closing_since >= close_limit) {
            watch.was_cut = true;
            socket->stream.socket().close(ignored);
            co_return;
        }
    }
}

template <class Layer>
asio::awaitable<void> write_websocket(std::shared_ptr<Socket<Layer>> socket,
                                      std::shared_ptr<Budget> budget,
                                      ChannelReceiver<OutgoingMessage> outbound,
                                      InboundSender inbound) {
    socket->ws.binary(true);
    while (std::optional<OutgoingMessage> record = co_await outbound.async_receive()) {
        const std::size_t n = record->bytes.size();
        // NOTE: the kind byte and the message go out as one frame from two buffers, so the
        // message is not copied behind its kind byte first.
        const std::uint8_t kind =
            record->unreliable ? websocket_kind::unreliable : websocket_kind::reliable;
        // NOTE: filled by assignment, not a braced list (g++ 12 miscompiles some in coroutines).
        std::array<asio::const_buffer, 2> frame;
        frame[0] = asio::buffer(&kind, 1);
        frame[1] = asio::buffer(record->bytes);
        boost::system::error_code ec;
        co_await socket->ws.async_write(frame, asio::redirect_error(asio::use_awaitable, ec));
        record.reset();
        release_budget(*budget, n);
        if (ec) {
            break;
        }
    }
    outbound.release();
    boost::system::error_code ignored;
    co_await socket->ws.async_close(ws::close_reason(ws::close_code::none),
                                    asio::redirect_error(asio::use_awaitable, ignored));
    push_closed_report(inbound, reason_local);
}

/// Whether a failed upgrade exchange broke a connection that was made: a TLS record that won't
/// decrypt or a reset, after the stream (and its TLS handshake) opened. The server was reached,
/// so it is a connection lost, not a failed connect.
bool is_lost_midway(const boost::system::error_code& ec) {
    return ec.category() == asio::error::get_ssl_category() ||
           ec == asio::error::connection_reset;
}

/// Refuses an upgrade answer that Beast took but that chose what the client never offers: the
/// client offers no extension and no subprotocol, so the server may not choose one.
std::expected<void, std::string> check_answer(const ws::response_type& answer) {
    if (answer.find(beast::http::field::sec_websocket_extensions) != answer.end()) {
        return std::unexpected("the server chose an extension that was not offered");
    }
    if (answer.find(beast::http::field::sec_websocket_protocol) != answer.end()) {
        return std::unexpected("the server chose a subprotocol that was not offered");
    }
    return {};
}

template <class Layer>
asio::awaitable<std::expected<Connection, NetError>> upgrade_and_start(
    NetStream stream, const ServerAddress& address, const WebSocketOptions& options) {
    const std::chrono::nanoseconds timeout = options.upgrade_timeout;
    const asio::any_io_executor executor = co_await asio::this_coro::executor;
    auto socket = std::make_shared<Socket<Layer>>(std::move(stream));
    // NOTE: the request is made from the address alone: no User-Agent or other added header.
    socket->ws.set_option(ws::stream_base::decorator(
        [](ws::request_type& request) { request.erase(beast::http::field::user_agent); }));
    socket->ws.read_message_max(websocket_message_limit);
    // WARNING: Boost 1.74's "secure" mask generator repeats each block of keys sixteen times
    // (its counter is divided before use), so a server or proxy could predict the next keys.
    // Its fast generator, seeded from the system's entropy, gives a fresh key to every frame.
    socket->ws.secure_prng(false);
    const std::string authority = format_authority(address);
    boost::system::error_code ec;
    ws::response_type answer;
    {
        NetStream::Tcp& tcp_socket = socket->stream.socket();
        Deadline deadline(executor, timeout, [&tcp_socket] {
            boost::system::error_code ignored;
            tcp_socket.close(ignored);
        });
        co_await socket->ws.async_handshake(answer, authority, address.path,
                                            asio::redirect_error(asio::use_awaitable, ec));
        if (deadline.expired()) {
            co_return std::unexpected(
                connect_error(fmt::format("{} didn't finish the WebSocket upgrade", authority)));
        }
    }
    if (ec && is_lost_midway(ec)) {
        co_return std::unexpected(NetTransport{fmt::format(
            "the connection with {} was lost during the WebSocket upgrade: {}", authority,
            ec.message())});
    }
    if (ec) {
        co_return std::unexpected(connect_error(
            fmt::format("the WebSocket upgrade with {} failed: {}", authority, ec.message())));
    }
    if (std::expected<void, std::string> checked = check_answer(answer); !checked) {
        co_return std::unexpected(connect_error(
            fmt::format("the WebSocket upgrade with {} failed: {}", authority, checked.error())));
    }
    // NOTE: bounds the closing handshake too, so a peer that never answers our close frame
    // cannot keep the writer and the socket forever. Idleness and the keep-alive pings are the
    // watch's: Beast's own idle timer would be re-armed by every read.
    ws::stream_base::timeout bounds{};
    bounds.handshake_timeout =
        std::chrono::duration_cast<MonotonicClock::duration>(options.close_timeout);
    bounds.idle_timeout = ws::stream_base::none();
    bounds.keep_alive_pings = false;
    socket->ws.set_option(bounds);
    // NOTE: a ping, pong or close frame of the peer is a sign of life too. The callback lives
    // in the WebSocket, which lives in the socket it counts in.
    websocket_reader::ReadWatch& watch = socket->watch;
    socket->ws.control_callback([&watch](ws::frame_type, beast::string_view) { ++watch.heard; });
    NewConnection made = new_connection();
    InboundSender writer_inbound = made.ends.inbound;
    try {
        asio::co_spawn(
            executor,
            read_websocket(socket, made.ends.inbound_budget, std::move(made.ends.inbound)),
            asio::detached);
        asio::co_spawn(executor,
                       watch_connection(std::weak_ptr<Socket<Layer>>(socket), options.idle_timeout,
                                        options.close_timeout),
                       asio::detached);
        asio::co_spawn(executor,
                       write_websocket(socket, std::move(made.ends.outbound_budget),
                                       std::move(made.ends.outbound), std::move(writer_inbound)),
                       asio::detached);
    } catch (const std::bad_alloc&) {
        // NOTE: the tasks that did start end with the TCP connection, so nothing is left
        // holding the server.
        boost::system::error_code ignored;
        socket->stream.socket().close(ignored);
        co_return std::unexpected(connect_error(
            fmt::format("couldn't start the connection with {}: out of memory", authority)));
    }
    co_return std::move(made.connection);
}

}  // namespace

asio::awaitable<std::expected<Connection, NetError>> connect_websocket(std::string url,
                                                                       WebSocketOptions options) {
    std::expected<ServerAddress, NetError> address = parse_server_address(url);
    if (!address) {
        co_return std::unexpected(std::move(address.error()));
    }
    std::expected<NetStream, NetError> stream = co_await open_stream(*address, options.stream);
    if (!stream) {
        co_return std::unexpected(std::move(stream.error()));
    }
    if (stream->is_secure()) {
        co_return co_await upgrade_and_start<NetStream::Secure>(std::move(*stream), *address,
                                                                options);
    }
    co_return co_await upgrade_and_start<NetStream::Tcp>(std::move(*stream), *address, options);
}

}  // namespace vornhall::net
