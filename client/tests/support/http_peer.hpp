#pragma once
// A loopback HTTP/1.1 server for the client's tests: each connection is served on a thread of
// its own by a handler that maps the request path to an answer (status, body, delay). It
// records every request path with its arrival time and the most connections open at once.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vornhall::client::testing {

/// One answer of the server.
struct PeerAnswer {
    std::uint16_t status = 200;
    std::string body;
    /// Waits this long before answering.
    std::chrono::milliseconds delay{0};
};

/// One request the server saw.
struct PeerRequest {
    std::string method;
    std::string path;
    std::string body;
    std::chrono::steady_clock::time_point at;
};

class HttpPeer {
public:
    using Handler = std::function<PeerAnswer(const PeerRequest&)>;

    explicit HttpPeer(Handler handler);
    HttpPeer(const HttpPeer&) = delete;
    HttpPeer& operator=(const HttpPeer&) = delete;
    ~HttpPeer();

    /// "http://127.0.0.1:{port}".
    [[nodiscard]] std::string url() const;
    /// Every request so far, in arrival order.
    [[nodiscard]] std::vector<PeerRequest> requests() const;
    /// The requests for one path so far.
    [[nodiscard]] std::size_t count(const std::string& path) const;
    /// The most connections served at once so far.
    [[nodiscard]] int most_at_once() const { return most_at_once_; }

private:
    void serve();
    void answer(int fd);

    Handler handler_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> open_{0};
    std::atomic<int> most_at_once_{0};
    mutable std::mutex mutex_;
    std::vector<PeerRequest> requests_;
    std::vector<std::thread> connections_;
    std::thread thread_;
};

}  // namespace vornhall::client::testing
