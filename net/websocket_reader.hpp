#pragma once
// The reading half of the game's WebSocket connection (see websocket.hpp), apart so that it can
// read from any stream Beast's WebSocket runs over: one binary message per game message, led by
// its kind byte.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include "net/connection.hpp"
#include "net/websocket.hpp"

namespace vornhall::net::websocket_reader {

inline constexpr const char* reason_peer_closed = "the peer closed the connection";
inline constexpr const char* reason_malformed = "the peer sent a malformed message";
inline constexpr const char* reason_over_budget = "the peer sent more than could be read in time";

/// What the reader shares with the caller's watch of the connection (one thread).
struct ReadWatch {
    /// Messages read so far, text messages included: a change is a sign of life.
    std::uint64_t heard = 0;
    /// The watch cut TCP after the closing handshake outlasted its wait.
    bool was_cut = false;
    /// The watch cut TCP after nothing arrived for the idle time-out.
    bool timed_out = false;
};

/// Reads messages from the open `ws` into `inbound` until the WebSocket ends, a message is
/// malformed (not led by a kind byte) or over the inbound budget. The reason the connection
/// ended, or none when the session side is gone. Text messages are skipped. Each message read
/// counts in `watch.heard`; its flags are read when the read fails: a closing handshake cut by
/// the caller reads as the peer's close, a connection cut for idleness as timed out.
template <class NextLayer>
boost::asio::awaitable<std::optional<std::string>> read_game_messages(
    boost::beast::websocket::stream<NextLayer>& ws, Budget& budget, InboundSender& inbound,
    ReadWatch& watch) {
    namespace asio = boost::asio;
    namespace ws_error = boost::beast::websocket;
    boost::beast::flat_buffer buffer;
    for (;;) {
        boost::system::error_code ec;
        co_await ws.async_read(buffer, asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            // NOTE: a peer that drops the connection without a close message ends the read
            // half like a close message does.
            const bool is_end = ec == ws_error::error::closed || ec == asio::error::eof ||
                                ec == asio::ssl::error::stream_truncated;
            // NOTE: a message over the read limit could never pass the inbound budget either.
            const bool is_too_big = ec == ws_error::error::message_too_big;
            // NOTE: a cut closing handshake has no error of its own worth showing, nor has a
            // connection cut for idleness.
            co_return watch.timed_out ? std::string(reason_timed_out)
            : is_end || watch.was_cut ? std::string(reason_peer_closed)
            : is_too_big              ? std::string(reason_over_budget)
                                      : ec.message();
        }
        ++watch.heard;
        if (!ws.got_binary()) {
            buffer.consume(buffer.size());
            continue;
        }
        const auto* bytes = static_cast<const std::uint8_t*>(buffer.cdata().data());
        const std::size_t size = buffer.size();
        if (size == 0 || bytes[0] > websocket_kind::unreliable) {
            co_return std::string(reason_malformed);
        }
        std::vector<std::uint8_t> message(bytes + 1, bytes + size);
        const bool unreliable = bytes[0] == websocket_kind::unreliable;
        buffer.consume(size);
        const PushOutcome outcome = push_arrival(budget, inbound, std::move(message), unreliable);
        if (outcome == PushOutcome::ReceiverGone) {
            co_return std::nullopt;
        }
        if (outcome == PushOutcome::OverBudget) {
            co_return std::string(reason_over_budget);
        }
    }
}

}  // namespace vornhall::net::websocket_reader
