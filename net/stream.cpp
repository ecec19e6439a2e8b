/*
 * Opens a TCP or TLS-over-TCP connection to a server and gives both the same read, write and
 * shutdown calls. `open_stream` turns the host into endpoints, has `connect_any` try them in order
 * and, for a TLS address, wraps the connected socket and runs the handshake. Connecting and the
 * handshake each run under their own `Deadline`, whose handler closes the socket; the deadline is
 * asked before the error code, so a time-out isn't reported as a cancelled operation. A finished
 * stream holds either a plain socket or a TLS stream in `stream_`, and each later call picks its
 * path by which one is there.
 */
#include "net/stream.hpp"

#include <algorithm>
#include <cctype>

#include <boost/asio/read.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "net/deadline.hpp"

namespace vornhall::net {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

/// A DNS name as a TLS server name: dot-separated labels of letters, digits, '-' and '_',
/// 1 to 63 bytes each, not starting or ending with '-', 253 bytes at most (a final dot allowed).
bool is_dns_name(std::string_view host) {
    // Only one final dot is dropped: "a." passes as "a", while "." becomes empty and "a.." keeps
    // an empty label, so both are refused.
    if (host.ends_with('.')) {
        host.remove_suffix(1);
    }
    if (host.empty() || host.size() > 253) {
        return false;
    }
    std::size_t start = 0;
    // `<=` lets the loop see an empty label after a last dot. For "ab.c" (size 4) the labels start
    // at 0 and 3, and then `start` is 5 and the loop ends; for "a." `start` reaches 2, the size,
    // and the empty label is refused.
    while (start <= host.size()) {
        const std::size_t end = std::min(host.find('.', start), host.size());
        const std::string_view label = host.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
            return false;
        }
        for (char c : label) {
            // `std::isalnum` is undefined for negative values, which a plain `char` can hold for
            // bytes above 127.
            const auto u = static_cast<unsigned char>(c);
            if (!std::isalnum(u) && c != '-' && c != '_') {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

// Adds the reason the certificate was refused, as OpenSSL's own message says only that
// verification failed. The category is checked first because the same number means something else
// in another category.
std::string handshake_error_text(const boost::system::error_code& ec, long verify_result) {
    std::string text = ec.message();
    if (ec.category() == asio::error::get_ssl_category() &&
        ERR_GET_REASON(static_cast<unsigned long>(ec.value())) == SSL_R_CERTIFICATE_VERIFY_FAILED &&
        verify_result != X509_V_OK) {
        text += fmt::format(" ({})", X509_verify_cert_error_string(verify_result));
    }
    return text;
}

/// Connects `socket` to the first of `endpoints` that takes it: the error of the last try,
/// or none. Each try opens its socket here, as Asio's range connect reports a socket that
/// could not be opened (out of descriptors) as cancelled.
asio::awaitable<boost::system::error_code> connect_any(tcp::socket& socket,
                                                       const tcp::resolver::results_type& endpoints,
                                                       const Deadline& deadline) {
    // Stands as the result when no endpoint was tried, so an empty list can't look like a success.
    boost::system::error_code ec = asio::error::not_found;
    for (const auto& entry : endpoints) {
        // Another try after expiry would open again the socket that the deadline's handler has
        // closed.
        if (deadline.expired()) {
            break;
        }
        const tcp::endpoint endpoint = entry.endpoint();
        boost::system::error_code ignored;
        // Opening a socket that is still open from the last try would fail, so it is closed first;
        // on the first try this does nothing.
        socket.close(ignored);
        socket.open(endpoint.protocol(), ec);
        if (ec) {
            continue;
        }
        co_await socket.async_connect(endpoint, asio::redirect_error(asio::use_awaitable, ec));
        if (!ec) {
            break;
        }
    }
    co_return ec;
}

}  // namespace

NetStream::Tcp& NetStream::socket() {
    if (auto* plain = std::get_if<Tcp>(&stream_)) {
        return *plain;
    }
    return std::get<std::unique_ptr<Secure>>(stream_)->next_layer();
}

// May return fewer bytes than `into` holds. The end of the stream arrives as an error in `ec`, and
// the memory behind `into` must stay valid until the call completes.
asio::awaitable<std::size_t> NetStream::read_some(std::span<std::byte> into,
                                                  boost::system::error_code& ec) {
    const asio::mutable_buffer buffer(into.data(), into.size());
    if (auto* plain = std::get_if<Tcp>(&stream_)) {
        co_return co_await plain->async_read_some(buffer,
                                                  asio::redirect_error(asio::use_awaitable, ec));
    }
    Secure& secure = *std::get<std::unique_ptr<Secure>>(stream_);
    co_return co_await secure.async_read_some(buffer,
                                              asio::redirect_error(asio::use_awaitable, ec));
}

// Completes once all bytes are written or an error occurs. The count written before an error is
// dropped, so the caller can't resume from there. A second write must not start before this one
// ends, or their bytes could mix.
asio::awaitable<void> NetStream::write_all(std::span<const std::byte> bytes,
                                           boost::system::error_code& ec) {
    const asio::const_buffer buffer(bytes.data(), bytes.size());
    if (auto* plain = std::get_if<Tcp>(&stream_)) {
        co_await asio::async_write(*plain, buffer, asio::redirect_error(asio::use_awaitable, ec));
        co_return;
    }
    Secure& secure = *std::get<std::unique_ptr<Secure>>(stream_);
    co_await asio::async_write(secure, buffer, asio::redirect_error(asio::use_awaitable, ec));
}

// The TLS close goes first because it still has to send its closing message, which a socket shut
// for sending would refuse. It also waits for the peer's answer. Errors are dropped, and the
// receiving side of the socket stays open.
asio::awaitable<void> NetStream::shutdown() {
    boost::system::error_code ignored;
    if (auto* secure = std::get_if<std::unique_ptr<Secure>>(&stream_)) {
        co_await (*secure)->async_shutdown(asio::redirect_error(asio::use_awaitable, ignored));
    }
    socket().shutdown(tcp::socket::shutdown_send, ignored);
}

TlsProblem classify_handshake_error(const boost::system::error_code& ec,
                                    long verify_result) noexcept {
    if (ec.category() != asio::error::get_ssl_category()) {
        return TlsProblem::Other;
    }
    const auto code = static_cast<unsigned long>(ec.value());
    // Reason codes are numbered per OpenSSL library, so the cases below hold only for errors of
    // the SSL library.
    if (ERR_GET_LIB(code) != ERR_LIB_SSL) {
        return TlsProblem::Other;
    }
    switch (ERR_GET_REASON(code)) {
        case SSL_R_CERTIFICATE_VERIFY_FAILED:
            // A certificate outside its validity dates can also mean that the local clock is
            // wrong, so it is told apart from other refusals such as an untrusted issuer.
            return verify_result == X509_V_ERR_CERT_HAS_EXPIRED ||
                           verify_result == X509_V_ERR_CERT_NOT_YET_VALID
                       ? TlsProblem::Clock
                       : TlsProblem::Blocked;
        // NOTE: certificates refused for their algorithms or key sizes.
        case SSL_R_CA_KEY_TOO_SMALL:
        case SSL_R_CA_MD_TOO_WEAK:
        case SSL_R_EE_KEY_TOO_SMALL:
        // NOTE: the first bytes were no TLS record (for example a plain-text answer from
        // something between the client and the server).
        case SSL_R_WRONG_VERSION_NUMBER:
        case SSL_R_HTTP_REQUEST:
        case SSL_R_HTTPS_PROXY_REQUEST:
        case SSL_R_PACKET_LENGTH_TOO_LONG:
        case SSL_R_BAD_RECORD_TYPE:
            return TlsProblem::Blocked;
        default:
            return TlsProblem::Other;
    }
}

// The parameters are taken by value so that they live in the coroutine's frame across its
// suspensions.
asio::awaitable<std::expected<NetStream, NetError>> open_stream(ServerAddress address,
                                                                StreamTimeouts timeouts) {
    const asio::any_io_executor executor = co_await asio::this_coro::executor;
    const std::string authority = format_authority(address);
    tcp::resolver resolver(executor);
    tcp::socket socket(executor);
    boost::system::error_code ec;
    {
        // Either the resolver or the socket may be what is being waited for, so the handler ends
        // both. The block ends this deadline before the socket is moved into the TLS stream.
        Deadline deadline(executor, timeouts.connect, [&resolver, &socket] {
            boost::system::error_code ignored;
            resolver.cancel();
            socket.close(ignored);
        });
        boost::system::error_code literal_ec;
        const asio::ip::address literal = asio::ip::make_address(address.host, literal_ec);
        tcp::resolver::results_type endpoints;
        if (!literal_ec) {
            // NOTE: an address given as numbers needs no resolver, and so no resolver thread
            // that could fail to start (Asio ends the program then).
            endpoints = tcp::resolver::results_type::create(
                tcp::endpoint(literal, address.port), address.host, std::to_string(address.port));
        } else {
            endpoints = co_await resolver.async_resolve(
                address.host, std::to_string(address.port), tcp::resolver::numeric_service,
                asio::redirect_error(asio::use_awaitable, ec));
        }
        if (!deadline.expired() && !ec) {
            if (endpoints.empty()) {
                co_return std::unexpected(connect_error(fmt::format(
                    "failed to reach {}: could not resolve to any address", authority)));
            }
            ec = co_await connect_any(socket, endpoints, deadline);
        }
        // Comes before `ec`, which after expiry may hold just the cancellation, or no error for a
        // socket closed right after it connected.
        if (deadline.expired()) {
            co_return std::unexpected(connect_error(fmt::format("{} didn't answer", authority)));
        }
        if (ec) {
            co_return std::unexpected(
                connect_error(fmt::format("failed to reach {}: {}", authority, ec.message())));
        }
    }
    boost::system::error_code ignored;
    // Sends small writes at once instead of gathering them; the connection works without it, so a
    // failure is ignored.
    socket.set_option(tcp::no_delay(true), ignored);
    if (!address.tls) {
        co_return NetStream(std::move(socket));
    }

    boost::system::error_code ip_ec;
    // NOTE: only the error code is read: whether the host is an IP address.
    (void)asio::ip::make_address(address.host, ip_ec);
    const bool is_ip = !ip_ec;
    // The name is used below as a C string for the server name and the certificate check. A NUL
    // byte, which would cut it short there, is refused here too.
    if (!is_ip && !is_dns_name(address.host)) {
        co_return std::unexpected(
            connect_error(fmt::format("{} isn't a valid server name", address.host)));
    }
    std::expected<TlsConfig, NetError> config = tls_client_config();
    if (!config) {
        co_return std::unexpected(std::move(config.error()));
    }
    auto secure = std::make_unique<NetStream::Secure>(std::move(socket), **config);
    SSL* ssl = secure->native_handle();
    if (is_ip) {
        // An address is matched against the certificate's IP entries, and no server name is sent,
        // as that extension carries DNS names only.
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), address.host.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl, address.host.c_str());
        // Checking the certificate chain doesn't compare names; this asks for that comparison and
        // has to be set before the handshake.
        SSL_set1_host(ssl, address.host.c_str());
    }
    {
        // `socket` was moved from above, so the handler must close the socket now inside `secure`.
        NetStream::Tcp& tcp_socket = secure->next_layer();
        Deadline deadline(executor, timeouts.handshake, [&tcp_socket] {
            boost::system::error_code ignored_close;
            tcp_socket.close(ignored_close);
        });
        co_await secure->async_handshake(asio::ssl::stream_base::client,
                                         asio::redirect_error(asio::use_awaitable, ec));
        if (deadline.expired()) {
            co_return std::unexpected(tls_error(
                TlsProblem::Other, fmt::format("{} didn't finish the TLS handshake", authority)));
        }
    }
    if (ec) {
        // For an expired certificate this gives `TlsProblem::Clock` and a text that ends with
        // OpenSSL's reason in brackets.
        const long verify_result = SSL_get_verify_result(ssl);
        co_return std::unexpected(tls_error(classify_handshake_error(ec, verify_result),
                                            fmt::format("TLS with {} failed: {}", authority,
                                                        handshake_error_text(ec, verify_result))));
    }
    co_return NetStream(std::move(secure), *std::move(config));
}

}  // namespace vornhall::net
