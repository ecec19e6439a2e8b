#pragma once
// A loopback WebSocket game server for the tests and the benchmark (Boost.Beast, plain TCP on
// 127.0.0.1): each accepted connection runs a script coroutine on the server's own thread.
// Also: a helper that waits, bounded, for a connection's next message or close reason.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket.hpp>

#include "net/connection.hpp"

namespace vornhall::net::testing {

/// The server's side of one WebSocket.
using ServerSocket = boost::beast::websocket::stream<boost::asio::ip::tcp::socket>;

/// A plain HTTP request as a handler sees it.
struct HttpAsk {
    std::string method;
    std::string target;
    /// The Authorization header's value (empty when absent).
    std::string authorization;
    std::string body;
};

/// A handler's answer to a plain HTTP request.
struct HttpAnswer {
    unsigned status = 404;
    std::string content_type = "application/json";
    std::string body;
};

/// Runs `script` for every accepted WebSocket; records each upgrade request's head.
class WsServer {
public:
    using Script = std::function<boost::asio::awaitable<void>(ServerSocket&)>;
    /// Answers plain HTTP requests on the server's thread.
    using HttpHandler = std::function<HttpAnswer(const HttpAsk&)>;

    /// Listens on 127.0.0.1 at `port` (0: any free port).
    explicit WsServer(Script script, std::uint16_t port = 0)
        : script_(std::move(script)),
          acceptor_(io_, {boost::asio::ip::address_v4::loopback(), port}) {
        boost::asio::co_spawn(io_, accept_loop(), boost::asio::detached);
        thread_ = std::thread([this] { io_.run(); });
    }
    WsServer(const WsServer&) = delete;
    WsServer& operator=(const WsServer&) = delete;
    ~WsServer() { stop(); }

    /// Stops the server's thread and waits for it: no script or handler runs after this returns.
    void stop() {
        io_.stop();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    [[nodiscard]] std::uint16_t port() const { return port_; }
    [[nodiscard]] std::string url(std::string_view path = "/ws") const {
        return "ws://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }
    /// The status and JSON body of the answer to plain HTTP requests (discovery).
    void set_discovery(unsigned status, std::string body) {
        std::lock_guard lock(mutex_);
        discovery_ = {status, std::move(body)};
    }
    /// Answers every plain HTTP request with `handler` instead of the discovery answer and
    /// the pages.
    void set_http_handler(HttpHandler handler) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }
    /// Serves `html` at `path` (exactly) to plain HTTP requests.
    void set_page(std::string path, std::string html) {
        std::lock_guard lock(mutex_);
        pages_[std::move(path)] = std::move(html);
    }
    /// The targets of the plain HTTP requests seen so far.
    [[nodiscard]] std::vector<std::string> plain_requests() const {
        std::lock_guard lock(mutex_);
        return plain_requests_;
    }
    /// The server as an http:// address.
    [[nodiscard]] std::string http_url() const {
        return "http://127.0.0.1:" + std::to_string(port_);
    }
    /// The upgrade requests' heads seen so far.
    [[nodiscard]] std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    boost::asio::awaitable<void> accept_loop() {
        for (;;) {
            boost::system::error_code ec;
            boost::asio::ip::tcp::socket socket = co_await acceptor_.async_accept(
                boost::asio::redirect_error(boost::asio::use_awaitable, ec));
            if (ec) {
                co_return;
            }
            // NOTE: as a game server does, so that small frames are not held back until the
            // client acknowledges the last (the raw TCP peers do the same).
            socket.set_option(boost::asio::ip::tcp::no_delay(true), ec);
            boost::asio::co_spawn(io_, serve(std::move(socket)), boost::asio::detached);
        }
    }

    boost::asio::awaitable<void> serve(boost::asio::ip::tcp::socket socket) {
        auto ws = std::make_unique<ServerSocket>(std::move(socket));
        boost::beast::flat_buffer buffer;
        boost::beast::http::request<boost::beast::http::string_body> request;
        boost::system::error_code ec;
        co_await boost::beast::http::async_read(
            ws->next_layer(), buffer, request,
            boost::asio::redirect_error(boost::asio::use_awaitable, ec));
        if (ec) {
            co_return;
        }
        if (!boost::beast::websocket::is_upgrade(request)) {
            co_await answer_plain(ws->next_layer(), request);
            co_return;
        }
        {
            std::ostringstream head;
            head << request.base();
            std::lock_guard lock(mutex_);
            requests_.push_back(head.str());
        }
        co_await ws->async_accept(request,
                                  boost::asio::redirect_error(boost::asio::use_awaitable, ec));
        if (ec) {
            co_return;
        }
        co_await script_(*ws);
    }

    /// Answers a plain HTTP request with the discovery answer set for the server.
    boost::asio::awaitable<void> answer_plain(
        boost::asio::ip::tcp::socket& socket,
        const boost::beast::http::request<boost::beast::http::string_body>& request) {
        std::pair<unsigned, std::string> answer{404, ""};
        std::string content_type = "application/json";
        HttpHandler handler;
        {
            std::lock_guard lock(mutex_);
            plain_requests_.push_back(std::string(request.target()));
            answer = discovery_;
            if (auto page = pages_.find(std::string(request.target())); page != pages_.end()) {
                answer = {200, page->second};
                content_type = "text/html; charset=utf-8";
            }
            handler = handler_;
        }
        if (handler) {
            HttpAnswer handled = handler(HttpAsk{
                std::string(request.method_string()), std::string(request.target()),
                std::string(request[boost::beast::http::field::authorization]), request.body()});
            answer = {handled.status, std::move(handled.body)};
            content_type = std::move(handled.content_type);
        }
        boost::beast::http::response<boost::beast::http::string_body> response{
            static_cast<boost::beast::http::status>(answer.first), 11};
        response.set(boost::beast::http::field::content_type, content_type);
        response.body() = answer.second;
        response.prepare_payload();
        response.keep_alive(false);
        boost::system::error_code ec;
        co_await boost::beast::http::async_write(
            socket, response, boost::asio::redirect_error(boost::asio::use_awaitable, ec));
        socket.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ec);
    }

