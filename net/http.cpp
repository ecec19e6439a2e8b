#include "net/http.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>
#include <unicode/utf8.h>
#include <zlib.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "engine/core/clock.hpp"

#include "net/address.hpp"
#include "net/deadline.hpp"

namespace vornhall::net {

namespace asio = boost::asio;

namespace {

constexpr std::string_view method_texts[] = {"GET", "POST", "PUT", "DELETE"};

std::unexpected<NetError> malformed(std::string_view reason) {
    return std::unexpected(connect_error(fmt::format("malformed HTTP answer: {}", reason)));
}

std::unexpected<NetError> failed(std::string text) {
    return std::unexpected(connect_error(std::move(text)));
}

/// Resizes `text` to `size` bytes leaving any new ones unwritten, for a caller that writes
/// them next.
void resize_unfilled(std::string& text, std::size_t size) {
    text.resize_and_overwrite(size, [](char*, std::size_t n) { return n; });
}

/// Asks the kernel to back the unused room of a large body with huge pages: a long download
/// then takes a page fault per 2 MiB instead of per 4 KiB. Only advice; nothing changes if
/// the kernel declines.
void advise_huge_pages(std::string& body) {
#if defined(__linux__)
    constexpr std::size_t huge_page = 2u << 20;
    if (body.capacity() - body.size() < 2 * huge_page) {
        return;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(body.data() + body.size());
    const auto end = reinterpret_cast<std::uintptr_t>(body.data() + body.capacity());
    const std::uintptr_t first = (start + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t last = end & ~(huge_page - 1);
    if (first < last) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#else
    (void)body;
#endif
}

/// Moves `body` into fresh room for `capacity` bytes, offered huge pages before the bytes
/// already received are copied in: a copy into room advised afterwards would take a page
/// fault per 4 KiB of what it copies.
void grow_body(std::string& body, std::size_t capacity) {
    std::string grown;
    grown.reserve(capacity);
    advise_huge_pages(grown);
    grown.append(body);
    body.swap(grown);
}

/// Grows `body`'s room when fewer than `wanted` bytes of it are free: to four times what has
/// arrived (at least four reads' worth, and `wanted` more), never past `most`. A long body
/// then copies little, and room nobody fills is only address space.
void make_room(std::string& body, std::size_t wanted, std::uint64_t most) {
    if (body.capacity() - body.size() >= wanted) {
        return;
    }
    const std::uint64_t grown = std::max<std::uint64_t>(
        {std::uint64_t{body.size()} * 4, 4 * limits::body_read, body.size() + wanted});
    grow_body(body, static_cast<std::size_t>(
                        std::max<std::uint64_t>(std::min(grown, most), body.size() + wanted)));
}

bool is_utf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            return false;
        }
    }
    return true;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

/// A number in `base` (10 or 16) that fits in 64 bits, with an optional leading "+".
std::optional<std::uint64_t> parse_unsigned(std::string_view text, unsigned base) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        if (value > (UINT64_MAX - digit) / base) {
            return std::nullopt;
        }
        value = value * base + digit;
    }
    return value;
}

std::optional<std::uint16_t> parse_status(std::string_view line) {
    if (line.size() < 7 || !line.starts_with("HTTP/1.")) {
        return std::nullopt;
    }
    std::size_t i = 0;
    const auto skip_word = [&] {
        while (i < line.size() && !is_space(line[i])) {
            ++i;
        }
    };
    const auto skip_space = [&] {
        while (i < line.size() && is_space(line[i])) {
            ++i;
        }
    };
    skip_word();
    skip_space();
    const std::size_t start = i;
    skip_word();
    const std::optional<std::uint64_t> status = parse_unsigned(line.substr(start, i - start), 10);
    if (!status || *status > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*status);
}

}  // namespace

// --- Request ---

