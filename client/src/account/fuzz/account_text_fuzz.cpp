// Feeds arbitrary bytes to every account answer reader and to the session file reader. A
// session that reads must write to a text that reads back to the same session; a refusal
// that reads must give a player text without failing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "client/src/account/records.hpp"
#include "client/src/account/session.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall::account;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto refusal = read_answer<ApiError>(text)) {
        (void)connection_error_text(Refused{refusal->error, refusal->message});
    }
    (void)read_answer<SignedIn>(text);
    (void)read_answer<AccountInfo>(text);
    (void)read_answer<std::vector<Character>>(text);
    (void)read_answer<std::vector<LeaderboardEntry>>(text);
    (void)read_answer<SavedSettings>(text);
    (void)read_answer<Catches>(text);
    if (auto session = read_session(text)) {
        const auto again = read_session(write_session(*session));
        if (!again || *again != *session) {
            std::abort();
        }
    }
    return 0;
}
