/*
 * Pins down the bytes the account calls send, how an answer turns into a value or an error, and
 * which calls are refused before a connection is opened. A typical test starts a local server with
 * a canned or held answer, starts a call, takes its outcome through `wait_for` or `poll`, and
 * compares it with the requests received and the log captured. Sessions come from one helper that
 * ties a fixed token to the address under test, so the token can be looked for in requests and
 * logs. A log capture has to be opened before the call it watches, because the call may log from
 * another thread. The last tests turn to the runner: its thread limit, dropped calls and threads
 * that can't start.
 */
#include "client/account/calls.hpp"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "client/account/tests/support.hpp"

namespace vornhall::account {
namespace {

using testing::AccountServer;
using testing::http_answer;
using testing::LogCapture;
using testing::wait_for;

// A session that counts as issued by `server`: its origin is taken from that address, so using it
// elsewhere makes it a foreign session. The expiry lies far ahead, which keeps it out of the
// results.
Session session_for(const std::string& server) {
    return Session{"secret-token-123", 4'000'000'000, AccountInfo{std::nullopt, "G", false},
                   server_origin(server)};
}

/// The request bytes the client must send.
std::string request(std::string_view method, std::string_view path, std::uint16_t port, bool token,
                    std::optional<std::string> body, bool length) {
    // The text is compared as a whole, so the order and spelling of the headers count as much as
    // their values.
    std::string out = std::string(method) + " " + std::string(path) +
                      " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                      "\r\nConnection: close\r\nAccept: application/json\r\n"
                      "Accept-Encoding: gzip\r\nUser-Agent: kyr-client/0.1.0\r\n";
    // Must be the same token that `session_for` puts into its sessions.
    if (token) {
        out += "Authorization: Bearer secret-token-123\r\n";
    }
    if (body) {
        out += "Content-Type: application/json\r\n";
    }
    // Separate from `body` because a POST without a body still announces its length: the guest
    // call sends "Content-Length: 0", while a GET sends no such header.
    if (length) {
        out += "Content-Length: " + std::to_string(body ? body->size() : 0) + "\r\n";
    }
    return out + "\r\n" + body.value_or("");
}

TEST(AccountCalls, EveryCallSendsItsExactRequest) {
    // One answer serves every call. Some readers reject `{}`, which doesn't matter here: only the
    // requests are looked at.
    AccountServer server(http_answer(200, "{}"));
    const std::string url = server.url();
    const Session session = session_for(url);
    const std::uint16_t port = server.port();
    struct Case {
        // Kept as a function so that the call starts in the loop below and not while the table is
        // being built; the requests then arrive one at a time and in table order.
        std::function<void()> start_and_wait;
        std::string expected;
    };
    // Generic, because the calls have different result types. Waiting matters: the request has
    // surely been sent once the outcome is there.
    const auto finish = [](auto call) { (void)wait_for(call); };
    const std::vector<Case> cases = {
        {[&] {
             finish(start_sign_in(url, {"a@b.c", "pw"}));
         },
         request("POST", "/api/sign-in", port, false, R"({"email":"a@b.c","password":"pw"})",
                 true)},
        {[&] {
             finish(start_register(url, {"a@b.c", "Ann", "pw"}));
         },
         request("POST", "/api/register", port, false,
                 R"({"email":"a@b.c","display_name":"Ann","password":"pw"})", true)},
        {[&] { finish(start_guest(url)); },
         request("POST", "/api/guest", port, false, std::nullopt, true)},
        {[&] {
             finish(start_guest_save(url, session, {"a@b.c", "Ann", "pw"}));
         },
         request("POST", "/api/guest/save", port, true,
                 R"({"email":"a@b.c","display_name":"Ann","password":"pw"})", true)},
        {[&] { finish(fetch_account(url, session)); },
         request("GET", "/api/account", port, true, std::nullopt, false)},
        {[&] { finish(fetch_characters(url, session)); },
         request("GET", "/api/characters", port, true, std::nullopt, false)},
        {[&] {
             // Only the talents are set; the other fields have to be sent as explicit nulls
             // instead of being left out.
             finish(save_character(url, session, "mage",
                                   {std::nullopt, std::vector<std::string>{"t"}, std::nullopt,
                                    std::nullopt, std::nullopt}));
         },
         request("PUT", "/api/characters/mage", port, true,
                 R"({"spec":null,"talents":["t"],"utilities":null,"opener":null,"loadout":null})",
                 true)},
        {[&] { finish(save_character(url, session, "dark knight/../x?", {})); },
         request("PUT", "/api/characters/dark%20knight%2F..%2Fx%3F", port, true,
                 R"({"spec":null,"talents":null,"utilities":null,"opener":null,"loadout":null})",
                 true)},
        {[&] { finish(start_settings_call(url, session, std::nullopt)); },
         request("GET", "/api/settings", port, true, std::nullopt, false)},
        {[&] { finish(start_settings_call(url, session, SavedSettings{"(a:1)"})); },
         request("PUT", "/api/settings", port, true, R"x({"settings":"(a:1)"})x", true)},
        {[&] { finish(fetch_catches(url, session)); },
         request("GET", "/api/fishing", port, true, std::nullopt, false)},
        {[&] { finish(start_sign_out(url, session)); },
         request("POST", "/api/sign-out", port, true, std::nullopt, true)},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        cases[i].start_and_wait();
        const std::vector<std::string> got = server.requests();
        // Exactly one request per call, so after case i there are i + 1. The assertion also guards
        // `back()` against an empty list.
        ASSERT_EQ(got.size(), i + 1);
        EXPECT_EQ(got.back(), cases[i].expected);
    }
}

TEST(AccountCalls, TheServerBasePathPrefixesEveryPath) {
    AccountServer server(http_answer(200, "{}"));
    // The slashes at the end of the base are dropped before the path is added: "/base//" and
    // "/api/account" give "/base/api/account". The session is made from the address without
    // "/base", so the path plays no part in deciding whether the session belongs to the server.
    auto call = fetch_account(server.url() + "/base//", session_for(server.url()));
    (void)wait_for(call);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(server.requests()[0].starts_with("GET /base/api/account HTTP/1.1\r\n"));
}

TEST(AccountCalls, OnlyABearerTokenIsTakenFromASignInAnswer) {
    // Each token would do harm or make no sense in an Authorization header: line breaks that start
    // a new header, a NUL, a terminal escape, nothing at all, a space, and 4097 characters where
    // 4096 is the limit. The NUL case passes its length, since a plain C string would end at
    // "t0k".
    const std::string forged[] = {
        "t0k\r\nX-Forged: yes",
        "t0k\nX-Forged: yes",
        std::string("t0k\0X", 5),
        "t0k\x1b[2J",
        "",
        "t0k en",
        std::string(4097, 'a'),
    };
    for (const std::string& token : forged) {
        // The JSON writer escapes the control characters, so the answer itself is valid and the
        // refusal comes from the token rule, not from the parser.
        nlohmann::json body = {{"token", token},
                               {"expires_at", 9},
                               {"account", {{"display_name", "G"}}}};
        AccountServer server(http_answer(200, body.dump()));
        LogCapture log;
        auto call = start_sign_in(server.url(), {"a@b.c", "pw"});
        Polled<CallResult<SignedIn>> polled = wait_for(call);
        ASSERT_EQ(polled.state, CallState::Ready);
        // Cut to 20 characters so that the 4097-character token doesn't flood the failure message.
        ASSERT_FALSE(*polled.outcome) << token.substr(0, 20);
        EXPECT_EQ(polled.outcome->error(), CallError{Trouble::ServerFault});
        const std::string lines = log.text();
        EXPECT_NE(lines.find("/api/sign-in: a bad answer: invalid value: the token isn't a "
                             "bearer token of at most 4096 characters"),
                  std::string::npos)
            << lines;
        // The log names the rule that was broken but must not repeat the token, or its line breaks
        // could forge log lines.
        EXPECT_EQ(lines.find("Forged"), std::string::npos) << lines;
    }
    // The counterpart: punctuation that a bearer token may hold, with the equals signs at the end,
    // comes through unchanged.
    AccountServer good(http_answer(
        200, R"({"token":"dG9r-._~+/==","expires_at":9,"account":{"display_name":"G"}})"));
    auto call = start_sign_in(good.url(), {"a@b.c", "pw"});
    Polled<CallResult<SignedIn>> polled = wait_for(call);
    ASSERT_TRUE(polled.outcome && *polled.outcome);
    EXPECT_EQ((*polled.outcome)->token, "dG9r-._~+/==");
}

TEST(AccountCalls, ABadAnswerIsLoggedWithoutQuotingItsBody) {
    // Its length is part of the expected columns below. The text before it takes 10 characters and
    // the secret 17, so a body cut off there ends at 27 and the error stands at column 28.
    const std::string secret = "SECRET-token-5b1f";
    // Every body holds the secret in some place or other, except the one with the negative expiry:
    // in a string cut short, before a broken literal, in a field of the wrong type, as a repeated
    // key or in an array. The reason text has to name the kind of mistake without the value, and
    // the repeated field without its name.
    const std::vector<std::pair<std::string, std::string>> cases = {
        // Cut off inside the token.
        {"{\"token\":\"" + secret,
         "parse error at line 1, column 28: syntax error while parsing value - invalid string: "
         "missing closing quote"},
        {"{\"token\":\"" + secret + "\",\"expires_at\":tru",
         "parse error at line 1, column 46: syntax error while parsing value - invalid literal"},
        // Values of the wrong type or range.
        {"{\"token\":9,\"expires_at\":1,\"account\":{\"display_name\":\"" + secret + "\"}}",
         "invalid type: integer, expected a string"},
        {"{\"token\":\"t\",\"expires_at\":\"" + secret + "\",\"account\":{\"display_name\":\"G\"}}",
         "invalid type: string, expected u64"},
        {"{\"token\":\"t\",\"expires_at\":9,\"account\":{\"display_name\":[\"" + secret + "\"]}}",
         "invalid type: sequence, expected a string"},
        {"{\"token\":\"t\",\"expires_at\":-7,\"account\":{\"display_name\":\"G\"}}",
         "invalid value: negative integer, expected u64"},
        {"{\"" + secret + "\":1,\"" + secret + "\":2}", "duplicate field"},
        {"[\"" + secret + "\"]", "invalid type: sequence, expected struct SignedIn"},
    };
    for (const auto& [body, reason] : cases) {
        AccountServer server(http_answer(200, body));
        LogCapture log;
        auto call = start_sign_in(server.url(), {"a@b.c", "pw"});
        Polled<CallResult<SignedIn>> polled = wait_for(call);
        ASSERT_EQ(polled.state, CallState::Ready) << body;
        ASSERT_FALSE(*polled.outcome) << body;
        EXPECT_EQ(polled.outcome->error(), CallError{Trouble::ServerFault}) << body;
        const std::string lines = log.text();
        EXPECT_NE(lines.find("/api/sign-in: a bad answer: " + reason), std::string::npos)
            << lines;
        EXPECT_EQ(lines.find(secret), std::string::npos) << lines;
        // The JSON library's own message goes on with "last read" and a piece of the input, so
        // that tail has to be cut off before logging.
        EXPECT_EQ(lines.find("last read"), std::string::npos) << lines;
    }
}

// One answer to a sign-in call, with the outcome and the log line it must lead to.
struct OutcomeCase {
    std::string answer;
    std::optional<CallError> error;  // none: the record reads
    std::string log;                 // expected log text; empty: nothing logged
};

TEST(AccountCalls, AnswersAreJudgedByStatusAndBody) {
    // The null e-mail is read like a missing one: the record is accepted, as a guest's would be.
    const std::string ok =
        R"({"token":"t","expires_at":9,"account":{"display_name":"G","email":null}})";
    // On a success status the body decides: white space after the record is fine, a second value
    // is not, and an empty body counts as null. Otherwise a readable error body with a known code
    // wins over the status, so 503 with "rate_limited" is a Refused. An unknown code such as
    // "on_fire" falls back to the status, where 502, 503 and 504 mean Restarting and the others
    // here ServerFault.
    const std::vector<OutcomeCase> cases = {
        {http_answer(200, ok), std::nullopt, ""},
        {http_answer(201, ok + " \r\n"), std::nullopt, ""},
        {http_answer(200, ""), Trouble::ServerFault,
         "/api/sign-in: a bad answer: invalid type: null, expected struct SignedIn"},
        {http_answer(200, " \r\n\t "), Trouble::ServerFault,
         "/api/sign-in: a bad answer: invalid type: null"},
        {http_answer(200, ok + "{}"), Trouble::ServerFault, "/api/sign-in: a bad answer: "},
        {http_answer(200, R"({"expires_at":9,"account":{"display_name":"G"}})"),
         Trouble::ServerFault, "/api/sign-in: a bad answer: missing field `token`"},
        {http_answer(503, R"({"error":"rate_limited","message":"slow down"})"),
         Refused{ErrorCode::RateLimited, "slow down"}, ""},
        {http_answer(400, R"({"error":"email_taken","message":"taken","more":[1]})"),
         Refused{ErrorCode::EmailTaken, "taken"}, ""},
        {http_answer(401, R"({"error":"unauthorized","message":"who?"})"),
         Refused{ErrorCode::Unauthorized, "who?"}, ""},
        {http_answer(503, "<html>down</html>", "text/html"), Trouble::Restarting,
         "/api/sign-in: HTTP 503"},
        {http_answer(502, R"({"error":"on_fire","message":"m"})"), Trouble::Restarting,
         "/api/sign-in: HTTP 502"},
        {http_answer(504, ""), Trouble::Restarting, "/api/sign-in: HTTP 504"},
        {http_answer(404, ""), Trouble::ServerFault, "/api/sign-in: HTTP 404"},
        {http_answer(500, ""), Trouble::ServerFault, "/api/sign-in: HTTP 500"},
        {"HTTP/1.1 302 Found\r\nLocation: /api/elsewhere\r\nContent-Length: 0\r\n\r\n",
         Trouble::ServerFault, "/api/sign-in: HTTP 302"},
        {http_answer(200, "\xFF\xFE"), Trouble::Unreachable,
         "/api/sign-in: could not connect: the answer isn't text"},
    };
    for (const OutcomeCase& c : cases) {
        AccountServer server(c.answer);
        LogCapture log;
        auto call = start_sign_in(server.url(), {"a@b.c", "pw"});
        Polled<CallResult<SignedIn>> polled = wait_for(call);
        ASSERT_EQ(polled.state, CallState::Ready) << c.answer;
        if (c.error) {
            // The star opens the optional, so what is tested is whether the result inside holds a
            // record. Testing `polled.outcome` alone would be true for errors as well.
            ASSERT_FALSE(*polled.outcome) << c.answer;
            EXPECT_EQ(polled.outcome->error(), *c.error) << c.answer;
        } else {
            ASSERT_TRUE(*polled.outcome) << c.answer;
            EXPECT_EQ((*polled.outcome)->account.display_name, "G");
        }
        const std::string lines = log.text();
        // A good record and a refusal with a known code leave no line in the log; only trouble is
        // worth a warning.
        if (c.log.empty()) {
            EXPECT_EQ(lines, "") << c.answer;
        } else {
            EXPECT_NE(lines.find(c.log), std::string::npos) << lines;
            EXPECT_NE(lines.find("warning client::account: "), std::string::npos) << lines;
        }
        EXPECT_EQ(server.requests().size(), 1u) << "redirects are never followed";
        // The outcome was moved out by the first Ready poll, so the call has nothing left to give.
        EXPECT_EQ(call.poll().state, CallState::Gone);
    }
}

TEST(AccountCalls, ListAnswersMustBeArrays) {
    // The body would be a fine single character. It must not be taken for a list of one.
    AccountServer server(http_answer(200, R"({"class":"mage","loadout":[]})"));
    auto call = fetch_characters(server.url(), session_for(server.url()));
    Polled<CallResult<std::vector<Character>>> polled = wait_for(call);
    ASSERT_EQ(polled.state, CallState::Ready);
    ASSERT_FALSE(*polled.outcome);
    EXPECT_EQ(polled.outcome->error(), CallError{Trouble::ServerFault});
}

TEST(AccountCalls, NothingListeningIsUnreachableAndSignOutStillCompletes) {
    // Nobody accepts connections on this port, so connecting fails at once and no deadline has to
    // run out.
    const std::string closed = "http://127.0.0.1:" + std::to_string(net::testing::free_port());
    const Session session = session_for(closed);
    LogCapture log;
    auto account = fetch_account(closed, session);
    Polled<CallResult<AccountInfo>> polled = wait_for(account);
    ASSERT_EQ(polled.state, CallState::Ready);
    ASSERT_FALSE(*polled.outcome);
    EXPECT_EQ(polled.outcome->error(), CallError{Trouble::Unreachable});
    EXPECT_NE(log.text().find("/api/account: could not connect: "), std::string::npos);

    // A capture of its own, because the failed account call above has already left a line in the
    // first one.
    LogCapture sign_out_log;
    auto sign_out = start_sign_out(closed, session);
    Polled<SignedOut> done = wait_for(sign_out);
    // A SignedOut has no error side: signing out completes for the player even when the server
    // can't be reached, and nothing is logged.
    EXPECT_EQ(done.state, CallState::Ready);
    EXPECT_EQ(sign_out_log.text(), "");
}

TEST(AccountCalls, ACallEndsAtItsDeadlineAndRefusesAnOversizedAnswer) {
    // Every call is bounded as a whole unless a test shortens the bound.
    EXPECT_EQ(detail::call_timeouts({}).whole, std::chrono::nanoseconds(call_deadline));
    net::HttpTimeouts short_limit;
    short_limit.whole = std::chrono::milliseconds(300);
    EXPECT_EQ(detail::call_timeouts(short_limit).whole, short_limit.whole);

    // `head` is written once after the request was read, `drip` again and again until the client
    // hangs up. An empty `drip` keeps the connection open in silence.
    struct Case {
        const char* name;
        std::string head;
        std::string drip;
        std::string log;
        Trouble trouble;
    };
    // One byte above the limit, the smallest size that has to be refused.
    const std::string over = std::to_string(max_call_answer + 1);
    const Case cases[] = {
        // A server that took the connection and the request and says nothing: it was reached,
        // so the player is told the server failed, not that their internet is down.
        {"silent", "", "",
         "/api/sign-in: could not connect: the server didn't finish answering within 0.3 "
         "seconds",
         Trouble::ServerFault},
        // A server that sends a byte now and then: no single read waits long.
        {"dripping", "HTTP/1.1 200 OK\r\nContent-Length: 90\r\n\r\n", "{",
         "/api/sign-in: could not connect: the server didn't finish answering within 0.3 "
         "seconds",
         Trouble::ServerFault},
        // An answer declared larger than an account answer may be: refused before its body,
        // and the server's fault rather than the network's.
        {"oversized", "HTTP/1.1 200 OK\r\nContent-Length: " + over + "\r\n\r\n", "",
         "/api/sign-in: could not connect: malformed HTTP answer: its body is too large",
         Trouble::ServerFault},
    };
    for (const Case& c : cases) {
        // The handler captures its own server to watch `stopping()`, so it ends when the server is
        // shut down and doesn't hold its connection for the full ten seconds.
        net::testing::ScriptedServer server(
            [&c, &self = server](net::testing::PeerConnection& peer) {
                (void)testing::read_request(peer);
                peer.write(c.head);
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!self.stopping() && std::chrono::steady_clock::now() < until) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    // A failed write means that the client has given up, so there is nobody left
                    // to send to.
                    if (!c.drip.empty() && !peer.write(c.drip)) {
                        return;
                    }
                }
            });
        LogCapture log;
        // Built by hand, because the time limits are set on the inputs and the sign-in starter is
        // called without any.
        CallInputs inputs{server.url(), net::HttpMethod::Post, "/api/sign-in", std::nullopt,
                          std::string("{}")};
        // The read limit is far above the whole one, so only the whole limit can end the call in
        // time. A byte every 20 ms never trips a read limit, yet 90 bytes would take about 1.8
        // seconds, well past the 0.3 allowed.
        inputs.timeouts.read = std::chrono::seconds(5);
        inputs.timeouts.whole = std::chrono::milliseconds(300);
        auto call = start_account_call<SignedIn>(inputs);
        Polled<CallResult<SignedIn>> polled = wait_for(call);
        ASSERT_EQ(polled.state, CallState::Ready) << c.name;
        ASSERT_FALSE(*polled.outcome) << c.name;
        EXPECT_EQ(polled.outcome->error(), CallError{c.trouble}) << c.name;
        EXPECT_NE(log.text().find(c.log), std::string::npos) << log.text();
    }
}