    Script script_;
    std::pair<unsigned, std::string> discovery_{404, ""};
    std::vector<std::string> plain_requests_;
    std::map<std::string, std::string> pages_;
    HttpHandler handler_;
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::uint16_t port_ = acceptor_.local_endpoint().port();
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

/// Sends each received message back unchanged until the client closes.
inline boost::asio::awaitable<void> echo_script(ServerSocket& ws) {
    boost::beast::flat_buffer buffer;
    for (;;) {
        boost::system::error_code ec;
        co_await ws.async_read(buffer, boost::asio::redirect_error(boost::asio::use_awaitable, ec));
        if (ec) {
            co_return;
        }
        ws.binary(ws.got_binary());
        co_await ws.async_write(buffer.data(),
                                boost::asio::redirect_error(boost::asio::use_awaitable, ec));
        buffer.consume(buffer.size());
        if (ec) {
            co_return;
        }
    }
}

/// A game frame: the kind byte, then `text`.
// NOTE: a plain function, since g++ 12 miscompiles braced byte lists inside coroutines.
inline std::vector<std::uint8_t> frame_of(std::uint8_t kind, std::string_view text) {
    std::vector<std::uint8_t> frame(1 + text.size());
    frame[0] = kind;
    std::copy(text.begin(), text.end(), frame.begin() + 1);
    return frame;
}

/// Sends one binary message (errors ignored).
inline boost::asio::awaitable<void> send_binary(ServerSocket& ws, std::vector<std::uint8_t> bytes) {
    boost::system::error_code ec;
    ws.binary(true);
    co_await ws.async_write(boost::asio::buffer(bytes),
                            boost::asio::redirect_error(boost::asio::use_awaitable, ec));
}

/// The next message of `connection`, waiting at most `limit`.
inline std::optional<ReceivedMessage> wait_message(
    Connection& connection, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (std::optional<ReceivedMessage> message = pop_due_messages(connection)) {
            return message;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

/// The close reason of `connection` once set, waiting at most `limit`.
inline std::optional<std::string> wait_closed(
    Connection& connection, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        pump_arrivals(connection);
        if (connection.close_reason) {
            return connection.close_reason;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

}  // namespace vornhall::net::testing
