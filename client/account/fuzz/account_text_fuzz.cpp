// Feeds arbitrary bytes to every account answer reader and to the session and kept-hero file
// readers. A session or kept hero that reads must write to a text that reads back the same; a
// refusal that reads must give a player text without failing. A token taken from a sign-in answer
// or a session file must be a bearer token that the HTTP client sends unchanged, and the
// bearer-token check must never pass a byte that could break a header line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "client/account/records.hpp"
#include "client/account/session.hpp"
#include "net/address.hpp"
#include "net/http.hpp"

namespace {

/// Aborts unless `token` is a bearer token that a request carries as it is.
void check_sendable(const std::string& token) {
    using namespace vornhall::net;
    if (!is_bearer_token(token) ||
        token.find_first_of(std::string_view("\r\n\0 \t", 5)) != std::string::npos) {
        std::abort();
    }
    const HttpRequest request{HttpMethod::Get, "/api/account", token, std::nullopt};
    const ServerAddress address = *parse_server_address("http://127.0.0.1:9");
    if (!check_request(address, request, "application/json") ||
        build_request(address, request, "application/json").find("Bearer " + token + "\r\n") ==
            std::string::npos) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall::account;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto refusal = read_answer<ApiError>(text)) {
        (void)connection_error_text(Refused{refusal->error, refusal->message});
    }
    if (auto signed_in = read_answer<SignedIn>(text)) {
        check_sendable(signed_in->token);
    }
    if (vornhall::net::is_bearer_token(text)) {
        check_sendable(std::string(text));
    }
    (void)read_answer<AccountInfo>(text);
    (void)read_answer<std::vector<Character>>(text);
    (void)read_answer<std::vector<LeaderboardEntry>>(text);
    (void)read_answer<SavedSettings>(text);
    (void)read_answer<Catches>(text);
    if (auto session = read_session(text)) {
        check_sendable(session->token);
        const auto again = read_session(write_session(*session));
        if (!again || *again != *session) {
            std::abort();
        }
    }
    if (auto kept = read_kept(text)) {
        const auto again = read_kept(write_kept(*kept));
        if (!again || *again != *kept) {
            std::abort();
        }
    }
    return 0;
}
