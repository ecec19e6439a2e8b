#include "net/discovery.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/hex.hpp"
#include "engine/core/json.hpp"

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

}  // namespace

std::string_view transport_kind_name(TransportKind kind) noexcept {
    return kind == TransportKind::WebTransport ? "WebTransport" : "WebSocket";
}

std::expected<TransportInfo, std::string> parse_transport_info(std::string_view body) {
    // NOTE: the strict reader refuses any repeated key, with the "duplicate field" text.
    std::expected<nlohmann::json, std::string> parsed = parse_json_strict(body);
    if (!parsed) {
        return std::unexpected(std::move(parsed.error()));
    }
    std::array<const nlohmann::json*, 3> values{};
    if (parsed->is_array()) {
        if (parsed->size() != 3) {
            return std::unexpected(fmt::format("invalid length {}, expected 3 elements at {}",
                                               parsed->size(), end_position(body)));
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

std::string websocket_url(std::string_view server, std::string_view websocket) {
    while (!server.empty() && server.back() == '/') {
        server.remove_suffix(1);
    }
    std::string url;
    if (server.starts_with("https://")) {
        url = "wss://";
        url += server.substr(8);
    } else if (server.starts_with("http://")) {
        url = "ws://";
        url += server.substr(7);
    } else {
        url = server;
    }
    url += websocket;
    return url;
}

boost::asio::awaitable<std::expected<TransportInfo, NetError>> discover_transports(
    std::string server, HttpTimeouts timeouts) {
    // NOTE: the request is a named local: g++ 12 mishandles aggregate temporaries inside a
    // co_await expression.
    HttpRequest request;
    request.method = HttpMethod::Get;
    request.path = std::string(transport_path);
    request.max_body = limits::small_answer_body;
    std::expected<JsonAnswer, NetError> answer =
        co_await post_json(std::move(server), std::move(request), timeouts);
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
