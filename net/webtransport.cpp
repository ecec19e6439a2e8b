/*
 * Opens a WebTransport session and one stream, writes the magic under a deadline, then hands both
 * to four detached coroutines. Inbound, one coroutine reads datagrams and another cuts the stream
 * into messages; both push into the same queue against one shared budget and report why they ended
 * unless the receiver is gone. Outbound, `pump_outbound` sends datagrams at once and passes framed
 * reliable messages over an inner channel to `write_stream`, which closes the session when its
 * loop ends. The magic has to be written before these coroutines start, since it must lead the
 * stream.
 */
#include "net/webtransport.hpp"

#include <array>
#include <cstring>
#include <new>
#include <variant>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/this_coro.hpp>
#include <fmt/format.h>

#include "engine/core/log.hpp"

#include "net/channel.hpp"
#include "net/deadline.hpp"

namespace vornhall::net {

namespace {

namespace asio = boost::asio;

constexpr const char* reason_peer_closed = "the peer closed the connection";
constexpr const char* reason_over_budget = "the peer sent more than could be read in time";
// A frame of the largest accepted length (262,144 bytes plus 4 for the prefix) takes at least 17
// reads of this size; the splitter keeps the partial frame between them.
constexpr std::size_t read_buffer_size = 16'384;
/// Bytes of waiting frames gathered into one stream write at most (one frame may exceed it).
constexpr std::size_t max_write_batch = 65'536;

/// A framed reliable message on its way to the stream writer; `n` is the message's length.
struct ReliableFrame {
    std::vector<std::uint8_t> frame;
    // Leaves out the four prefix bytes: a 300-byte message has a 304-byte `frame` and `n` = 300.
    // The budget is released by `n`, the same measure the datagram path uses.
    std::uint64_t n = 0;
};

// The parameters are taken by value because the coroutine runs detached: its frame must own the
// session handle, the budget share and the sender after the starting function has returned.
asio::awaitable<void> read_datagrams(WebTransportSession session, std::shared_ptr<Budget> budget,
                                     InboundSender inbound) {
    std::string reason;
    for (;;) {
        std::expected<std::vector<std::uint8_t>, std::string> datagram =
            co_await session.receive_datagram();
        if (!datagram) {
            reason = std::move(datagram.error());
            break;
        }
        const PushOutcome outcome = push_arrival(*budget, inbound, std::move(*datagram), true);
        // With the receiver gone nobody is left to read a closing report, so the coroutine returns
        // without pushing one.
        if (outcome == PushOutcome::ReceiverGone) {
            co_return;
        }
        if (outcome == PushOutcome::OverBudget) {
            reason = reason_over_budget;
            break;
        }
    }
    push_closed_report(inbound, std::move(reason));
}

asio::awaitable<void> read_stream(WebTransportSession session, std::int64_t stream,
                                  std::shared_ptr<Budget> budget, InboundSender inbound) {
    std::array<std::uint8_t, read_buffer_size> buffer{};
    FrameSplitter splitter;
    std::string reason;
    for (;;) {
        std::expected<std::size_t, StreamReadError> n = co_await session.read(stream, buffer);
        if (!n) {
            reason = std::move(n.error().text);
            break;
        }
        // A successful read of zero bytes is the end of the stream, not an empty message; a
        // partial frame still in the splitter is dropped with it.
        if (*n == 0) {
            reason = reason_peer_closed;
            break;
        }
        auto messages = split_frames(splitter, std::span(buffer.data(), *n));
        if (!messages) {
            reason = fmt::format("a {}-byte frame exceeds the {}-byte limit",
                                 messages.error().length, max_stream_frame);
            break;
        }
        // `break` inside the message loop leaves only that loop, so the flag carries the stop to
        // the read loop. Messages ahead of the refused one are already queued; the later ones from
        // the same read are dropped.
        bool stop = false;
        for (std::vector<std::uint8_t>& message : *messages) {
            const PushOutcome outcome = push_arrival(*budget, inbound, std::move(message), false);
            if (outcome == PushOutcome::ReceiverGone) {
                co_return;
            }
            if (outcome == PushOutcome::OverBudget) {
                reason = reason_over_budget;
                stop = true;
                break;
            }
        }
        if (stop) {
            break;
        }
    }
    push_closed_report(inbound, std::move(reason));
}

// Never waits for the stream: reliable frames are queued for `write_stream`, so a slow stream
// write doesn't hold back the datagrams behind it. A reliable message keeps its share of the
// budget until the writer releases it, so messages waiting in the inner channel still count.
asio::awaitable<void> pump_outbound(WebTransportSession session, std::shared_ptr<Budget> budget,
                                    ChannelReceiver<OutgoingMessage> outbound,
                                    ChannelSender<ReliableFrame> reliable) {
    while (std::optional<OutgoingMessage> record = co_await outbound.async_receive()) {
        const std::uint64_t n = record->bytes.size();
        if (record->unreliable) {
            release_budget(*budget, n);
            // A datagram that can't be sent is only logged, as unreliable messages may be lost;
            // the loop goes on.
            if (std::expected<void, std::string> sent = session.send_datagram(record->bytes);
                !sent) {
                log::debug("net", "dropped a datagram error={}", sent.error());
            }
            continue;
        }
        ReliableFrame frame{frame_message(record->bytes), n};
        // The frame holds its own copy of the bytes, so the unframed message is freed here instead
        // of living on through the next wait. `n` was read earlier for this reason.
        record.reset();
        if (!reliable.send(std::move(frame))) {
            break;
        }
    }
}

asio::awaitable<void> write_stream(WebTransportSession session, std::int64_t stream,
                                   std::shared_ptr<Budget> budget,
                                   ChannelReceiver<ReliableFrame> reliable) {
    std::vector<std::uint8_t> batch;
    std::vector<std::uint64_t> lengths;
    while (std::optional<ReliableFrame> item = co_await reliable.async_receive()) {
        // NOTE: frames already waiting go out in one write, so they share packets instead of
        // sending one packet each; every message's budget is released once its bytes are sent.
        batch = std::move(item->frame);
        lengths.assign(1, item->n);
        // The size is tested before a frame is added, so a batch can pass the limit by one frame:
        // at 65,000 bytes a waiting 1,000-byte frame still joins, and the batch goes out with
        // 66,000.
        while (batch.size() < max_write_batch) {
            std::variant<ReliableFrame, ChannelPoll> polled = reliable.try_receive();
            ReliableFrame* next = std::get_if<ReliableFrame>(&polled);
            if (next == nullptr) {
                break;
            }
            batch.insert(batch.end(), next->frame.begin(), next->frame.end());
            lengths.push_back(next->n);
        }
        std::expected<void, std::string> written = co_await session.write_all(stream, batch);
        // Runs before the result is checked, so a failed write gives back its batch's budget too.
        for (const std::uint64_t n : lengths) {
            release_budget(*budget, n);
        }
        if (!written) {
            break;
        }
    }
    // Reached both when the channel runs out and after a failed write. The stream is finished
    // before the session closes, and the close is what ends the two readers.
    co_await session.finish(stream);
    session.close(no_error_code, "closed");
    reliable.release();
}

}  // namespace

std::expected<std::vector<std::vector<std::uint8_t>>, FrameTooLarge> split_frames(
    FrameSplitter& splitter, std::span<const std::uint8_t> read) {
    std::vector<std::uint8_t>& pending = splitter.pending;
    pending.insert(pending.end(), read.begin(), read.end());
    std::vector<std::vector<std::uint8_t>> messages;
    std::size_t pos = 0;
    // `pos` never passes the end of `pending`, so the unsigned subtraction can't wrap. With 02 00
    // 00 00 AA BB 03 00 00 00 the first pass cuts AA BB and moves `pos` to 6; the second reads
    // length 3, finds no body bytes and stops, leaving the last four bytes for the next read.
    while (pending.size() - pos >= 4) {
        const std::uint64_t length =
            std::uint64_t{pending[pos]} | (std::uint64_t{pending[pos + 1]} << 8) |
            (std::uint64_t{pending[pos + 2]} << 16) | (std::uint64_t{pending[pos + 3]} << 24);
        // Tested before waiting for the body, so an oversized length is refused without buffering
        // its bytes: 262,144 passes, 262,145 doesn't. `pending` is left uncut on this path, so the
        // splitter must not be used again; `read_stream` stops here.
        if (length > max_stream_frame) {
            return std::unexpected(FrameTooLarge{length});
        }
        if (pending.size() - pos - 4 < length) {
            break;
        }
        const auto first = pending.begin() + static_cast<std::ptrdiff_t>(pos + 4);
        messages.emplace_back(first, first + static_cast<std::ptrdiff_t>(length));
        pos += 4 + length;
    }
    // Erasing once after the loop moves the remaining bytes a single time, however many frames
    // were cut.
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(pos));
    return messages;
}

