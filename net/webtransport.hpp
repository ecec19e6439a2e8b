#pragma once
// The game connection over WebTransport: one bidirectional stream carries reliable messages as
// length-prefixed frames (after the client's stream magic "KYR1"), datagrams carry unreliable
// messages one each. Four tasks per connection move messages between the session and the
// connection's queues: a datagram reader, a stream reader, an outbound pump and a stream writer.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "net/connect.hpp"
#include "net/connection.hpp"
#include "net/webtransport_session.hpp"

namespace vornhall::net {

/// The four bytes that open the client's side of the game stream.
inline constexpr std::string_view stream_magic = "KYR1";

/// Largest frame length a stream reader accepts (as `send_message` for reliable messages).
inline constexpr std::uint64_t max_stream_frame = 262'144;

/// The stream reader's buffer of an incomplete frame.
struct FrameSplitter {
    std::vector<std::uint8_t> pending;
};

/// A frame length over the limit, refused as soon as its four bytes arrived.
struct FrameTooLarge {
    std::uint64_t length = 0;
};

/// Appends one read and gives the whole frames' messages in stream order, or the refused length
/// (the messages cut from the same read are then dropped).
[[nodiscard]] std::expected<std::vector<std::vector<std::uint8_t>>, FrameTooLarge> split_frames(
    FrameSplitter& splitter, std::span<const std::uint8_t> read);

/// One frame: the length (unsigned 32-bit little-endian), then the message.
[[nodiscard]] std::vector<std::uint8_t> frame_message(std::span<const std::uint8_t> message);

/// Starts the connection's four tasks on the calling coroutine's executor (network runtime) for
/// a session and its game stream; the handle is live at once. Throws `std::bad_alloc` when
/// memory runs out while they are started, with the session closed so the tasks that did
/// start end.
[[nodiscard]] Connection start_webtransport_connection(WebTransportSession session,
                                                       std::int64_t stream,
                                                       boost::asio::any_io_executor executor);

/// Opening a WebTransport game connection (tests shorten the time-outs).
struct WebTransportConnectOptions {
    WebTransportOptions session;
    /// Writing the stream magic. Default 15 s.
    std::chrono::nanoseconds magic_timeout = std::chrono::seconds(15);
};

/// Opens the session, the game stream and writes the magic, then starts the connection.
/// Failures are `NetConnect` with the client's text.
[[nodiscard]] boost::asio::awaitable<std::expected<Connection, NetError>> connect_webtransport(
    std::string url, std::optional<CertificateHash> hash, WebTransportConnectOptions options = {});

/// `connect_webtransport` as the connect task's WebTransport connector.
[[nodiscard]] WebTransportConnector webtransport_connector(WebTransportConnectOptions options = {});

}  // namespace vornhall::net
