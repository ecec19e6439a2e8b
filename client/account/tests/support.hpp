#pragma once
// Test support for the account calls: a config folder of the test's own, a capture of the
// log, bounded polling of a pending call, and a scripted account server on 127.0.0.1 that
// records every request it receives (head and body) and answers from a script.

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <spdlog/sinks/ostream_sink.h>

#include "engine/core/log.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/account/runner.hpp"
#include "net/tests/loopback.hpp"

namespace vornhall::account::testing {

/// Points the config folder at a private temporary folder for the test's lifetime.
class ConfigFolder {
public:
    ConfigFolder() {
        const char* old = std::getenv("APPDATA");
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("APPDATA", dir_.path().c_str(), 1);
    }
    ConfigFolder(const ConfigFolder&) = delete;
    ConfigFolder& operator=(const ConfigFolder&) = delete;
    ~ConfigFolder() {
        if (saved_) {
            ::setenv("APPDATA", saved_->c_str(), 1);
        } else {
            ::unsetenv("APPDATA");
        }
    }

    /// The config folder itself ("vornhall" inside the private folder).
    [[nodiscard]] std::filesystem::path folder() const { return dir_.path() / "vornhall"; }

    /// The whole text of "{name}.ron", empty when missing.
    [[nodiscard]] std::string file(const std::string& name) const {
        return test::read_file(folder() / (name + ".ron"));
    }

private:
    test::TempDir dir_;
    std::optional<std::string> saved_;
};

/// Captures every log line written while it lives.
class LogCapture {
public:
    LogCapture() : sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(stream_)) {
        log::add_sink(sink_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture() { log::remove_sink(sink_); }

    /// Everything logged so far.
    [[nodiscard]] std::string text() {
        std::lock_guard guard(lock_);
        sink_->flush();
        return stream_.str();
    }

private:
    std::mutex lock_;
    std::ostringstream stream_;
    spdlog::sink_ptr sink_;
};

/// Polls until the call is no longer waiting (at most 20 s).
template <class T>
Polled<T> wait_for(PendingCall<T>& call) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        Polled<T> polled = call.poll();
        if (polled.state != CallState::Waiting) {
            return polled;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {};
}

/// Reads one whole request: its head and a body of its Content-Length.
inline std::string read_request(net::testing::PeerConnection& peer) {
    std::string got = peer.read_request_head();
    const std::size_t head_end = got.find("\r\n\r\n");
    if (head_end == std::string::npos) {
        return got;
    }
    std::size_t length = 0;
    if (const std::size_t at = got.find("Content-Length: "); at != std::string::npos) {
        length = std::stoul(got.substr(at + 16));
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.size() < head_end + 4 + length && std::chrono::steady_clock::now() < until) {
        char buffer[4096];
        const int n = peer.read_some(buffer, sizeof buffer, 100);
        if (n < 0) {
            break;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

/// An HTTP answer with a Content-Length and "Connection: close".
inline std::string http_answer(int status, const std::string& body,
                               const std::string& type = "application/json") {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

/// A scripted account server: records each request and sends `answer` (the same every time,
/// changeable between calls).
class AccountServer {
public:
    explicit AccountServer(std::string answer)
        : answer_(std::move(answer)), server_([this](net::testing::PeerConnection& peer) {
              std::string request = read_request(peer);
              std::string reply;
              {
                  std::unique_lock guard(lock_);
                  requests_.push_back(std::move(request));
                  released_.wait(guard, [this] { return !held_; });
                  reply = answer_;
              }
              peer.write(reply);
          }) {}
    ~AccountServer() { release(); }
    AccountServer(const AccountServer&) = delete;
    AccountServer& operator=(const AccountServer&) = delete;

    /// "http://127.0.0.1:{port}".
    [[nodiscard]] std::string url() const { return server_.url(); }
    [[nodiscard]] std::uint16_t port() const { return server_.port(); }

    /// Every request so far, in arrival order.
    [[nodiscard]] std::vector<std::string> requests() {
        std::lock_guard guard(lock_);
        return requests_;
    }

    /// The requests so far whose first line starts with `starting`, in arrival order.
    [[nodiscard]] std::vector<std::string> requests_starting(std::string_view starting) {
        std::vector<std::string> out;
        for (std::string& request : requests()) {
            if (request.starts_with(starting)) {
                out.push_back(std::move(request));
            }
        }
        return out;
    }

    /// Waits (without running frames) up to 10 s until `count` requests starting with
    /// `starting` were heard; whether they were.
    [[nodiscard]] bool heard(std::string_view starting, std::size_t count) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            if (requests_starting(starting).size() >= count) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    /// Keeps every answer back (the requests are still heard) until `release`, so a test can
    /// look at the client while its calls are in flight, however fast the machine answers.
    void hold() {
        std::lock_guard guard(lock_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard guard(lock_);
            held_ = false;
        }
        released_.notify_all();
    }

    /// Replaces the answer for later requests.
    void answer_with(std::string answer) {
        std::lock_guard guard(lock_);
        answer_ = std::move(answer);
    }

private:
    std::mutex lock_;
    std::condition_variable released_;
    bool held_ = false;
    std::string answer_;
    std::vector<std::string> requests_;
    net::testing::ScriptedServer server_;
};

}  // namespace vornhall::account::testing
