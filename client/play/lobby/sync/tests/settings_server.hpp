#pragma once
// A scripted account server for the settings sync on 127.0.0.1: it keeps one settings text,
// answers a GET of "/api/settings" with it and a PUT by keeping the body's text and sending
// it back. Tests can plan raw answers for the next requests (any status and body) and hold
// requests unanswered until released. It serves one connection at a time, as the sync never
// has more than one call in flight.

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/account/records.hpp"
#include "client/account/tests/support.hpp"
#include "net/tests/loopback.hpp"

namespace vornhall::play::testing {

/// One request as the server read it.
struct SettingsRequest {
    /// "GET", "PUT", ...
    std::string method;
    /// The whole request, head and body.
    std::string raw;
    /// The settings text of a PUT body, when it reads.
    std::optional<std::string> settings;
};

class SettingsServer {
public:
    explicit SettingsServer(std::optional<std::string> stored = std::nullopt)
        : stored_(std::move(stored)),
          server_([this](net::testing::PeerConnection& peer) { serve(peer); }) {}

    /// "http://127.0.0.1:{port}".
    [[nodiscard]] std::string url() const { return server_.url(); }

    /// Every request so far, in arrival order.
    [[nodiscard]] std::vector<SettingsRequest> requests() {
        std::lock_guard guard(lock_);
        return requests_;
    }
    /// How many requests used `method`.
    [[nodiscard]] int count(const std::string& method) {
        int n = 0;
        for (const SettingsRequest& request : requests()) {
            n += request.method == method ? 1 : 0;
        }
        return n;
    }
    /// The settings texts of the PUTs so far.
    [[nodiscard]] std::vector<std::string> saved() {
        std::vector<std::string> out;
        for (const SettingsRequest& request : requests()) {
            if (request.method == "PUT") {
                out.push_back(request.settings.value_or("<unreadable body>"));
            }
        }
        return out;
    }
    /// The text the server keeps.
    [[nodiscard]] std::optional<std::string> stored() {
        std::lock_guard guard(lock_);
        return stored_;
    }

    /// The next request gets this raw HTTP answer instead (planned answers go in order).
    void plan(std::string raw_answer) {
        std::lock_guard guard(lock_);
        planned_.push_back(std::move(raw_answer));
    }
    /// Requests arriving from now on wait, read but unanswered, until `release`.
    void hold() { is_held_ = true; }
    void release() { is_held_ = false; }
    /// A request is being held now.
    [[nodiscard]] bool is_holding() const { return is_holding_; }

private:
    void serve(net::testing::PeerConnection& peer) {
        SettingsRequest request;
        request.raw = account::testing::read_request(peer);
        request.method = request.raw.substr(0, request.raw.find(' '));
        if (const std::size_t body = request.raw.find("\r\n\r\n"); body != std::string::npos) {
            std::expected<account::SavedSettings, std::string> read =
                account::read_answer<account::SavedSettings>(request.raw.substr(body + 4));
            if (read) {
                request.settings = read->settings;
            }
        }
        {
            std::lock_guard guard(lock_);
            requests_.push_back(request);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (is_held_ && !server_.stopping() && std::chrono::steady_clock::now() < until) {
            is_holding_ = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        is_holding_ = false;
        std::string answer;
        {
            std::lock_guard guard(lock_);
            if (!planned_.empty()) {
                answer = std::move(planned_.front());
                planned_.pop_front();
            } else {
                if (request.method == "PUT") {
                    stored_ = request.settings;
                }
                answer = account::testing::http_answer(
                    200, account::write_saved_settings(account::SavedSettings{stored_}));
            }
        }
        peer.write(answer);
    }

    std::mutex lock_;
    std::optional<std::string> stored_;
    std::deque<std::string> planned_;
    std::vector<SettingsRequest> requests_;
    std::atomic<bool> is_held_{false};
    std::atomic<bool> is_holding_{false};
    net::testing::ScriptedServer server_;
};

}  // namespace vornhall::play::testing