std::vector<std::uint8_t> frame_message(std::span<const std::uint8_t> message) {
    const auto n = static_cast<std::uint32_t>(message.size());
    std::vector<std::uint8_t> frame(4 + message.size());
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first, as `split_frames` reads it: 300 (0x12C) becomes 2C 01 00 00.
        frame[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n >> (8 * i));
    }
    // An empty span may hold a null pointer, which `memcpy` must not be given even for zero bytes.
    // The frame is then just four zero bytes.
    if (!message.empty()) {
        std::memcpy(frame.data() + 4, message.data(), message.size());
    }
    return frame;
}

Connection start_webtransport_connection(WebTransportSession session, std::int64_t stream,
                                         asio::any_io_executor executor) {
    try {
        NewConnection made = new_connection();
        // Copied before the original is moved into the datagram reader below, so that each reader
        // owns a sender.
        InboundSender stream_inbound = made.ends.inbound;
        asio::co_spawn(
            executor,
            read_datagrams(session, made.ends.inbound_budget, std::move(made.ends.inbound)),
            asio::detached);
        asio::co_spawn(executor,
                       read_stream(session, stream, made.ends.inbound_budget,
                                   std::move(stream_inbound)),
                       asio::detached);
        auto [reliable_sender, reliable_receiver] = make_channel<ReliableFrame>();
        asio::co_spawn(
            executor,
            write_stream(session, stream, made.ends.outbound_budget, std::move(reliable_receiver)),
            asio::detached);
        asio::co_spawn(executor,
                       pump_outbound(session, std::move(made.ends.outbound_budget),
                                     std::move(made.ends.outbound), std::move(reliable_sender)),
                       asio::detached);
        return std::move(made.connection);
    } catch (const std::bad_alloc&) {
        // NOTE: the tasks that did start end with the session.
        session.close(no_error_code, "");
        throw;
    }
}

