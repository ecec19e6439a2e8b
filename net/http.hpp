#pragma once
// A small HTTP/1.1 client: one request per connection over a plain or TLS stream, the whole
// answer read into memory (chunked framing removed, gzip undone). No reuse, redirects or
// retries, and the status is never judged: callers decide what a status means.
//
// Sections: request and answer types; the request; answer reading pieces (pure, for tests).

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "net/net_error.hpp"
#include "net/stream.hpp"

namespace vornhall::net {

// --- Request and answer types ---

namespace limits {
/// Answer heads longer than this (checked after each read) end the answer.
inline constexpr std::size_t max_answer_head = 65'536;
/// The largest answer body a request may accept (declared, received, before and after gzip),
/// and the default of `HttpRequest::max_body`.
inline constexpr std::uint64_t max_answer_body = 536'870'912;
/// The body limit of calls whose answers are small JSON records.
inline constexpr std::uint64_t small_answer_body = 1'048'576;
/// A chunk-size or trailer line waiting without its line end.
inline constexpr std::size_t max_chunk_line = 4'096;
inline constexpr std::size_t head_read = 16'384;
inline constexpr std::size_t body_read = 262'144;
}  // namespace limits

/// The request method.
enum class HttpMethod : std::uint8_t { Get = 0, Post = 1, Put = 2, Delete = 3 };

/// One request.
struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    /// Begins with "/"; appended to the server address's base path.
    std::string path = "/";
    /// Sent as "Authorization: Bearer {}" when present.
    std::optional<std::string> bearer;
    /// Sent unchanged and labelled JSON when present (even when empty).
    std::optional<std::string> body;
    /// The largest answer body accepted (declared, received, before and after gzip); a larger
    /// one fails with "its body is too large" without being read further. Each caller names
    /// what its answers need. Default `limits::max_answer_body`.
    std::uint64_t max_body = limits::max_answer_body;
};

/// A whole answer.
struct HttpAnswer {
    /// As the server sent it (any value).
    std::uint16_t status = 0;
    /// Complete body bytes, chunked framing removed and gzip undone.
    std::string body;
};

/// Called between reads with the body bytes received so far (compressed bytes for gzip) and the
/// declared total (only for a Content-Length answer); on the request's task; may be empty.
using HttpProgress = std::function<void(std::uint64_t, std::optional<std::uint64_t>)>;

/// Time-outs of one request (tests shorten them).
struct HttpTimeouts {
    /// Each single read of the answer. Default 30 s.
    std::chrono::nanoseconds read = std::chrono::seconds(30);
    StreamTimeouts stream;
    /// The whole exchange, from connecting to the answer's last byte (each connect time-out
    /// is cut to it too); past it the request fails with "the server didn't finish answering
    /// within {} seconds". None (the default): only the single steps are limited.
    std::optional<std::chrono::nanoseconds> whole;
};

// --- The request ---

/// Sends one request to the server address text (with an optional base path) and reads the
/// whole answer. Errors: the address's and stream's own, else `NetConnect`.
/// NOTE: arguments are taken by value: the task may start after the caller's statement ended.
[[nodiscard]] boost::asio::awaitable<std::expected<HttpAnswer, NetError>> http_request(
    std::string address, HttpRequest request, std::string accept, HttpProgress progress,
    HttpTimeouts timeouts = {});

/// The status and the body as text of an already-serialised JSON request (any method).
struct JsonAnswer {
    std::uint16_t status = 0;
    std::string body;
};

/// `http_request` asking for "application/json"; fails with "the answer isn't text" when the
/// body is not UTF-8. Serialises and parses nothing itself.
[[nodiscard]] boost::asio::awaitable<std::expected<JsonAnswer, NetError>> post_json(
    std::string address, HttpRequest request, HttpTimeouts timeouts = {});

/// The request bytes `http_request` writes (head and body in one buffer).
[[nodiscard]] std::string build_request(const ServerAddress& address, const HttpRequest& request,
                                        std::string_view accept);

/// Checks that a request may be sent, or says why not: a CR, LF or NUL in its target (the base
/// path and the path), its host, its Accept value or its bearer token would end a line early
/// and let the rest be read as forged headers. `http_request` refuses such a request unsent.
[[nodiscard]] std::expected<void, std::string> check_request(const ServerAddress& address,
                                                             const HttpRequest& request,
                                                             std::string_view accept);

/// Longest bearer token accepted.
inline constexpr std::size_t max_bearer_token = 4096;

/// Whether `token` is a bearer token as RFC 6750 writes one: 1 to `max_bearer_token` bytes
/// of letters, digits, '-', '.', '_', '~', '+' and '/', then any number of '='.
[[nodiscard]] bool is_bearer_token(std::string_view token) noexcept;

// --- Answer reading pieces ---

/// How the body of an answer is framed.
enum class BodyFraming : std::uint8_t { NoBody, Length, Chunked, ToClose };

/// The parsed answer head.
struct AnswerHead {
    std::uint16_t status = 0;
    BodyFraming framing = BodyFraming::ToClose;
    /// Meaningful for `Length`.
    std::uint64_t length = 0;
    bool gzip = false;
};

/// Parses the head bytes (without the blank line that ends them); a declared length over
/// `max_body` fails with "its body is too large".
[[nodiscard]] std::expected<AnswerHead, NetError> parse_answer_head(
    std::string_view head, std::uint64_t max_body = limits::max_answer_body);

/// The state of decoding one chunked body.
struct ChunkedDecoder {
    enum class State : std::uint8_t { SizeLine = 0, Data = 1, DataEnd = 2, Trailer = 3, Done = 4 };
    State state = State::SizeLine;
    /// Data bytes still missing from the current chunk (in `Data`).
    std::uint64_t missing = 0;
};

/// Consumes what it can of `buffer` (the rest stays at its front), appending data to `body`.
/// True when the body is complete; a reason text when the framing is broken.
[[nodiscard]] std::expected<bool, std::string> decode_chunked(ChunkedDecoder& decoder,
                                                              std::string& buffer,
                                                              std::string& body);

/// Undoes gzip (RFC 1952); fails when damaged, cut or over `max_body` once undone.
[[nodiscard]] std::expected<std::string, NetError> gunzip_body(
    std::string_view compressed, std::uint64_t max_body = limits::max_answer_body);

/// Appends at most `max` (1 to 262144) bytes read from `stream` to `buffer` under `timeout`:
/// the count read, 0 at the end of the stream, or the error.
[[nodiscard]] boost::asio::awaitable<std::expected<std::size_t, NetError>> read_answer_piece(
    NetStream& stream, std::string& buffer, std::size_t max, std::chrono::nanoseconds timeout);

}  // namespace vornhall::net
