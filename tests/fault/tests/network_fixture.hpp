#pragma once
// Test support for the network-path tests: a fixture that trusts the test authority and keeps
// the console quiet, and a loopback HTTP server that answers each request by its path and
// counts what it was asked.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <gtest/gtest.h>
#include <signal.h>

#include "engine/core/log.hpp"
#include "client/account/tests/support.hpp"
#include "net/tests/loopback.hpp"

namespace vornhall::test::fault {

/// A test of network paths: the test authority is trusted, the console log is off (checks
/// read a captured log), and writes to dropped connections don't end the process.
class NetworkPaths : public ::testing::Test {
protected:
    // NOTE: the test authority must be in SSL_CERT_FILE before the first secure connection.
    void SetUp() override {
        (void)net::testing::test_ca();
        log::set_console_enabled(false);
        // NOTE: the loopback servers write to connections the failing client has dropped.
        ::signal(SIGPIPE, SIG_IGN);
    }
    void TearDown() override { log::set_console_enabled(true); }
};

/// A whole HTTP answer with a Content-Length and "Connection: close".
inline std::string whole_answer(int status, const std::string& body,
                                const std::string& type = "application/json") {
    return account::testing::http_answer(status, body, type);
}

/// `body` in chunks of at most 700 bytes.
inline std::string chunked(std::string_view body) {
    std::string out;
    while (!body.empty()) {
        const std::string_view piece = body.substr(0, 700);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        out += size;
        out += piece;
        out += "\r\n";
        body.remove_prefix(piece.size());
    }
    return out + "0\r\n\r\n";
}

/// A loopback server (plain, or TLS with a server context) that answers each request with the
/// whole answer given for its path (404 for other paths), one connection at a time, and counts
/// the connections it accepted and the requests it read per path.
class AnsweringServer {
public:
    /// Request path -> the whole answer bytes.
    using Answers = std::map<std::string, std::string, std::less<>>;

    explicit AnsweringServer(Answers answers, SSL_CTX* tls = nullptr)
        : answers_(std::move(answers)),
          server_([this](net::testing::PeerConnection& peer) { serve(peer); }, tls) {}

    /// "{scheme}://{host}:{port}".
    [[nodiscard]] std::string url(std::string_view scheme = "http",
                                  std::string_view host = "127.0.0.1") const {
        return server_.url(scheme, host);
    }
    /// Connections accepted so far (whether or not a request came).
    [[nodiscard]] int connections() {
        std::lock_guard guard(lock_);
        return connections_;
    }
    /// Whole request heads read so far for `path`.
    [[nodiscard]] int requests(std::string_view path) {
        std::lock_guard guard(lock_);
        const auto found = requests_.find(path);
        return found == requests_.end() ? 0 : found->second;
    }
    /// The last request body read for `path`.
    [[nodiscard]] std::string last_body(std::string_view path) {
        std::lock_guard guard(lock_);
        const auto found = bodies_.find(path);
        return found == bodies_.end() ? std::string() : found->second;
    }
    /// Waits (at most 10 s) until every connection accepted has been served and none came
    /// for 20 ms, so a connection a finished run left behind is counted before the next run.
    void wait_until_idle() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto idle_since = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < until) {
            {
                std::lock_guard guard(lock_);
                if (connections_ != finished_) {
                    idle_since = std::chrono::steady_clock::now();
                }
            }
            if (std::chrono::steady_clock::now() - idle_since >= std::chrono::milliseconds(20)) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    /// Forgets the counts.
    void reset_counts() {
        std::lock_guard guard(lock_);
        connections_ -= finished_;
        finished_ = 0;
        requests_.clear();
        bodies_.clear();
    }

private:
    void serve(net::testing::PeerConnection& peer) {
        {
            std::lock_guard guard(lock_);
            ++connections_;
        }
        answer(peer);
        std::lock_guard guard(lock_);
        ++finished_;
    }

    void answer(net::testing::PeerConnection& peer) {
        const std::string request = account::testing::read_request(peer);
        const std::size_t head_end = request.find("\r\n\r\n");
        const std::size_t first_space = request.find(' ');
        const std::size_t second_space = request.find(' ', first_space + 1);
        if (head_end == std::string::npos || second_space == std::string::npos) {
            return;
        }
        const std::string path = request.substr(first_space + 1, second_space - first_space - 1);
        std::string answer = whole_answer(404, "");
        {
            std::lock_guard guard(lock_);
            ++requests_[path];
            bodies_[path] = request.substr(head_end + 4);
            if (const auto found = answers_.find(path); found != answers_.end()) {
                answer = found->second;
            }
        }
        (void)peer.write(answer);
    }

    std::mutex lock_;
    const Answers answers_;
    int connections_ = 0;
    int finished_ = 0;
    std::map<std::string, int, std::less<>> requests_;
    std::map<std::string, std::string, std::less<>> bodies_;
    net::testing::ScriptedServer server_;
};

}  // namespace vornhall::test::fault
