#include "net/discovery.hpp"

#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/hex.hpp"
#include "engine/core/json.hpp"
#include "engine/core/unicode.hpp"

#include "net/address.hpp"

namespace vornhall::net {

namespace {

constexpr std::array<std::string_view, 3> field_names = {"webtransport", "certificate_hash",
                                                         "websocket"};

/// "line L, column C" of the end of the text's value (white space after it not counted).
std::string end_position(std::string_view body) {
    std::size_t end = body.size();
    while (end > 0 && (body[end - 1] == ' ' || body[end - 1] == '\t' || body[end - 1] == '\n' ||
                       body[end - 1] == '\r')) {
        --end;
    }
    std::size_t line = 1;
    std::size_t column = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (body[i] == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    return fmt::format("line {}, column {}", line, column);
}

std::string_view type_name(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "boolean";
        case nlohmann::json::value_t::string:
            return "string";
        case nlohmann::json::value_t::array:
            return "sequence";
        case nlohmann::json::value_t::object:
            return "map";
        default:
            return "number";
    }
}

/// A string, or null when `nullable`; `name` is the field's name for the error.
std::expected<std::optional<std::string>, std::string> read_text(const nlohmann::json& value,
                                                                 std::string_view name,
                                                                 bool nullable,
                                                                 std::string_view body) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (nullable && value.is_null()) {
        return std::nullopt;
    }
    return std::unexpected(fmt::format("invalid type: {}, expected a string for `{}` at {}",
                                       type_name(value), name, end_position(body)));
}

/// Reads the discovery answer's top level only: the three fields of an object (each at most
/// once) or the elements of an array. Every other key is skipped with its value, however
/// often it repeats, and nothing below the top level is kept, so nested values are never
/// checked for repeated keys of their own.
class DiscoveryReader {
public:
    DiscoveryReader(std::string_view text, const char* const* furthest) noexcept
        : text_(text), furthest_(furthest) {}

    bool null() { return add(nlohmann::json(nullptr)); }
    bool boolean(bool value) { return add(nlohmann::json(value)); }
    bool number_integer(nlohmann::json::number_integer_t value) {
        return add(nlohmann::json(value));
    }
    bool number_unsigned(nlohmann::json::number_unsigned_t value) {
        return add(nlohmann::json(value));
    }
    bool number_float(nlohmann::json::number_float_t value, const nlohmann::json::string_t&) {
        return add(nlohmann::json(value));
    }
    bool string(nlohmann::json::string_t& value) { return add(nlohmann::json(std::move(value))); }
    bool binary(nlohmann::json::binary_t&) { return add(nlohmann::json(nullptr)); }

    bool start_object(std::size_t) { return open(nlohmann::json::object()); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(nlohmann::json::array()); }
    bool end_array() { return close(); }

