#pragma once
// A lossy UDP relay on 127.0.0.1 for the packet-level tests beneath QUIC: it forwards between
// one client and one upstream port and, per direction and from a fixed seed, drops packets
// (at random and in bursts), holds packets back (by a number of later packets or by time),
// duplicates them and flips bits. Decisions depend only on the seed and each packet's place
// in its direction, so a run's damage pattern is the same every time. Every run is bounded
// in packets and time: past either bound the relay stops forwarding and its thread ends.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vornhall::net::testing {

/// How one direction of the relay damages packets (all chances 0 to 1).
struct Impairment {
    /// Chance that a packet is dropped.
    double loss = 0.0;
    /// Chance that a packet starts a burst of `burst_length` dropped packets.
    double burst = 0.0;
    int burst_length = 5;
    /// Chance that a packet is held back until `hold_packets` later packets went by (or
    /// `hold_time` passed).
    double reorder = 0.0;
    int hold_packets = 3;
    std::chrono::milliseconds hold_time{20};
    /// Chance that a packet is sent twice.
    double duplicate = 0.0;
    /// Chance that one bit of a packet is flipped.
    double corrupt = 0.0;
    /// Damage only the first this many packets (none: all of them).
    std::optional<std::uint64_t> only_first;
};

/// The relay's settings.
struct ProxyOptions {
    std::uint64_t seed = 1;
    Impairment to_server;
    Impairment to_client;
    /// Bounds of the run; past either the relay stops.
    std::uint64_t max_packets = 200'000;
    std::chrono::seconds max_time{60};
};

/// What one direction did.
struct DirectionCounts {
    std::uint64_t packets = 0;
    std::uint64_t bytes = 0;
    std::uint64_t dropped = 0;
    std::uint64_t held = 0;
    std::uint64_t duplicated = 0;
    std::uint64_t corrupted = 0;
};

/// A UDP relay between a client and `upstream_port` on 127.0.0.1.
class UdpProxy {
public:
    UdpProxy(std::uint16_t upstream_port, ProxyOptions options)
        : options_(options),
          directions_{
              Direction{std::mt19937_64(options.seed * 2 + 1), options.to_server, {}, 0, {}},
              Direction{std::mt19937_64(options.seed * 2 + 2), options.to_client, {}, 0, {}}} {
        front_ = bound_socket(0);
        back_ = bound_socket(0);
        upstream_.sin_family = AF_INET;
        upstream_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        upstream_.sin_port = htons(upstream_port);
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        ::getsockname(front_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { relay(); });
    }
    UdpProxy(const UdpProxy&) = delete;
    UdpProxy& operator=(const UdpProxy&) = delete;
    ~UdpProxy() {
        stop_ = true;
        thread_.join();
        ::close(front_);
        ::close(back_);
    }

    /// The port the client sends to.
    [[nodiscard]] std::uint16_t port() const { return port_; }
    /// Drops everything both ways while on.
    void set_blackout(bool is_on) { blackout_ = is_on; }
    /// Counts so far: to the server, to the client.
    [[nodiscard]] std::array<DirectionCounts, 2> counts() const {
        std::lock_guard lock(mutex_);
        return {directions_[0].counts, directions_[1].counts};
    }
    /// Whether a bound ended the run.
    [[nodiscard]] bool is_exhausted() const { return exhausted_; }

private:
    struct Held {
        std::vector<char> bytes;
        std::uint64_t release_after = 0;
        std::chrono::steady_clock::time_point release_at;
    };
    struct Direction {
        std::mt19937_64 random;
        Impairment impairment;
        DirectionCounts counts;
        int burst_left = 0;
        std::deque<Held> held;
    };