TEST(AccountCalls, SignOutCompletesWhateverTheServerSays) {
    // A success with an empty body, a server error and a refused token all end the same way:
    // Ready, without a log line.
    for (const std::string& answer :
         {http_answer(200, ""), http_answer(500, "<html>"),
          http_answer(401, R"({"error":"unauthorized","message":"m"})")}) {
        AccountServer server(answer);
        LogCapture log;
        auto call = start_sign_out(server.url(), session_for(server.url()));
        EXPECT_EQ(wait_for(call).state, CallState::Ready);
        EXPECT_EQ(log.text(), "");
    }
}

TEST(AccountCalls, TheTokenGoesOnlyToTheServerThatIssuedIt) {
    // Both servers would answer an account request in the same way, so only the session's origin
    // can make the difference between them.
    AccountServer issuer(http_answer(200, R"({"display_name":"G"})"));
    AccountServer other(http_answer(200, R"({"display_name":"G"})"));
    const Session session = session_for(issuer.url());
    LogCapture log;

    // The session was issued by the first server. The refusal is there on the first poll, and the
    // player sees the foreign-session message.
    auto refused = fetch_account(other.url(), session);
    Polled<CallResult<AccountInfo>> polled = refused.poll();  // known at once: no thread
    ASSERT_EQ(polled.state, CallState::Ready);
    ASSERT_FALSE(*polled.outcome);
    EXPECT_EQ(polled.outcome->error(),
              CallError(Refused{ErrorCode::Unauthorized, std::string(foreign_session_message)}));
    // Signing out at a foreign server completes too, but the token isn't sent there.
    auto sign_out = start_sign_out(other.url(), session);
    EXPECT_EQ(sign_out.poll().state, CallState::Ready);
    auto characters = fetch_characters(other.url(), session);
    (void)wait_for(characters);
    // None of the three calls may have reached this server, not even without the token.
    EXPECT_TRUE(other.requests().empty());

    // The same session works where it was issued, so the refusals above came from the address and
    // not from the session itself.
    auto accepted = fetch_account(issuer.url(), session);
    ASSERT_EQ(wait_for(accepted).state, CallState::Ready);
    ASSERT_EQ(issuer.requests().size(), 1u);
    EXPECT_NE(issuer.requests()[0].find("Bearer secret-token-123"), std::string::npos);
    EXPECT_EQ(log.text().find("secret-token-123"), std::string::npos);
    EXPECT_NE(log.text().find("/api/account: the session belongs to another server"),
              std::string::npos);
}