    bool key(nlohmann::json::string_t& name) {
        if (depth_ != 1) {
            return true;
        }
        slot_ = field_names.size();
        for (std::size_t i = 0; i < field_names.size(); ++i) {
            if (name == field_names[i]) {
                slot_ = i;
            }
        }
        if (slot_ < field_names.size() && is_seen_[slot_]) {
            error_ = fmt::format("duplicate field `{}` at {}", field_names[slot_],
                                 json_position(text_, static_cast<std::size_t>(
                                                          *furthest_ - text_.data())));
            return false;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& fault) {
        error_ = describe_json_fault(fault);
        return false;
    }

    /// The top-level value: a scalar, or an object or array holding only the values read.
    [[nodiscard]] const nlohmann::json& top() const noexcept { return top_; }
    /// The elements of a top-level array.
    [[nodiscard]] std::size_t length() const noexcept { return length_; }
    [[nodiscard]] const std::string& error() const noexcept { return error_; }

private:
    // Takes a value at the level it stands: the top, or one of the top's entries.
    bool add(nlohmann::json value) {
        if (depth_ == 0) {
            top_ = std::move(value);
        } else if (depth_ == 1) {
            keep(std::move(value));
        }
        return true;
    }

    bool open(nlohmann::json empty) {
        if (depth_ >= max_json_depth) {
            error_ = fmt::format("nesting deeper than {} levels at {}", max_json_depth,
                                 json_position(text_, static_cast<std::size_t>(
                                                          *furthest_ - text_.data())));
            return false;
        }
        // NOTE: a container inside the top one is kept empty, only for its type.
        add(std::move(empty));
        ++depth_;
        return true;
    }

    bool close() {
        --depth_;
        return true;
    }

    void keep(nlohmann::json value) {
        if (top_.is_array()) {
            if (length_ < field_names.size()) {
                top_.push_back(std::move(value));
            }
            ++length_;
            return;
        }
        if (slot_ < field_names.size()) {
            is_seen_[slot_] = true;
            top_[std::string(field_names[slot_])] = std::move(value);
        }
    }

    std::string_view text_;
    const char* const* furthest_;
    nlohmann::json top_;
    std::size_t depth_ = 0;
    std::size_t length_ = 0;
    std::size_t slot_ = field_names.size();
    std::array<bool, 3> is_seen_{};
    std::string error_;
};

/// Why a discovery answer's websocket text is no path on the server, or nothing.
std::optional<std::string_view> websocket_path_fault(std::string_view path) {
    if (path.empty()) {
        return std::nullopt;
    }
    if (path.front() != '/') {
        return "doesn't begin with \"/\"";
    }
    // NOTE: "//name" reads as another host wherever the text is taken for a reference.
    if (path.starts_with("//")) {
        return "begins with \"//\"";
    }
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            return "holds a control character";
        }
    }
    return std::nullopt;
}

/// Whether a byte may stand as it is in a path and query (RFC 3986 pchar, "/" and "?").
bool is_path_byte(unsigned char byte) {
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9')) {
        return true;
    }
    return std::string_view("-._~!$&'()*+,;=:@/?").find(static_cast<char>(byte)) !=
           std::string_view::npos;
}

/// Appends a checked path, percent-encoding what a path can't carry as it is.
void append_path(std::string& url, std::string_view path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        const bool is_escape = byte == '%' && i + 2 < path.size() && hex_value(path[i + 1]) >= 0 &&
                               hex_value(path[i + 2]) >= 0;
        if (is_path_byte(byte) || is_escape) {
            url.push_back(path[i]);
        } else {
            url += fmt::format("%{:02X}", byte);
        }
    }
}

}  // namespace

std::string_view transport_kind_name(TransportKind kind) noexcept {
    return kind == TransportKind::WebTransport ? "WebTransport" : "WebSocket";
}

std::expected<TransportInfo, std::string> parse_transport_info(std::string_view body) {
    // NOTE: only the three fields may not repeat; other keys and nested values are skipped.
    const char* furthest = body.data();
    DiscoveryReader reader(body, &furthest);
    if (!sax_parse_tracked(body, reader, furthest)) {
        return std::unexpected(reader.error().empty() ? std::string("the JSON text is unreadable")
                                                      : reader.error());
    }
    const nlohmann::json* parsed = &reader.top();
    std::array<const nlohmann::json*, 3> values{};
    if (parsed->is_array()) {
        if (reader.length() != 3) {
            return std::unexpected(fmt::format("invalid length {}, expected 3 elements at {}",
                                               reader.length(), end_position(body)));
        }
        for (std::size_t i = 0; i < 3; ++i) {
            values[i] = &(*parsed)[i];
        }
    } else if (parsed->is_object()) {
        for (std::size_t i = 0; i < 3; ++i) {
            auto found = parsed->find(field_names[i]);
            values[i] = found != parsed->end() ? &*found : nullptr;
        }
        if (values[2] == nullptr) {
            return std::unexpected(
                fmt::format("missing field `websocket` at {}", end_position(body)));
        }
    } else {
        return std::unexpected(fmt::format("invalid type: {}, expected struct TransportInfo at {}",
                                           type_name(*parsed), end_position(body)));
    }
    TransportInfo info;
    for (std::size_t i = 0; i < 3; ++i) {
        if (values[i] == nullptr) {
            continue;
        }
        const bool nullable = i < 2;
        auto text = read_text(*values[i], field_names[i], nullable, body);
        if (!text) {
            return std::unexpected(std::move(text.error()));
        }
        if (i == 0) {
            info.webtransport = std::move(*text);
        } else if (i == 1) {
            info.certificate_hash = std::move(*text);
        } else {
            info.websocket = std::move(**text);
        }
    }
    return info;
}

