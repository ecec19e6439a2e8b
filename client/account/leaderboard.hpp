#pragma once
// The leaderboard's account side: the four brackets, the request path of one bracket under a
// filter, the leaderboard window's state `Board` with the calls it has started, and the class
// and spec tabs' choice of filter. A filter is fetched once per bracket; switching back to a
// filter fetched before starts nothing, and choosing another filter scrolls every row list
// back to the top.
//
// The tab buttons themselves belong to the leaderboard window; its click observers call
// `pick_leaderboard_tab` with `class_tab_filter` or `spec_tab_filter`.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/ecs/ecs.hpp"
#include "engine/ui/node.hpp"

#include "client/account/calls.hpp"

namespace vornhall::account {

/// The brackets in the order they are fetched; the value is the byte.
enum class LeaderboardBracket : std::uint8_t {
    OneVOne = 0,
    TwoVTwo = 1,
    ThreeVThree = 2,
    Shuffle = 3
};

/// The brackets in fetch order.
inline constexpr std::array<LeaderboardBracket, 4> leaderboard_brackets{
    LeaderboardBracket::OneVOne, LeaderboardBracket::TwoVTwo, LeaderboardBracket::ThreeVThree,
    LeaderboardBracket::Shuffle};

/// The bracket's name in paths: "1v1", "2v2", "3v3", "shuffle".
[[nodiscard]] std::string_view bracket_name(LeaderboardBracket bracket) noexcept;

/// No filter: every class.
struct AllClasses {
    bool operator==(const AllClasses&) const = default;
};

/// One class, by name.
struct ClassFilter {
    std::string class_name;
    bool operator==(const ClassFilter&) const = default;
};

/// One class and one of its specialisations, by name.
struct ClassSpecFilter {
    std::string class_name;
    std::string spec;
    bool operator==(const ClassSpecFilter&) const = default;
};

/// The leaderboard window's filter.
using LeaderboardFilter = std::variant<AllClasses, ClassFilter, ClassSpecFilter>;

/// "/api/leaderboard/{bracket}", with "?class={}" for a class and "&spec={}" for a spec as
/// well; the names are percent-encoded.
[[nodiscard]] std::string leaderboard_path(LeaderboardBracket bracket,
                                           const LeaderboardFilter& filter);

/// What one leaderboard call was for.
struct LeaderboardKey {
    LeaderboardBracket bracket = LeaderboardBracket::OneVOne;
    LeaderboardFilter filter;
    bool operator==(const LeaderboardKey&) const = default;
};

/// One leaderboard call in flight.
struct LeaderboardCall {
    LeaderboardKey key;
    PendingCall<CallResult<std::vector<LeaderboardEntry>>> call;
};

/// What a leaderboard call answered: the standings in the server's order, or the
/// player-facing text of its failure.
using LeaderboardResult = std::expected<std::vector<LeaderboardEntry>, std::string>;

/// Resource: the leaderboard window's state, kept for the whole run.
struct Board {
    /// The filter shown (default every class).
    LeaderboardFilter filter;
    /// Keys already requested; emptying it is the window's business.
    std::vector<LeaderboardKey> requested;
    /// Calls started and not yet taken, in start order.
    std::vector<LeaderboardCall> pending;
    /// The bracket whose standings are shown.
    LeaderboardBracket bracket = LeaderboardBracket::OneVOne;
    /// The last answer for each key, in the order they first came.
    std::vector<std::pair<LeaderboardKey, LeaderboardResult>> results;
};

/// The last answer for `key`; null when none came yet.
[[nodiscard]] const LeaderboardResult* find_result(const Board& board, const LeaderboardKey& key);

/// Files `result` under `key`, replacing an older answer for it.
void file_result(Board& board, LeaderboardKey key, LeaderboardResult result);

/// Marker of the leaderboard window's scrolling row lists.
struct Rows {};

/// Starts one GET per bracket whose key (bracket, current filter) was not requested before,
/// in bracket order, each with the session's token. Nothing without a session.
void fetch_leaderboard(Board& board, const Session* session, std::string_view server);

/// Applies a chosen filter: nothing when it equals the current one (false); otherwise stores
/// it, fetches what is missing and scrolls every given list back to its top-left (true).
bool set_leaderboard_filter(Board& board, LeaderboardFilter filter, const Session* session,
                            std::string_view server,
                            std::span<ecs::Mut<ui::ScrollPosition>> rows);

/// The filter of a class tab: every class without a class name, else that class.
[[nodiscard]] LeaderboardFilter class_tab_filter(std::optional<std::string> class_name);

/// The filter of a spec tab: the class alone without a spec name, else class and spec.
[[nodiscard]] LeaderboardFilter spec_tab_filter(std::string class_name,
                                                std::optional<std::string> spec);

/// What a tab's click observer does: `set_leaderboard_filter` with the `Board`, the `Session`
/// if any, the `LaunchOptions` server and the scroll positions of every `Rows` entity, marking
/// `Board` changed when the filter changed. Fails when `Board` or `LaunchOptions` is missing.
[[nodiscard]] std::expected<void, std::string> pick_leaderboard_tab(ecs::World& world,
                                                                    LeaderboardFilter filter);

}  // namespace vornhall::account
