// A listening TCP socket on 127.0.0.1 with a port the system picks, for tests that play a
// server on loopback.

#pragma once

#include <cstdint>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace vornhall::test {

struct LoopbackListener {
    int fd = -1;
    std::uint16_t port = 0;
};

/// Opens the socket, binds it to a free loopback port and listens with `backlog`; the fd is
/// -1 when the system refused.
[[nodiscard]] inline LoopbackListener listen_on_loopback(int backlog) {
    LoopbackListener out;
    out.fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (out.fd < 0) {
        return out;
    }
    const int yes = 1;
    ::setsockopt(out.fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(out.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(out.fd, backlog);
    socklen_t len = sizeof addr;
    ::getsockname(out.fd, reinterpret_cast<sockaddr*>(&addr), &len);
    out.port = ntohs(addr.sin_port);
    return out;
}

}  // namespace vornhall::test
