// The account call runner with each socket, thread and close call of a call failing in turn
// (the call's own thread included), over plain TCP and TLS: every call hands back exactly one
// outcome in time, the answer or the trouble its failure maps to, and is sent at most once;
// the sign-out call always completes.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "client/account/calls.hpp"
#include "client/account/tests/support.hpp"
#include "tests/fault/tests/injection_loop.hpp"
#include "tests/fault/tests/network_fixture.hpp"

namespace vornhall::test::fault {
namespace {

using account::CallError;
using account::CallState;
using account::Trouble;

constexpr std::string_view signed_in_answer =
    R"({"token":"dG9r-._~+/==","expires_at":9,"account":{"display_name":"G"}})";

/// Waits (at most 10 s) until no call thread runs, so the next run counts only its own calls.
bool wait_for_idle_runner() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (account::running_call_threads() != 0) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// The trouble kinds a failed call may end in: a plain exchange breaks down as unreachable,
/// or as lost when a read fails once the answer has begun; a secure one also as an insecure
/// connection (never a clock, block or server kind).
std::vector<Trouble> allowed_troubles(bool is_secure) {
    if (is_secure) {
        return {Trouble::Unreachable, Trouble::Lost, Trouble::Insecure};
    }
    return {Trouble::Unreachable, Trouble::Lost};
}

void check_sign_in(AnsweringServer& server, const std::string& url, bool is_secure) {
    std::optional<account::Polled<account::CallResult<account::SignedIn>>> polled;
    account::CallState after = CallState::Waiting;
    bool is_idle = false;
    const std::uint64_t made = fail_each_call(
        network_calls,
        [&] {
            server.reset_counts();
            auto call = account::start_sign_in(url, {"a@b.c", "pw"});
            polled = account::testing::wait_for(call);
            after = call.poll().state;
            is_idle = wait_for_idle_runner();
            server.wait_until_idle();
        },
        [&](const Injected& injected) {
            SCOPED_TRACE(injected.describe());
            ASSERT_TRUE(is_idle) << "a call thread still runs";
            ASSERT_EQ(polled->state, CallState::Ready) << "no outcome in time";
            EXPECT_EQ(after, CallState::Gone) << "a second outcome";
            EXPECT_LE(server.requests("/api/sign-in"), 1);
            const account::CallResult<account::SignedIn>& outcome = *polled->outcome;
            if (outcome) {
                EXPECT_EQ(outcome->token, "dG9r-._~+/==");
                return;
            }
            const Trouble* trouble = std::get_if<Trouble>(&outcome.error());
            ASSERT_NE(trouble, nullptr) << "refused by a server that accepts";
            const std::vector<Trouble> allowed = allowed_troubles(is_secure);
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), *trouble), allowed.end())
                << account::trouble_text(*trouble);
            EXPECT_TRUE(injected.has_failed) << "failed unharmed";
        },
        FaultPlan{.threads = ThreadScope::Region});
    EXPECT_GT(made, 4u);
}

void check_sign_out(AnsweringServer& server, const std::string& url) {
    const account::Session session{"secret-token-123", 4'000'000'000,
                                   account::AccountInfo{std::nullopt, "G", false},
                                   account::server_origin(url)};
    std::optional<account::Polled<account::SignedOut>> polled;
    bool is_idle = false;
    const std::uint64_t made = fail_each_call(
        network_calls,
        [&] {
            server.reset_counts();
            auto call = account::start_sign_out(url, session);
            polled = account::testing::wait_for(call);
            is_idle = wait_for_idle_runner();
            server.wait_until_idle();
        },
        [&](const Injected& injected) {
            SCOPED_TRACE(injected.describe());
            ASSERT_TRUE(is_idle) << "a call thread still runs";
            EXPECT_EQ(polled->state, CallState::Ready) << "no completion in time";
            EXPECT_LE(server.requests("/api/sign-out"), 1);
        },
        FaultPlan{.threads = ThreadScope::Region});
    EXPECT_GT(made, 4u);
}

class AccountRunner : public NetworkPaths {
public:
    AnsweringServer::Answers answers = {
        {"/api/sign-in", whole_answer(200, std::string(signed_in_answer))},
        {"/api/sign-out", whole_answer(204, "")}};
};

TEST_F(AccountRunner, SignInOverPlainTcp) {
    AnsweringServer server(answers);
    check_sign_in(server, server.url(), false);
}

TEST_F(AccountRunner, SignInOverTls) {
    SSL_CTX* tls = net::testing::server_tls("DNS:localhost,IP:127.0.0.1");
    {
        AnsweringServer server(answers, tls);
        check_sign_in(server, server.url("https"), true);
    }
    SSL_CTX_free(tls);
}

TEST_F(AccountRunner, SignOutAlwaysCompletes) {
    AnsweringServer server(answers);
    check_sign_out(server, server.url());
}

}  // namespace
}  // namespace vornhall::test::fault