    static int bound_socket(std::uint16_t port) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        return fd;
    }

    void relay() {
        const auto until = std::chrono::steady_clock::now() + options_.max_time;
        std::uint64_t total = 0;
        while (!stop_) {
            const auto now = std::chrono::steady_clock::now();
            if (now > until || total > options_.max_packets) {
                exhausted_ = true;
                return;
            }
            release_due(0, now);
            release_due(1, now);
            pollfd polled[2] = {{front_, POLLIN, 0}, {back_, POLLIN, 0}};
            if (::poll(polled, 2, 1) <= 0) {
                continue;
            }
            for (int side = 0; side < 2; ++side) {
                if ((polled[side].revents & POLLIN) == 0) {
                    continue;
                }
                std::vector<char> bytes(65536);
                sockaddr_in from{};
                socklen_t len = sizeof from;
                const ssize_t n = ::recvfrom(side == 0 ? front_ : back_, bytes.data(),
                                             bytes.size(), 0, reinterpret_cast<sockaddr*>(&from),
                                             &len);
                if (n <= 0) {
                    continue;
                }
                bytes.resize(static_cast<std::size_t>(n));
                if (side == 0) {
                    client_ = from;
                    has_client_ = true;
                }
                ++total;
                take(side, std::move(bytes), now);
            }
        }
    }

    /// Decides one packet's fate; every draw is made for every packet so that the pattern
    /// depends only on the packet's place.
    void take(int side, std::vector<char> bytes, std::chrono::steady_clock::time_point now) {
        std::lock_guard lock(mutex_);
        Direction& d = directions_[side];
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        const double lose = chance(d.random);
        const double start_burst = chance(d.random);
        const double hold = chance(d.random);
        const double twice = chance(d.random);
        const double flip = chance(d.random);
        const std::uint64_t bit = d.random();
        d.counts.packets += 1;
        d.counts.bytes += bytes.size();
        const Impairment& im = d.impairment;
        const bool is_damaged = !im.only_first || d.counts.packets <= *im.only_first;
        for (Held& waiting : d.held) {
            waiting.release_after = waiting.release_after > 0 ? waiting.release_after - 1 : 0;
        }
        if (blackout_) {
            d.counts.dropped += 1;
            return;
        }
        if (is_damaged) {
            if (d.burst_left > 0) {
                d.burst_left -= 1;
                d.counts.dropped += 1;
                return;
            }
            if (start_burst < im.burst) {
                d.burst_left = im.burst_length - 1;
                d.counts.dropped += 1;
                return;
            }
            if (lose < im.loss) {
                d.counts.dropped += 1;
                return;
            }
            if (flip < im.corrupt && !bytes.empty()) {
                bytes[(bit >> 3) % bytes.size()] ^= static_cast<char>(1u << (bit & 7));
                d.counts.corrupted += 1;
            }
            if (hold < im.reorder) {
                d.held.push_back(Held{bytes, static_cast<std::uint64_t>(im.hold_packets),
                                      now + im.hold_time});
                d.counts.held += 1;
                return;
            }
            if (twice < im.duplicate) {
                send(side, bytes);
                d.counts.duplicated += 1;
            }
        }
        send(side, bytes);
        release_due_locked(side, now);
    }

    void release_due(int side, std::chrono::steady_clock::time_point now) {
        std::lock_guard lock(mutex_);
        release_due_locked(side, now);
    }

    void release_due_locked(int side, std::chrono::steady_clock::time_point now) {
        std::deque<Held>& held = directions_[side].held;
        for (auto it = held.begin(); it != held.end();) {
            if (it->release_after == 0 || now >= it->release_at) {
                send(side, it->bytes);
                it = held.erase(it);
            } else {
                ++it;
            }
        }
    }

    void send(int side, const std::vector<char>& bytes) {
        if (side == 0) {
            ::sendto(back_, bytes.data(), bytes.size(), 0,
                     reinterpret_cast<const sockaddr*>(&upstream_), sizeof upstream_);
        } else if (has_client_) {
            ::sendto(front_, bytes.data(), bytes.size(), 0,
                     reinterpret_cast<const sockaddr*>(&client_), sizeof client_);
        }
    }

    ProxyOptions options_;
    mutable std::mutex mutex_;
    std::array<Direction, 2> directions_;
    int front_ = -1;
    int back_ = -1;
    std::uint16_t port_ = 0;
    sockaddr_in upstream_{};
    sockaddr_in client_{};
    bool has_client_ = false;
    std::atomic<bool> blackout_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> exhausted_{false};
    std::thread thread_;
};

}  // namespace vornhall::net::testing
