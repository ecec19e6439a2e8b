// The account's catches read on entering the world, against a scripted account server on
// loopback (plain and over TLS with the test certificate authority): the answers it takes,
// the ones it refuses with one warning, and when it asks again.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/account/session.hpp"
#include "client/account/tests/support.hpp"
#include "client/base/launch_options.hpp"
#include "client/play/fishing/tests/fishing_fixture.hpp"
#include "net/tests/loopback.hpp"

namespace vornhall::play::fishing::test {
namespace {

using account::testing::AccountServer;
using account::testing::http_answer;

// The tests look for this exact text both in the request header, where it must be, and in the
// captured log, where it must not appear.
constexpr std::string_view token = "fish-token-4821";

/// One entry in the object form.
constexpr std::string_view carp_entry =
    R"({"id":"barrens_carp","held":2,"caught":3,"heaviest_grams":1850,"first_caught_at":1700000000})";

account::Session session_for(const std::string& server) {
    account::Session session;
    session.token = std::string(token);
    session.expires_at = 4'000'000'000;
    session.account.display_name = "Ana";
    session.server = account::server_origin(server);
    return session;
}

// The same fish as `carp_entry`, field by field in the order id, held, caught, heaviest grams,
// first caught. Change the two together, along with the array form spelled out in the first test.
const std::vector<account::CaughtFish> carp_only = {
    account::CaughtFish{"barrens_carp", 2, 3, 1850, 1'700'000'000}};

/// The fishing app signed in at `server`, in the town.
class AccountCatches : public ::testing::Test {
protected:
    void sign_in(const std::string& server) { f.world().insert_resource(session_for(server)); }
    // Naming the server starts no call by itself; a session has to be present as well.
    void point_at(const std::string& server) {
        base::LaunchOptions options;
        options.server = server;
        f.world().insert_resource(std::move(options));
    }
    /// Runs frames until no call is pending (at most 10 s of real time).
    bool settle() {
        // Real time, not the fixture's manual clock, because the answer comes from a server
        // running alongside the test. Each pass moves the app on by 16 ms but sleeps only about 1
        // ms.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            f.frame();
            // Both flags are needed: `pending` is also false before a call has begun, and
            // `requested` is already true while one is under way.
            if (f.res<Haul>().requested && !f.res<Haul>().pending) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Passing through the lobby clears `Haul`, so a following `settle` can't be satisfied by the
    // previous visit's result.
    void revisit() {
        f.leave_world();
        f.go(AppState::Town);
    }

    // Declared before the app so that it is already capturing while the app is built and is
    // destroyed after it.
    ecs::LogCapture log;
    FishingApp f;
};

TEST_F(AccountCatches, ReadsTheObjectAndTheArrayFormWithTheBearerToken) {
    // The doubled braces are fmt escapes for single ones. The spaces around the object and the
    // unknown `extra` key check that neither makes the answer unusable.
    AccountServer server(
        http_answer(200, fmt::format(R"( {{"fish":[{}],"extra":1}} )", carp_entry)));
    point_at(server.url());
    sign_in(server.url());
    f.enter_town();
    ASSERT_TRUE(settle());
    EXPECT_EQ(f.res<Haul>().catches, carp_only);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(server.requests()[0].starts_with("GET /api/fishing HTTP/1.1\r\n"));
    EXPECT_NE(server.requests()[0].find(fmt::format("Authorization: Bearer {}\r\n", token)),
              std::string::npos);

    // Each visit reads them again, even after a success; here the array forms.
    server.answer_with(http_answer(200, R"([[["barrens_carp",2,3,1850,1700000000]]])"));
    revisit();
    ASSERT_TRUE(settle());
    EXPECT_EQ(f.res<Haul>().catches, carp_only);
    server.answer_with(http_answer(200, R"({"fish":[]})"));
    revisit();
    ASSERT_TRUE(settle());
    // An empty list is still a successful read: the optional holds an empty vector, unlike the
    // empty optional left by a refused answer.
    EXPECT_EQ(f.res<Haul>().catches, std::vector<account::CaughtFish>{});
    // Three visits, three requests: the frames run by `settle` add none of their own.
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(log.count("couldn't read the catches"), 0) << log.text();
    EXPECT_EQ(log.text().find(token), std::string::npos);
}

TEST_F(AccountCatches, ABadAnswerGivesOneWarningAndNoCatchesWithoutARetry) {
    struct Case {
        const char* name;
        std::string answer;
        const char* sentence;
    };
    // The cases keep bare pointers into this string, so it has to outlive them and stay
    // unmodified.
    const std::string server_problem = "The server ran into a problem. Try again in a minute.";
    // The first six are 200 answers whose body can't be used, and they share the general sentence.
    // 4294967296 is 2^32, one more than an unsigned 32-bit count can hold. The 503 has a sentence
    // of its own, while the 429 passes on the server's message, with a capital and a full stop
    // added.
    const std::vector<Case> cases = {
        {"a duplicate key",
         http_answer(
             200,
             R"({"fish":[{"id":"a","id":"b","held":1,"caught":1,"heaviest_grams":1,"first_caught_at":1}]})"),
         server_problem.c_str()},
        {"a missing field",
         http_answer(200, R"({"fish":[{"id":"a","held":1,"caught":1,"heaviest_grams":1}]})"),
         server_problem.c_str()},
        {"a negative count",
         http_answer(
             200,
             R"({"fish":[{"id":"a","held":-1,"caught":1,"heaviest_grams":1,"first_caught_at":1}]})"),
         server_problem.c_str()},
        {"a fractional count",
         http_answer(
             200,
             R"({"fish":[{"id":"a","held":1.5,"caught":1,"heaviest_grams":1,"first_caught_at":1}]})"),
         server_problem.c_str()},
        {"a count past 32 bits",
         http_answer(
             200,
             R"({"fish":[{"id":"a","held":1,"caught":4294967296,"heaviest_grams":1,"first_caught_at":1}]})"),
         server_problem.c_str()},
        {"an empty body", http_answer(200, ""), server_problem.c_str()},
        {"a restart", http_answer(503, "busy", "text/plain"),
         "The server is restarting for an update. Try again in a minute."},
        {"the server's error",
         http_answer(429, R"({"error":"rate_limited","message":"fishing is closed"})"),
         "Fishing is closed."},
    };
    AccountServer server(cases[0].answer);
    point_at(server.url());
    sign_in(server.url());
    f.enter_town();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Case 0 is already being served from the first entry. Later ones swap the answer before
        // re-entering, since the new visit may ask at once.
        if (i > 0) {
            server.answer_with(c.answer);
            revisit();
        }
        // The log keeps growing over the cases, so only the difference shows that this one warned
        // exactly once.
        const int before = log.count("couldn't read the catches");
        ASSERT_TRUE(settle()) << c.name;
        EXPECT_FALSE(f.res<Haul>().catches) << c.name;
        EXPECT_EQ(log.count("couldn't read the catches"), before + 1) << c.name;
        // This searches the whole log, so an earlier case with the same sentence would satisfy it
        // too; the count above is what ties a warning to this case.
        EXPECT_NE(log.text().find(fmt::format("couldn't read the catches: {}", c.sentence)),
                  std::string::npos)
            << c.name << "\n"
            << log.text();
        // No retry within the visit.
        for (int frame = 0; frame < 20; ++frame) {
            f.frame();
        }
        // One request per visit so far: after the last case, index 7, the server has seen 8.
        EXPECT_EQ(server.requests().size(), i + 1) << c.name;
    }
    EXPECT_EQ(log.text().find(token), std::string::npos);
}

TEST_F(AccountCatches, SigningInWhileInTheWorldStartsTheCall) {
    AccountServer server(http_answer(200, fmt::format(R"({{"fish":[{}]}})", carp_entry)));
    point_at(server.url());
    f.enter_town();
    for (int frame = 0; frame < 10; ++frame) {
        f.frame();
    }
    // The flag must stay down while nobody is signed in, or the later sign-in would find the
    // visit's one call already spent.
    EXPECT_FALSE(f.res<Haul>().requested);
    EXPECT_TRUE(server.requests().empty());
    sign_in(server.url());
    ASSERT_TRUE(settle());
    EXPECT_EQ(f.res<Haul>().catches, carp_only);
}

TEST_F(AccountCatches, AResultArrivingAfterLeavingIsDropped) {
    // Shared with the server's handler, hence atomic, and declared before the server so that they
    // outlive the handler that refers to them.
    std::atomic<bool> is_released{false};
    std::atomic<int> arrived{0};
    net::testing::ScriptedServer held([&](net::testing::PeerConnection& peer) {
        (void)account::testing::read_request(peer);
        ++arrived;
        // Holds the answer back until the test has left the world, which makes the late arrival
        // certain rather than a matter of timing.
        while (!is_released.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        peer.write(http_answer(200, fmt::format(R"({{"fish":[{}]}})", carp_entry)));
    });
    point_at(held.url());
    sign_in(held.url());
    f.enter_town();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (arrived.load() == 0 && std::chrono::steady_clock::now() < until) {
        f.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Without a request in flight, the checks at the end would pass without testing anything.
    ASSERT_EQ(arrived.load(), 1);
    f.leave_world();
    is_released = true;
    // `settle` is no use here, as it waits for `requested`, which leaving has cleared. Fifty
    // frames with 2 ms sleeps give the answer at least 100 ms to come in.
    for (int frame = 0; frame < 50; ++frame) {
        f.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(f.res<Haul>().catches);
    EXPECT_FALSE(f.res<Haul>().pending);
}

TEST_F(AccountCatches, ReadsOverTlsWithTheTestAuthority) {
    // NOTE: the server only borrows its TLS context.
    const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> tls(
        net::testing::server_tls("DNS:localhost,IP:127.0.0.1"), &SSL_CTX_free);
    net::testing::ScriptedServer secure(
        [](net::testing::PeerConnection& peer) {
            const std::string request = account::testing::read_request(peer);
            const bool has_token = request.find(fmt::format("Authorization: Bearer {}\r\n",
                                                            token)) != std::string::npos;
            // A request without the token gets a 401, so the carp arriving at the end also proves
            // that the header was sent over TLS.
            peer.write(has_token
                           ? http_answer(200, fmt::format(R"({{"fish":[{}]}})", carp_entry))
                           : http_answer(401, R"({"error":"Unauthorized","message":"no token"})"));
        },
        tls.get());
    const std::string url = secure.url("https");
    point_at(url);
    sign_in(url);
    f.enter_town();
    ASSERT_TRUE(settle());
    EXPECT_EQ(f.res<Haul>().catches, carp_only) << log.text();
}

}  // namespace
}  // namespace vornhall::play::fishing::test