/// A server on ::1 that counts connections and answers each with 200 `{"display_name":"G"}`.
class Ipv6Server {
public:
    Ipv6Server() {
        // The address leaves the port at 0, so the system picks a free one. If a step fails, the
        // constructor returns early with `port_` still 0 and no thread running, and `url()`
        // reports that there is no server.
        fd_ = ::socket(AF_INET6, SOCK_STREAM, 0);
        sockaddr_in6 addr{};
        addr.sin6_family = AF_INET6;
        addr.sin6_addr = in6addr_loopback;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(fd_, 4) != 0) {
            return;
        }
        // Reads back the port the system chose. This happens before the thread starts, so `port_`
        // needs no lock.
        socklen_t length = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &length);
        port_ = ntohs(addr.sin6_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                // Waits at most 20 ms at a time. A plain blocking accept would not notice `stop_`,
                // and the join in the destructor would hang.
                if (::poll(&p, 1, 20) <= 0) {
                    continue;
                }
                const int peer = ::accept(fd_, nullptr, nullptr);
                if (peer < 0) {
                    continue;
                }
                // Counted before the answer is written, so a client that has its answer can rely
                // on the count.
                ++arrived_;
                net::testing::PeerConnection connection(peer, nullptr);
                (void)testing::read_request(connection);
                connection.write(http_answer(200, R"({"display_name":"G"})"));
            }
        });
    }
    // Not copyable: the object owns a descriptor and a thread, and that thread holds a pointer to
    // it.
    Ipv6Server(const Ipv6Server&) = delete;
    Ipv6Server& operator=(const Ipv6Server&) = delete;
    ~Ipv6Server() {
        // The thread is stopped and joined before the descriptor is closed, or it could go on
        // polling a number the system has already given to something else. Both checks cover a
        // constructor that gave up early.
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    /// "http://[::1]:{port}"; none when the system has no IPv6 loopback.
    [[nodiscard]] std::optional<std::string> url() const {
        return port_ == 0 ? std::nullopt
                          : std::optional<std::string>("http://[::1]:" + std::to_string(port_));
    }
    [[nodiscard]] int arrived() const { return arrived_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
    // Atomic, because the test's thread and the accepting thread share it; so is the counter
    // below.
    std::atomic<bool> stop_{false};
    std::atomic<int> arrived_{0};
    std::thread thread_;
};

TEST(AccountCalls, ATokenTravelsOverPlainHttpOnlyToThisMachine) {
    struct Case {
        std::string_view server;
        bool allowed;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", true},  {"http://127.8.9.10", true},
        {"http://[::1]:8080", true},      {"http://localhost:8080", true},
        {"http://LOCALHOST", true},       {"https://example.test", true},
        {"wss://example.test:9", true},   {"http://example.test", false},
        {"http://192.168.1.5", false},    {"ws://example.test", false},
        {"http://0.0.0.0:80", false},     {"http://localhost.example", false},
        // Nothing can be sent to an address that does not parse.
        {"HTTP://example.test", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(net::may_carry_secret(c.server), c.allowed) << c.server;
    }
}

TEST(AccountCalls, PlainHttpToAnotherMachineIsRefusedBeforeAnythingIsSent) {
    LogCapture log;
    for (const std::string server : {"http://example.test", "http://192.168.1.5"}) {
        // The session belongs to this very server, so the origin rule is met and only the
        // unencrypted connection can cause the refusal.
        const Session session = session_for(server);
        auto call = start_settings_call(server, session, std::nullopt);
        Polled<CallResult<SavedSettings>> polled = call.poll();  // known at once: no thread
        ASSERT_EQ(polled.state, CallState::Ready) << server;
        ASSERT_FALSE(*polled.outcome);
        EXPECT_EQ(polled.outcome->error(),
                  CallError(Refused{ErrorCode::Unauthorized,
                                    std::string(plain_connection_message)}));
        // Ready on the first poll here as well: signing out is finished locally when the token may
        // not be sent.
        auto sign_out = start_sign_out(server, session);
        EXPECT_EQ(sign_out.poll().state, CallState::Ready) << server;
    }
    // NOTE: the paths already warned about are kept for the life of the program, so this
    // part uses a path of its own each time it runs.
    static int runs = 0;
    const std::string path = "/api/plain-" + std::to_string(++runs);
    // Three refused calls on one path, of which only the first may write a line.
    for (int i = 0; i < 3; ++i) {
        auto call = start_session_call<AccountInfo>(
            CallInputs{"http://example.test", net::HttpMethod::Get, path, std::nullopt,
                       std::nullopt},
            session_for("http://example.test"));
        EXPECT_EQ(call.poll().state, CallState::Ready);
    }
    const std::string line = path + ": this session won't be sent over an unencrypted connection";
    const std::string text = log.text();
    const std::size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos) << text;
    // The search starts just behind the first hit, so any second copy of the line would be found.
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "logged once per path";
    EXPECT_EQ(text.find("secret-token-123"), std::string::npos);
}

TEST(AccountCalls, SignInOverPlainHttpToAnotherMachineIsRefusedWithALineForThePlayer) {
    // A password (or the token a guest call brings back) never crosses the network in the
    // clear: nothing is sent, and the screen shows why.
    LogCapture log;
    // The password is an unusual text, so finding it in the log could only mean that it leaked.
    const Credentials credentials{"a@b.test", "hunter2-password"};
    const NewAccount account{"a@b.test", "Name", "hunter2-password"};
    const std::string server = "http://example.test";
    std::vector<PendingCall<CallResult<SignedIn>>> calls;
    // All three ways to get a session are covered, the guest call included, though it carries no
    // password.
    calls.push_back(start_sign_in(server, credentials));
    calls.push_back(start_register(server, account));
    calls.push_back(start_guest(server));
    for (PendingCall<CallResult<SignedIn>>& call : calls) {
        Polled<CallResult<SignedIn>> polled = call.poll();  // known at once: no thread
        ASSERT_EQ(polled.state, CallState::Ready);
        ASSERT_FALSE(*polled.outcome);
        // A refused sign-in is a BadRequest with its own message, unlike the Unauthorized given to
        // a session on such a connection, so the player is told to change the address.
        EXPECT_EQ(polled.outcome->error(),
                  CallError(Refused{ErrorCode::BadRequest, std::string(plain_sign_in_message)}));
        EXPECT_EQ(connection_error_text(polled.outcome->error()),
                  "Signing in over an unencrypted connection isn't allowed: use an https:// "
                  "server address.");
    }
    EXPECT_NE(log.text().find("/api/sign-in: signing in over an unencrypted connection"),
              std::string::npos)
        << log.text();
    EXPECT_EQ(log.text().find("hunter2-password"), std::string::npos);
}

TEST(AccountCalls, LoopbackTlsAndTokenlessCallsAreSent) {
    AccountServer server(http_answer(200, R"({"display_name":"G"})"));
    const std::string port = std::to_string(server.port());
    // Listens apart from the first server, since an IPv6 connection wouldn't reach 127.0.0.1. Its
    // address is left out below when the system has no IPv6 loopback.
    Ipv6Server ipv6;
    std::vector<std::string> plain_loopback = {"http://127.0.0.1:" + port,
                                               "http://localhost:" + port};
    if (const std::optional<std::string> url = ipv6.url()) {
        plain_loopback.push_back(*url);
    }
    for (const std::string& url : plain_loopback) {
        // Each session is made for the very spelling of the address it is used with, so that the
        // origin matches.
        auto call = fetch_account(url, session_for(url));
        Polled<CallResult<AccountInfo>> polled = wait_for(call);
        ASSERT_EQ(polled.state, CallState::Ready) << url;
        EXPECT_TRUE(*polled.outcome) << url;
    }
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(ipv6.arrived(), ipv6.url() ? 1 : 0);

    // TLS towards a server that hangs up at once: the call goes out and fails as trouble.
    std::atomic<int> tls_arrived{0};
    // The handler returns without reading or answering, so the TLS handshake can't succeed. The
    // counter shows that a connection was made at all.
    net::testing::ScriptedServer hang_up([&](net::testing::PeerConnection&) { ++tls_arrived; });
    const std::string secure = hang_up.url("https");
    auto tls = fetch_account(secure, session_for(secure));
    Polled<CallResult<AccountInfo>> tls_polled = wait_for(tls);
    ASSERT_EQ(tls_polled.state, CallState::Ready);
    ASSERT_FALSE(*tls_polled.outcome);
    // Trouble, not Refused: the failure came from the network and not from a rule that held the
    // call back.
    EXPECT_TRUE(std::holds_alternative<Trouble>(tls_polled.outcome->error()));
    EXPECT_EQ(tls_arrived, 1);

    // NOTE: on Linux a connection to 0.0.0.0 reaches the local host, so one address that
    // is not loopback by its name shows that neither the token nor the password leaves over
    // plain http to it.
    const std::string unnamed = "http://0.0.0.0:" + port;
    // The port is that of the running server, so a call let through by mistake would raise its
    // count above 2.
    auto with_token = fetch_account(unnamed, session_for(unnamed));
    EXPECT_EQ(with_token.poll().state, CallState::Ready);
    auto sign_in = start_sign_in(unnamed, {"a@b.c", "pw"});
    EXPECT_EQ(wait_for(sign_in).state, CallState::Ready);
    EXPECT_EQ(server.requests().size(), 2u);
}

/// A server that holds each connection until released, then answers 200 `{}`.
class HoldingServer {
public:
    HoldingServer()
        : server_([this](net::testing::PeerConnection& peer) {
              (void)testing::read_request(peer);
              // Counted once the request has been read and before the wait, so a test can tell
              // that a call is in flight while its answer is still held back.
              ++arrived_;
              const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
              // The wait ends on release, when the server is stopping, or after ten seconds, so a
              // failed test can't block for good.
              while (!released_ && !server_.stopping() &&
                     std::chrono::steady_clock::now() < until) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
              peer.write(http_answer(200, R"({"display_name":"G"})"));
          }) {}
    [[nodiscard]] std::string url() const { return server_.url(); }
    void release() { released_ = true; }
    [[nodiscard]] int arrived() const { return arrived_; }

private:
    // Declared before `server_`, whose handler uses both flags from other threads: they exist
    // before the server starts and are destroyed only after it is gone.
    std::atomic<bool> released_{false};
    std::atomic<int> arrived_{0};
    net::testing::ScriptedServer server_;
};

TEST(AccountCallRunner, StartingNeverWaitsAndTheOutcomeComesOnce) {
    HoldingServer server;
    const Session session = session_for(server.url());
    auto call = fetch_account(server.url(), session);
    // NOTE: the server answers only after the release below, so a starter that waited for the
    // network could not have returned yet.
    EXPECT_EQ(call.poll().state, CallState::Waiting);
    // Polling twice shows that a poll which finds nothing doesn't use up the call.
    EXPECT_EQ(call.poll().state, CallState::Waiting);
    server.release();
    Polled<CallResult<AccountInfo>> polled = wait_for(call);
    ASSERT_EQ(polled.state, CallState::Ready);
    ASSERT_TRUE(*polled.outcome);
    EXPECT_EQ(call.poll().state, CallState::Gone);
    // Gone is a lasting state: further polls neither bring the outcome back nor return to Waiting.
    EXPECT_EQ(call.poll().state, CallState::Gone);
}

TEST(AccountCallRunner, AnAbandonedCallStillReachesTheServer) {
    // The answer is one the reader accepts, so the empty log at the end isn't due to a bad answer.
    AccountServer server(http_answer(200, R"({"class":"mage","loadout":[]})"));
    LogCapture log;
    { auto dropped = save_character(server.url(), session_for(server.url()), "mage", {}); }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for both: the request can arrive while the call's thread is still at work, and the
    // count below must be zero by then.
    while ((server.requests().empty() || running_call_threads() > 0) &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(running_call_threads(), 0u);
    EXPECT_EQ(log.text(), "");  // the dropped outcome is not logged
}

TEST(AccountCallRunner, AtMostAFixedNumberRunAtOnce) {
    HoldingServer server;
    const Session session = session_for(server.url());
    std::vector<PendingCall<CallResult<AccountInfo>>> calls;
    // Four more calls than may run at once. They have to wait for their turn instead of being
    // refused or getting extra threads.
    for (std::size_t i = 0; i < max_running_calls + 4; ++i) {
        calls.push_back(fetch_account(server.url(), session));
    }
    EXPECT_LE(running_call_threads(), max_running_calls);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.arrived() == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The server holds every answer, so no running call can finish and the count has to stand at
    // the limit, not below it.
    EXPECT_EQ(running_call_threads(), max_running_calls);
    server.release();
    // Every call ends well, the four beyond the limit included, so none was lost while it waited.
    for (auto& call : calls) {
        Polled<CallResult<AccountInfo>> polled = wait_for(call);
        ASSERT_EQ(polled.state, CallState::Ready);
        EXPECT_TRUE(*polled.outcome);
    }
}

}  // namespace
}  // namespace vornhall::account

