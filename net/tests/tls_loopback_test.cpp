// Secure streams against loopback TLS servers whose certificates come from a test authority
// trusted through SSL_CERT_FILE.

#include <chrono>
#include <string>
#include <thread>
#include <variant>

#include <gtest/gtest.h>
#include <sys/socket.h>

#include "net/failure.hpp"
#include "net/http.hpp"
#include "net/stream.hpp"
#include "net/tests/loopback.hpp"

namespace vornhall::net {
namespace {

using testing::PeerConnection;
using testing::run_bounded;
using testing::ScriptedServer;
using testing::server_tls;

// It keeps no state between tests: a test builds its own servers and contexts, and one that makes
// an SSL_CTX frees it after its last request.
class SecureStream : public ::testing::Test {
protected:
    // NOTE: the shared TLS configuration is made once per process; the test authority must be
    // in SSL_CERT_FILE before the first secure connection of any test.
    void SetUp() override { (void)testing::test_ca(); }
};

// Runs one GET to its end and flattens the two layers of the result. The outer optional is empty
// when run_bounded gave up waiting; the inner expected is the request's own answer or error.
std::expected<HttpAnswer, NetError> tls_get(const std::string& address,
                                            HttpTimeouts timeouts = {}) {
    const HttpRequest request{HttpMethod::Get, "/x", {}, {}};
    const HttpProgress ignore = [](std::uint64_t, std::optional<std::uint64_t>) {};
    std::optional<std::expected<HttpAnswer, NetError>> result =
        run_bounded(http_request(address, request, "*/*", ignore, timeouts));
    if (!result) {
        ADD_FAILURE() << "the request did not end in time";
        // ADD_FAILURE records a failure but does not return, so the caller still needs a value.
        // Even a test that expects an error cannot pass through this path, because it is already
        // marked as failed.
        return std::unexpected(connect_error("did not end in time"));
    }
    return std::move(*result);
}

/// Answers with a to-close body and closes without the TLS closing message.
void answer_and_drop(PeerConnection& c) {
    (void)c.read_request_head();
    // With neither a Content-Length nor a chunked coding, the body runs until the connection ends,
    // so the close is the only mark of its end.
    c.write("HTTP/1.1 200 OK\r\n\r\nsecret body");
}

TEST_F(SecureStream, TrustedCertificateByAddressAndByName) {
    // An address is matched against IP entries and a name against DNS entries, so the certificate
    // carries one of each for the two hosts of the loop.
    SSL_CTX* tls = server_tls("DNS:localhost,IP:127.0.0.1");
    ScriptedServer server(answer_and_drop, tls);
    for (const char* host : {"127.0.0.1", "localhost"}) {
        std::expected<HttpAnswer, NetError> answer = tls_get(server.url("https", host));
        ASSERT_TRUE(answer) << host << ": " << describe_net_error(answer.error());
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->body, "secret body") << "a close without close_notify ends the body";
    }
    SSL_CTX_free(tls);
}

TEST_F(SecureStream, ADamagedRecordMidAnswerIsALostConnection) {
    // The head arrives in good order, then a record the server's side mangled: the client's
    // decryption fails. The server was reached, so this is a connection lost, not a failed
    // connect.
    SSL_CTX* tls = server_tls("IP:127.0.0.1");
    ScriptedServer server(
        [](PeerConnection& c) {
            (void)c.read_request_head();
            (void)c.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst");
            // The header announces 0x0040 = 64 bytes, exactly what is appended next, so the client
            // has a whole record and fails on its contents instead of waiting for more. The record
            // goes out on the bare socket because c.write would pass through TLS and encrypt it
            // properly.
            std::string record = {'\x17', '\x03', '\x03', '\x00', '\x40'};
            record += std::string(64, '\x5a');
            (void)::send(c.native_handle(), record.data(), record.size(), MSG_NOSIGNAL);
            // Keeps the script, and with it the connection, from ending at once, so the client
            // meets the bad record before it meets a close.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        },
        tls);
    std::expected<HttpAnswer, NetError> answer = tls_get(server.url("https", "127.0.0.1"));
    ASSERT_FALSE(answer);
    // The handshake had succeeded, so a decryption failure now counts as transport and not as
    // NetTls, which the tests below expect for refused handshakes.
    EXPECT_TRUE(std::holds_alternative<NetTransport>(answer.error()))
        << describe_net_error(answer.error());
    EXPECT_EQ(failure_kind_of(answer.error()), FailureKind::ConnectionLost);
    EXPECT_TRUE(describe_net_error(answer.error())
                    .starts_with("transport error: the connection was lost while reading the "
                                 "answer: "))
        << describe_net_error(answer.error());
    SSL_CTX_free(tls);
}

TEST_F(SecureStream, CertificateRefusalsAreClassified) {
    struct Case {
        const char* name;
        std::string alt_names;
        // The validity bounds are offsets in seconds from now: -2 * 86400 to -86400 ran out a day
        // ago, and 86400 to 2 * 86400 starts a day from now.
        long not_before;
        long not_after;
        TlsProblem problem;
        FailureKind kind;
    };
    // Each row breaks one thing only. The two clock rows name the right address, and the host name
    // row is valid from an hour ago until tomorrow, so its refusal can come only from the name.
    const Case cases[] = {
        {"expired", "IP:127.0.0.1", -2 * 86400, -86400, TlsProblem::Clock, FailureKind::ClockWrong},
        {"not yet valid", "IP:127.0.0.1", 86400, 2 * 86400, TlsProblem::Clock,
         FailureKind::ClockWrong},
        {"wrong host name", "DNS:other.example", -3600, 86400, TlsProblem::Blocked,
         FailureKind::ConnectionBlocked},
    };
    for (const Case& c : cases) {
        SSL_CTX* tls = server_tls(c.alt_names, c.not_before, c.not_after);
        ScriptedServer server(answer_and_drop, tls);
        std::expected<HttpAnswer, NetError> answer = tls_get(server.url("https"));
        ASSERT_FALSE(answer) << c.name;
        ASSERT_TRUE(std::holds_alternative<NetTls>(answer.error()))
            << c.name << ": " << describe_net_error(answer.error());
        const NetTls& error = std::get<NetTls>(answer.error());
        EXPECT_EQ(error.problem, c.problem) << c.name << ": " << error.text;
        EXPECT_EQ(failure_kind_of(answer.error()), c.kind) << c.name;
        const std::string prefix =
            "TLS with 127.0.0.1:" + std::to_string(server.port()) + " failed: ";
        // Taking substr from position 0 cannot throw, so a text shorter than the prefix simply
        // compares unequal, and a mismatch prints both strings.
        EXPECT_EQ(error.text.substr(0, prefix.size()), prefix) << error.text;
        SSL_CTX_free(tls);
    }
}

TEST_F(SecureStream, UnknownAuthorityIsBlocked) {
    const testing::TestIdentity stranger =
        testing::make_identity("stranger", "", -3600, 86400, nullptr);
    // The context is assembled by hand from the stranger's certificate and key instead of through
    // server_tls, since the certificate must not lead back to the authority the client trusts.
    SSL_CTX* tls = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(tls, stranger.cert);
    SSL_CTX_use_PrivateKey(tls, stranger.key);
    ScriptedServer server(answer_and_drop, tls);
    std::expected<HttpAnswer, NetError> answer = tls_get(server.url("https"));
    ASSERT_FALSE(answer);
    EXPECT_EQ(failure_kind_of(answer.error()), FailureKind::ConnectionBlocked)
        << describe_net_error(answer.error());
    SSL_CTX_free(tls);
    // The context took its own references to the certificate and the key, so these two calls give
    // up just the test's references.
    X509_free(stranger.cert);
    EVP_PKEY_free(stranger.key);
}

TEST_F(SecureStream, PlainTextAnswerToTheHelloIsBlocked) {
    ScriptedServer server([](PeerConnection& c) {
        char hello[512];
        (void)c.read_some(hello, sizeof hello, 2000);
        c.write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    });
    std::expected<HttpAnswer, NetError> answer = tls_get(server.url("https"));
    ASSERT_FALSE(answer);
    ASSERT_TRUE(std::holds_alternative<NetTls>(answer.error()))
        << describe_net_error(answer.error());
    // Bytes that are not TLS count as interference with the connection, unlike the close and the
    // silence in the next test, which are classed as Other.
    EXPECT_EQ(std::get<NetTls>(answer.error()).problem, TlsProblem::Blocked)
        << describe_net_error(answer.error());
}

TEST_F(SecureStream, ResetOrSilenceDuringTheHandshakeIsOther) {
    ScriptedServer reset([](PeerConnection& c) {
        char hello[512];
        (void)c.read_some(hello, sizeof hello, 2000);
        c.close();
    });
    std::expected<HttpAnswer, NetError> answer = tls_get(reset.url("https"));
    ASSERT_FALSE(answer);
    ASSERT_TRUE(std::holds_alternative<NetTls>(answer.error()))
        << describe_net_error(answer.error());
    EXPECT_EQ(std::get<NetTls>(answer.error()).problem, TlsProblem::Other);

    // The script needs the server it is being passed to. Binding a reference inside the object's
    // own initializer is allowed as long as it is used later, and the script first runs when
    // tls_get connects.
    ScriptedServer silent([&silent_ref = silent](PeerConnection& c) {
        char sink[512];
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Reads and discards without ever answering. Checking stopping() between short reads lets
        // the server shut down early instead of sitting out the 10 seconds.
        while (!silent_ref.stopping() && std::chrono::steady_clock::now() < until) {
            (void)c.read_some(sink, sizeof sink, 20);
        }
    });
    HttpTimeouts timeouts;
    // Far below the 10 seconds of silence, so it is the client's own handshake limit that ends the
    // attempt.
    timeouts.stream.handshake = std::chrono::milliseconds(300);
    answer = tls_get(silent.url("https"), timeouts);
    ASSERT_FALSE(answer);
    EXPECT_EQ(describe_net_error(answer.error()),
              "the secure connection failed: 127.0.0.1:" + std::to_string(silent.port()) +
                  " didn't finish the TLS handshake");
    EXPECT_EQ(std::get<NetTls>(answer.error()).problem, TlsProblem::Other);
}

TEST_F(SecureStream, ConfigurationIsSharedAndTrustsBuiltInRoots) {
    std::expected<TlsConfig, NetError> first = tls_client_config();
    std::expected<TlsConfig, NetError> second = tls_client_config();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->get(), second->get());
    // Both the handle and the store behind it are borrowed from the shared configuration, so
    // nothing here may be freed.
    X509_STORE* store = SSL_CTX_get_cert_store((*first)->native_handle());
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
    // The file in SSL_CERT_FILE adds only the test authority, so a count above 100 can't come from
    // it alone.
    EXPECT_GT(sk_X509_OBJECT_num(objects), 100) << "the built-in public roots are in the store";
}

}  // namespace
}  // namespace vornhall::net