asio::awaitable<std::expected<Connection, NetError>> connect_webtransport(
    std::string url, std::optional<CertificateHash> hash, WebTransportConnectOptions options) {
    std::expected<WebTransportSession, NetError> session =
        co_await open_webtransport_session(std::move(url), hash, options.session);
    if (!session) {
        co_return std::unexpected(std::move(session.error()));
    }
    // NOTE: until the connection's tasks take the session over, an attempt that fails, throws
    // or is abandoned closes it, which ends its receiving loop.
    struct CloseUnlessStarted {
        const WebTransportSession& session;
        bool is_started = false;
        ~CloseUnlessStarted() {
            if (!is_started) {
                session.close(no_error_code, "");
            }
        }
    } guard{*session};
    std::expected<std::int64_t, std::string> stream = co_await session->open_stream();
    if (!stream) {
        session->close(no_error_code, "");
        co_return std::unexpected(connect_error(std::move(stream.error())));
    }
    const asio::any_io_executor executor = co_await asio::this_coro::executor;
    {
        const WebTransportSession held = *session;
        // The callback holds its own session handle and ends an overdue write by closing the
        // session. The enclosing block limits the deadline to the magic, so it is gone before the
        // connection starts.
        Deadline deadline(executor, options.magic_timeout,
                          [held] { held.close(no_error_code, ""); });
        const std::span<const std::uint8_t> magic(
            reinterpret_cast<const std::uint8_t*>(stream_magic.data()), stream_magic.size());
        std::expected<void, std::string> written = co_await session->write_all(*stream, magic);
        // Checked before `written`, so a time-out is reported as such and not as the write error
        // that closing the session may cause. It also fails a write that succeeded just as the
        // deadline closed the session.
        if (deadline.expired()) {
            co_return std::unexpected(
                connect_error("the server didn't take the stream magic in time"));
        }
        if (!written) {
            session->close(no_error_code, "");
            co_return std::unexpected(connect_error(std::move(written.error())));
        }
    }
    // NOTE: the connection closes the session itself when its tasks cannot start.
    guard.is_started = true;
    try {
        co_return start_webtransport_connection(std::move(*session), *stream, executor);
    } catch (const std::bad_alloc&) {
        co_return std::unexpected(connect_error("couldn't start the connection: out of memory"));
    }
}

WebTransportConnector webtransport_connector(WebTransportConnectOptions options) {
    return [options](std::string url, std::optional<CertificateHash> hash) {
        // The lambda is no coroutine itself: the options are copied into the coroutine's own
        // parameters, so the returned awaitable doesn't depend on the connector staying alive.
        return connect_webtransport(std::move(url), hash, options);
    };
}

}  // namespace vornhall::net