namespace vornhall::account {
namespace {

// Stands in for the function that starts a thread and throws the error std::thread gives when the
// system has no thread to spare.
void refuse_thread(std::function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

TEST(AccountCallRunner, AThreadThatCannotStartIsAnErrorOutcomeNotAnAbort) {
    LogCapture log;
    std::optional<std::string> reason;
    auto job = std::make_shared<detail::CallJob>();
    // Does nothing, because the job isn't meant to run: there is no thread to run it on.
    job->spawn = [](boost::asio::io_context&) {};
    job->fail_to_start = [&](const std::string& why) { reason = why; };
    // No other call is running that could take the job over, so `dispatch` has to catch the
    // exception and report through `fail_to_start` before it returns.
    detail::dispatch(job, refuse_thread);
    ASSERT_TRUE(reason);
    // The failed start must not stay in the count, or it would use up one of the limited places
    // for good.
    EXPECT_EQ(running_call_threads(), 0u);
    EXPECT_NE(log.text().find("couldn't start an account call: "), std::string::npos);
}

TEST(AccountCallRunner, ACallWithoutAThreadRunsOnAnotherCallsThread) {
    HoldingServer server;
    // Keeps one call's thread busy until the release, so the job below has a running thread to be
    // handed to.
    auto held = fetch_account(server.url(), session_for(server.url()));
    std::atomic<bool> ran{false};
    bool failed = false;
    auto job = std::make_shared<detail::CallJob>();
    // Runs on the held call's thread, hence the atomic flag.
    job->spawn = [&](boost::asio::io_context&) { ran = true; };
    job->fail_to_start = [&](const std::string&) { failed = true; };
    detail::dispatch(job, refuse_thread);
    EXPECT_FALSE(failed);
    // Released only after the dispatch; otherwise the held call might have finished and left no
    // thread for the job.
    server.release();
    EXPECT_EQ(wait_for(held).state, CallState::Ready);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The held call's outcome can be there before its thread gets to the job, so the flag is
    // awaited and not checked at once.
    while (!ran && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace vornhall::account