std::optional<CertificateHash> parse_certificate_hash(const TransportInfo& info) {
    if (!info.certificate_hash || info.certificate_hash->size() != 64) {
        return std::nullopt;
    }
    const std::string& text = *info.certificate_hash;
    CertificateHash hash{};
    for (std::size_t i = 0; i < hash.size(); ++i) {
        const char first = text[2 * i];
        const int second = hex_value(text[2 * i + 1]);
        if (second < 0) {
            return std::nullopt;
        }
        if (first == '+') {
            hash[i] = static_cast<std::uint8_t>(second);
            continue;
        }
        const int high = hex_value(first);
        if (high < 0) {
            return std::nullopt;
        }
        hash[i] = static_cast<std::uint8_t>(high * 16 + second);
    }
    return hash;
}

std::expected<std::string, NetError> websocket_url(std::string_view server,
                                                   std::string_view websocket) {
    std::expected<ServerAddress, NetError> address = parse_server_address(server);
    if (!address) {
        return std::unexpected(std::move(address.error()));
    }
    if (std::optional<std::string_view> fault = websocket_path_fault(websocket)) {
        return std::unexpected(
            connect_error(fmt::format("bad transport info: the websocket path {}", *fault)));
    }
    std::string_view base = address->path;
    while (!base.empty() && base.back() == '/') {
        base.remove_suffix(1);
    }
    std::string url = address->tls ? "wss://" : "ws://";
    url += format_authority(*address);
    url += base;
    append_path(url, websocket);
    return url;
}

bool may_pin_webtransport(std::string_view server, std::string_view webtransport) {
    std::expected<ServerAddress, NetError> own = parse_server_address(server);
    if (!own) {
        return false;
    }
    if (own->tls || is_loopback_host(own->host)) {
        return true;
    }
    std::expected<ServerAddress, NetError> endpoint = parse_server_address(webtransport);
    return endpoint && equals_ascii_case_blind(endpoint->host, own->host);
}

HttpTimeouts discovery_timeouts(HttpTimeouts timeouts) noexcept {
    if (!timeouts.whole) {
        timeouts.whole = discovery_deadline;
    }
    return timeouts;
}

boost::asio::awaitable<std::expected<TransportInfo, NetError>> discover_transports(
    std::string server, HttpTimeouts timeouts) {
    // NOTE: the request is a named local: g++ 12 mishandles aggregate temporaries inside a
    // co_await expression.
    HttpRequest request;
    request.method = HttpMethod::Get;
    request.path = std::string(transport_path);
    request.max_body = limits::small_answer_body;
    const HttpTimeouts limited = discovery_timeouts(timeouts);
    std::expected<JsonAnswer, NetError> answer =
        co_await post_json(std::move(server), std::move(request), limited);
    if (!answer) {
        co_return std::unexpected(std::move(answer.error()));
    }
    // NOTE: 204 (No Content) can never carry an answer; it is reported by its status rather
    // than as an empty body.
    if (answer->status < 200 || answer->status > 299 || answer->status == 204) {
        co_return std::unexpected(NetHttp{answer->status, std::string(transport_path)});
    }
    std::expected<TransportInfo, std::string> info = parse_transport_info(answer->body);
    if (!info) {
        co_return std::unexpected(
            connect_error(fmt::format("bad transport info: {}", info.error())));
    }
    co_return std::move(*info);
}

}  // namespace vornhall::net