std::string build_request(const ServerAddress& address, const HttpRequest& request,
                          std::string_view accept) {
    std::string_view base = address.path;
    while (base.ends_with('/')) {
        base.remove_suffix(1);
    }
    std::string out = fmt::format(
        "{} {}{} HTTP/1.1\r\nHost: {}\r\nConnection: close\r\nAccept: {}\r\n"
        "Accept-Encoding: gzip\r\nUser-Agent: kyr-client/0.1.0\r\n",
        method_texts[static_cast<std::size_t>(request.method)], base, request.path,
        format_authority(address), accept);
    if (request.bearer) {
        out += fmt::format("Authorization: Bearer {}\r\n", *request.bearer);
    }
    if (request.body) {
        out += "Content-Type: application/json\r\n";
    }
    if (request.body || request.method == HttpMethod::Post || request.method == HttpMethod::Put) {
        out += fmt::format("Content-Length: {}\r\n", request.body ? request.body->size() : 0);
    }
    out += "\r\n";
    if (request.body) {
        out += *request.body;
    }
    return out;
}

std::expected<void, std::string> check_request(const ServerAddress& address,
                                               const HttpRequest& request,
                                               std::string_view accept) {
    const auto breaks_line = [](std::string_view text) {
        return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
    };
    if (breaks_line(address.path) || breaks_line(request.path)) {
        return std::unexpected("its target holds a line break or NUL");
    }
    if (breaks_line(address.host)) {
        return std::unexpected("its host holds a line break or NUL");
    }
    if (breaks_line(accept)) {
        return std::unexpected("its Accept value holds a line break or NUL");
    }
    if (request.bearer && breaks_line(*request.bearer)) {
        return std::unexpected("its token holds a line break or NUL");
    }
    return {};
}

