#include "client/tests/support/http_peer.hpp"

#include <cstdlib>
#include <string_view>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/tests/support/loopback_listener.hpp"

namespace vornhall::client::testing {

HttpPeer::HttpPeer(Handler handler) : handler_(std::move(handler)) {
    const test::LoopbackListener listener = test::listen_on_loopback(128);
    listener_ = listener.fd;
    port_ = listener.port;
    // Started last, because serve reads listener_ as soon as it runs.
    thread_ = std::thread([this] { serve(); });
}

HttpPeer::~HttpPeer() {
    stop_ = true;
    // The accepting thread is joined first: it alone appends to connections_, so the loop below
    // walks a vector that no longer changes.
    thread_.join();
    for (std::thread& connection : connections_) {
        connection.join();
    }
    ::close(listener_);
}

std::string HttpPeer::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<PeerRequest> HttpPeer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t HttpPeer::count(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const PeerRequest& request : requests_) {
        n += request.path == path ? 1 : 0;
    }
    return n;
}

void HttpPeer::serve() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // Waits at most 50 ms at a time, so that stop_ is seen soon even when no client connects;
        // a bare accept would block the destructor's join.
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) {
            continue;
        }
        connections_.emplace_back([this, fd] { answer(fd); });
    }
}

void HttpPeer::answer(int fd) {
    // Each recv gives up after 5 seconds without data, so a silent client can't hold this thread,
    // and the destructor that joins it, forever.
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string got;
    std::size_t head_end = std::string::npos;
    char buffer[4096];
    while ((head_end = got.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    PeerRequest request;
    // Taken once reading the head has ended, before the rest of the body is awaited.
    request.at = std::chrono::steady_clock::now();
    if (head_end != std::string::npos) {
        const std::string_view head(got.data(), head_end);
        const std::size_t space = head.find(' ');
        const std::size_t second = head.find(' ', space + 1);
        request.method = std::string(head.substr(0, space));
        // For "POST /a HTTP/1.1" the spaces are at 4 and 7, so the path is the 2 characters from
        // 5, "/a".
        request.path = std::string(head.substr(space + 1, second - space - 1));
        std::size_t length = 0;
        const std::size_t at = head.find("Content-Length: ");
        if (at != std::string_view::npos) {
            length = std::strtoul(head.data() + at + 16, nullptr, 10);
        }
        std::string body = got.substr(head_end + 4);
        while (body.size() < length) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            body.append(buffer, static_cast<std::size_t>(n));
        }
        request.body = std::move(body);
        {
            // Recorded before the handler runs, so a handler that calls count sees its own request
            // included. The lock is released first, since count takes the same mutex.
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        // NOTE: counted from the whole request to just before the answer, so a client can
        // never have started its next request while this one still counts.
        const int now_open = ++open_;
        int most = most_at_once_;
        // A failed exchange reloads most, so the loop ends once this thread's value is stored or
        // another thread has stored one at least as high.
        while (now_open > most && !most_at_once_.compare_exchange_weak(most, now_open)) {
        }
        const PeerAnswer reply = handler_(request);
        std::this_thread::sleep_for(reply.delay);
        --open_;
        const std::string bytes =
            "HTTP/1.1 " + std::to_string(reply.status) +
            " Answer\r\nContent-Length: " + std::to_string(reply.body.size()) +
            "\r\nConnection: close\r\n\r\n" + reply.body;
        std::string_view rest = bytes;
        while (!rest.empty()) {
            const ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
}

}  // namespace vornhall::client::testing
