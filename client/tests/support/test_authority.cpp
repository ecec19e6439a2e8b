// The test authority is trusted before the first test of the process runs.
//
// The shared TLS configuration reads SSL_CERT_FILE once, when the first secure connection of
// the process is made. Any test may make that connection first (the scripted server's WebTransport
// outlet, the account calls, the self-update), so the authority is put in place at start-up and
// the order in which tests run never decides whether the loopback servers are trusted.

#include "net/tests/loopback.hpp"

namespace vornhall::client::testing {
namespace {

const bool test_authority_in_place = [] {
    (void)net::testing::test_ca();
    return true;
}();

}  // namespace
}  // namespace vornhall::client::testing