bool is_bearer_token(std::string_view token) noexcept {
    if (token.empty() || token.size() > max_bearer_token) {
        return false;
    }
    std::size_t end = token.size();
    while (end > 0 && token[end - 1] == '=') {
        --end;
    }
    if (end == 0) {
        return false;
    }
    for (const char c : token.substr(0, end)) {
        const bool is_token_char = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                   (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                   c == '~' || c == '+' || c == '/';
        if (!is_token_char) {
            return false;
        }
    }
    return true;
}

asio::awaitable<std::expected<std::size_t, NetError>> read_answer_piece(
    NetStream& stream, std::string& buffer, std::size_t max, std::chrono::nanoseconds timeout) {
    const asio::any_io_executor executor = co_await asio::this_coro::executor;
    max = std::clamp<std::size_t>(max, 1, limits::body_read);
    const std::size_t old_size = buffer.size();
    // NOTE: the room is read into right away, so it is not zero-filled first.
    resize_unfilled(buffer, old_size + max);
    boost::system::error_code ec;
    std::size_t got = 0;
    bool expired = false;
    {
        Deadline deadline(executor, timeout, [&stream] {
            boost::system::error_code ignored;
            stream.socket().close(ignored);
        });
        got = co_await stream.read_some(
            std::span(reinterpret_cast<std::byte*>(buffer.data() + old_size), max), ec);
        expired = deadline.expired();
    }
    buffer.resize(old_size + got);
    if (expired) {
        co_return failed("the server stopped answering");
    }
    if (ec == asio::error::eof || ec == asio::ssl::error::stream_truncated) {
        co_return got;
    }
    if (ec) {
        // NOTE: the server was reached and its answer had begun; a read that fails now (a
        // reset, a record that won't decrypt) is a connection lost, not a failed connect.
        co_return std::unexpected(NetTransport{
            fmt::format("the connection was lost while reading the answer: {}", ec.message())});
    }
    co_return got;
}

namespace {

/// The most room reserved up front for a body of declared length; a longer one grows as its
/// bytes arrive, so a length the peer lies about costs at most this.
constexpr std::uint64_t body_reserve = 67'108'864;

/// The room reserved up front for a body of declared length `n`: all of it up to
/// `body_reserve`; past that a quarter of it and one read more (never more than
/// `body_reserve`). The room grows when less than a read of it is left, to four times what has
/// arrived, which then is the whole length for a body of up to four times the reserve: one
/// growth, copying a quarter of the body rather than the whole reserve.
std::size_t declared_room(std::uint64_t n) {
    if (n <= body_reserve) {
        return static_cast<std::size_t>(n);
    }
    const std::uint64_t quarter = n / 4 + (n % 4 != 0 ? 1 : 0);
    return static_cast<std::size_t>(std::min(body_reserve, quarter + limits::body_read));
}

/// Reads the answer to a request already sent: its head, then its body by its framing.
asio::awaitable<std::expected<HttpAnswer, NetError>> read_answer(NetStream& stream,
                                                                 std::uint64_t max_body,
                                                                 const HttpProgress& progress,
                                                                 std::chrono::nanoseconds read) {
    std::string received;
    std::size_t head_end = std::string::npos;
    while (head_end == std::string::npos) {
        std::expected<std::size_t, NetError> got =
            co_await read_answer_piece(stream, received, limits::head_read, read);
        if (!got) {
            co_return std::unexpected(std::move(got.error()));
        }
        if (*got == 0) {
            co_return malformed("it ended before its headers did");
        }
        if (received.size() < 4) {
            continue;
        }
        head_end = received.find("\r\n\r\n");
        if (head_end == std::string::npos && received.size() > limits::max_answer_head) {
            co_return malformed("its headers are too long");
        }
    }
    std::expected<AnswerHead, NetError> head =
        parse_answer_head(std::string_view(received).substr(0, head_end), max_body);
    if (!head) {
        co_return std::unexpected(std::move(head.error()));
    }
    received.erase(0, head_end + 4);

    HttpAnswer answer{head->status, {}};
    switch (head->framing) {
        case BodyFraming::NoBody:
            break;
        case BodyFraming::Length: {
            const std::uint64_t n = head->length;
            // NOTE: the declared length comes from the peer, so room is reserved for it only
            // up to a cap; past that the buffer grows as bytes arrive.
            answer.body = std::move(received);
            if (answer.body.size() > n) {
                answer.body.resize(n);
            }
            if (answer.body.size() < n) {
                grow_body(answer.body, declared_room(n));
            }
            progress(answer.body.size(), n);
            while (answer.body.size() < n) {
                const std::uint64_t missing = n - answer.body.size();
                const std::size_t piece =
                    static_cast<std::size_t>(std::min<std::uint64_t>(missing, limits::body_read));
                // NOTE: never past the declared length, so a lying header costs at most four
                // times what was really sent.
                make_room(answer.body, piece, n);
                std::expected<std::size_t, NetError> got =
                    co_await read_answer_piece(stream, answer.body, piece, read);
                if (!got) {
                    co_return std::unexpected(std::move(got.error()));
                }
                if (*got == 0) {
                    co_return failed("the answer was cut short");
                }
                progress(answer.body.size(), n);
            }
            break;
        }
        case BodyFraming::Chunked: {
            ChunkedDecoder decoder;
            for (;;) {
                std::expected<bool, std::string> done =
                    decode_chunked(decoder, received, answer.body);
                if (!done) {
                    co_return malformed(done.error());
                }
                if (answer.body.size() > max_body) {
                    co_return malformed("its body is too large");
                }
                if (*done) {
                    break;
                }
                progress(answer.body.size(), std::nullopt);
                std::expected<std::size_t, NetError> got =
                    co_await read_answer_piece(stream, received, limits::body_read, read);
                if (!got) {
                    co_return std::unexpected(std::move(got.error()));
                }
                if (*got == 0) {
                    co_return failed("the answer was cut short");
                }
                // NOTE: the next decoding appends at most what is waiting; one byte past the
                // limit is enough to know the body is too large.
                make_room(answer.body, received.size(), max_body + 1);
            }
            break;
        }
        case BodyFraming::ToClose: {
            answer.body = std::move(received);
            for (;;) {
                if (answer.body.size() > max_body) {
                    co_return malformed("its body is too large");
                }
                progress(answer.body.size(), std::nullopt);
                // NOTE: one byte past the limit is enough to know the body is too large.
                const std::uint64_t room = max_body + 1 - answer.body.size();
                const std::size_t piece =
                    static_cast<std::size_t>(std::min<std::uint64_t>(room, limits::body_read));
                make_room(answer.body, piece, max_body + 1);
                std::expected<std::size_t, NetError> got =
                    co_await read_answer_piece(stream, answer.body, piece, read);
                if (!got) {
                    co_return std::unexpected(std::move(got.error()));
                }
                if (*got == 0) {
                    break;
                }
            }
            break;
        }
    }
    if (head->gzip) {
        std::expected<std::string, NetError> plain = gunzip_body(answer.body, max_body);
        if (!plain) {
            co_return std::unexpected(std::move(plain.error()));
        }
        answer.body = std::move(*plain);
    }
    co_return answer;
}

/// The text of a request that ran out of memory.
constexpr std::string_view out_of_memory = "out of memory";

/// The whole exchange of `http_request`.
asio::awaitable<std::expected<HttpAnswer, NetError>> exchange(std::string address_text,
                                                              HttpRequest request,
                                                              std::string accept,
                                                              HttpProgress progress,
                                                              HttpTimeouts timeouts);

std::unexpected<NetError> whole_time_out(std::chrono::nanoseconds whole) {
    return failed(fmt::format("the server didn't finish answering within {:g} seconds",
                              std::chrono::duration<double>(whole).count()));
}

}  // namespace

asio::awaitable<std::expected<HttpAnswer, NetError>> http_request(std::string address_text,
                                                                  HttpRequest request,
                                                                  std::string accept,
                                                                  HttpProgress progress,
                                                                  HttpTimeouts timeouts) {
    // NOTE: running out of memory anywhere in the client's own work ends the request as a
    // failed one; an operation that Asio itself can't allocate ends the program inside Asio.
    try {
        co_return co_await exchange(std::move(address_text), std::move(request),
                                    std::move(accept), std::move(progress), timeouts);
    } catch (const std::bad_alloc&) {
        co_return failed(std::string(out_of_memory));
    }
}

namespace {

asio::awaitable<std::expected<HttpAnswer, NetError>> exchange(std::string address_text,
                                                              HttpRequest request,
                                                              std::string accept,
                                                              HttpProgress progress,
                                                              HttpTimeouts timeouts) {
    if (!progress) {
        progress = [](std::uint64_t, std::optional<std::uint64_t>) {};
    }
    std::expected<ServerAddress, NetError> address = parse_server_address(address_text);
    if (!address) {
        co_return std::unexpected(std::move(address.error()));
    }
    if (std::expected<void, std::string> sendable = check_request(*address, request, accept);
        !sendable) {
        co_return failed(fmt::format("refused to send a request: {}", sendable.error()));
    }
    const auto started = MonotonicClock::now();
    if (timeouts.whole) {
        timeouts.stream.connect = std::min(timeouts.stream.connect, *timeouts.whole);
        timeouts.stream.handshake = std::min(timeouts.stream.handshake, *timeouts.whole);
    }
    std::expected<NetStream, NetError> opened = co_await open_stream(*address, timeouts.stream);
    const std::chrono::nanoseconds spent = MonotonicClock::now() - started;
    // NOTE: a connection that was never made says so, however long it took: the deadline's
    // text means a server that was reached and didn't answer.
    if (!opened) {
        co_return std::unexpected(std::move(opened.error()));
    }
    if (timeouts.whole && spent >= *timeouts.whole) {
        co_return whole_time_out(*timeouts.whole);
    }
    NetStream& stream = *opened;

    // NOTE: each read has its own time-out, but a server that sends a byte now and then
    // would keep the exchange alive for ever; the whole exchange's deadline closes the
    // connection under whatever step is waiting.
    const asio::any_io_executor executor = co_await asio::this_coro::executor;
    std::optional<Deadline> whole;
    if (timeouts.whole) {
        whole.emplace(executor, *timeouts.whole - spent, [&stream] {
            boost::system::error_code ignored;
            stream.socket().close(ignored);
        });
    }
    const std::string out = build_request(*address, request, accept);
    boost::system::error_code ec;
    co_await stream.write_all(std::as_bytes(std::span(out)), ec);
    if (whole && whole->expired()) {
        co_return whole_time_out(*timeouts.whole);
    }
    if (ec) {
        co_return failed(fmt::format("failed to send to {}: {}", address_text, ec.message()));
    }
    std::expected<HttpAnswer, NetError> answer = co_await read_answer(
        stream, std::min(request.max_body, limits::max_answer_body), progress, timeouts.read);
    if (whole && whole->expired()) {
        co_return whole_time_out(*timeouts.whole);
    }
    co_return answer;
}

}  // namespace

asio::awaitable<std::expected<JsonAnswer, NetError>> post_json(std::string address,
                                                               HttpRequest request,
                                                               HttpTimeouts timeouts) {
    std::expected<HttpAnswer, NetError> answer = co_await http_request(
        std::move(address), std::move(request), "application/json",
        [](std::uint64_t, std::optional<std::uint64_t>) {}, timeouts);
    if (!answer) {
        co_return std::unexpected(std::move(answer.error()));
    }
    if (!is_utf8(answer->body)) {
        co_return failed("the answer isn't text");
    }
    co_return JsonAnswer{answer->status, std::move(answer->body)};
}

// --- Answer reading pieces ---

std::expected<AnswerHead, NetError> parse_answer_head(std::string_view head,
                                                      std::uint64_t max_body) {
    if (!is_utf8(head)) {
        return malformed("its headers aren't text");
    }
    const std::size_t first_end = std::min(head.find("\r\n"), head.size());
    const std::optional<std::uint16_t> status = parse_status(head.substr(0, first_end));
    if (!status) {
        return malformed("it has no status");
    }
    AnswerHead parsed;
    parsed.status = *status;
    std::optional<std::uint64_t> length;
    bool chunked = false;
    std::size_t start = first_end;
    while (start < head.size()) {
        start += 2;
        const std::size_t end = std::min(head.find("\r\n", start), head.size());
        const std::string_view line = head.substr(start, end - start);
        start = end;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string_view name = trim(line.substr(0, colon));
        const std::string_view value = trim(line.substr(colon + 1));
        if (equals_ignoring_case(name, "content-length")) {
            length = parse_unsigned(value, 10);
            if (!length) {
                return malformed("its Content-Length isn't a number");
            }
            if (*length > max_body) {
                return malformed("its body is too large");
            }
        } else if (equals_ignoring_case(name, "transfer-encoding")) {
            const std::size_t comma = value.rfind(',');
            const std::string_view last =
                trim(comma == std::string_view::npos ? value : value.substr(comma + 1));
            chunked = equals_ignoring_case(last, "chunked");
        } else if (equals_ignoring_case(name, "content-encoding")) {
            if (equals_ignoring_case(value, "gzip")) {
                parsed.gzip = true;
            } else if (!equals_ignoring_case(value, "identity")) {
                return malformed("it's compressed some other way");
            }
        }
    }
    if ((parsed.status >= 100 && parsed.status <= 199) || parsed.status == 204 ||
        parsed.status == 304) {
        parsed.framing = BodyFraming::NoBody;
    } else if (chunked) {
        parsed.framing = BodyFraming::Chunked;
    } else if (length) {
        parsed.framing = BodyFraming::Length;
        parsed.length = *length;
    } else {
        parsed.framing = BodyFraming::ToClose;
    }
    return parsed;
}

std::expected<bool, std::string> decode_chunked(ChunkedDecoder& decoder, std::string& buffer,
                                                std::string& body) {
    using State = ChunkedDecoder::State;
    std::size_t pos = 0;
    const auto finish = [&](std::expected<bool, std::string> result) {
        buffer.erase(0, pos);
        return result;
    };
    for (;;) {
        const std::string_view waiting = std::string_view(buffer).substr(pos);
        switch (decoder.state) {
            case State::SizeLine:
            case State::Trailer: {
                const std::size_t end = waiting.find("\r\n");
                if (end == std::string_view::npos) {
                    if (waiting.size() > limits::max_chunk_line) {
                        return finish(std::unexpected("a chunk line is too long"));
                    }
                    return finish(false);
                }
                const std::string_view line = waiting.substr(0, end);
                pos += end + 2;
                if (decoder.state == State::Trailer) {
                    if (line.empty()) {
                        decoder.state = State::Done;
                    }
                    break;
                }
                if (!is_utf8(line)) {
                    return finish(std::unexpected("bad chunk size"));
                }
                const std::optional<std::uint64_t> size =
                    parse_unsigned(trim(line.substr(0, line.find(';'))), 16);
                if (!size) {
                    return finish(std::unexpected("bad chunk size"));
                }
                decoder.missing = *size;
                decoder.state = *size == 0 ? State::Trailer : State::Data;
                break;
            }
            case State::Data: {
                if (waiting.empty()) {
                    return finish(false);
                }
                const std::size_t take = static_cast<std::size_t>(
                    std::min<std::uint64_t>(decoder.missing, waiting.size()));
                body.append(waiting.substr(0, take));
                pos += take;
                decoder.missing -= take;
                if (decoder.missing == 0) {
                    decoder.state = State::DataEnd;
                }
                break;
            }
            case State::DataEnd:
                if (waiting.size() < 2) {
                    return finish(false);
                }
                if (!waiting.starts_with("\r\n")) {
                    return finish(std::unexpected("a chunk doesn't end where its size says"));
                }
                pos += 2;
                decoder.state = State::SizeLine;
                break;
            case State::Done:
                return finish(true);
        }
    }
}

std::expected<std::string, NetError> gunzip_body(std::string_view compressed,
                                                 std::uint64_t max_body) {
    z_stream zs{};
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) {
        return malformed("its gzip is damaged");
    }
    // NOTE: the output's growth can run out of memory; the inflater's state goes with it.
    struct InflateEnd {
        z_stream& zs;
        ~InflateEnd() { inflateEnd(&zs); }
    } const end_inflate{zs};
    max_body = std::min(max_body, limits::max_answer_body);
    const std::uint64_t stop_after = max_body + 1;
    // NOTE: the room is grown without zero-filling it (inflate writes it) and offered huge
    // pages first; the bytes past what was produced are cut off at the end.
    std::string out;
    const auto grow_room = [&out](std::uint64_t room) {
        grow_body(out, static_cast<std::size_t>(room));
        resize_unfilled(out, static_cast<std::size_t>(room));
    };
    grow_room(std::clamp<std::uint64_t>(std::uint64_t{compressed.size()} * 3,
                                        std::min<std::uint64_t>(64, stop_after), stop_after));
    std::size_t produced = 0;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    std::size_t input_left = compressed.size();
    int status = Z_OK;
    while (status != Z_STREAM_END && produced < stop_after) {
        if (produced == out.size()) {
            grow_room(std::min<std::uint64_t>(std::uint64_t{out.size()} * 2, stop_after));
        }
        const std::size_t in_chunk = std::min<std::size_t>(input_left, 1u << 30);
        zs.avail_in = static_cast<uInt>(in_chunk);
        const std::size_t room = std::min<std::size_t>(out.size() - produced, 1u << 30);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        zs.avail_out = static_cast<uInt>(room);
        status = inflate(&zs, Z_NO_FLUSH);
        produced += room - zs.avail_out;
        input_left -= in_chunk - zs.avail_in;
        if (status == Z_BUF_ERROR && zs.avail_out != 0) {
            // NOTE: no progress with room left: the input ended inside the stream.
            break;
        }
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            break;
        }
    }
    if (produced > max_body) {
        return malformed("its body is too large");
    }
    if (status != Z_STREAM_END) {
        return malformed("its gzip is damaged");
    }
    out.resize(produced);
    return out;
}

}  // namespace vornhall::net
