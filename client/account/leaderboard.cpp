/*
 * Fetches the rankings for the board's current filter and files them by bracket and filter. A tab
 * pick enters through pick_leaderboard_tab, set_leaderboard_filter stores the new filter, and
 * fetch_leaderboard starts a call for each bracket not yet requested under it. Started calls wait
 * in the board's pending list, while results are stored and found under the same kind of key.
 * Going back to an earlier filter therefore sends nothing new.
 */
#include "client/account/leaderboard.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/base/launch_options.hpp"

namespace vornhall::account {

// The bracket's value is the index, so value 3 gives "shuffle", and the names must keep the enum's
// order. The views point to string literals and stay valid after the return.
std::string_view bracket_name(LeaderboardBracket bracket) noexcept {
    constexpr std::array<std::string_view, 4> names{"1v1", "2v2", "3v3", "shuffle"};
    return names[static_cast<std::size_t>(bracket)];
}

// AllClasses adds no query. Encoding turns an "&" in a name into "%26", so it cannot begin another
// parameter.
std::string leaderboard_path(LeaderboardBracket bracket, const LeaderboardFilter& filter) {
    std::string path = fmt::format("/api/leaderboard/{}", bracket_name(bracket));
    if (const auto* one = std::get_if<ClassFilter>(&filter)) {
        path += fmt::format("?class={}", encode_path_part(one->class_name));
    } else if (const auto* both = std::get_if<ClassSpecFilter>(&filter)) {
        path += fmt::format("?class={}&spec={}", encode_path_part(both->class_name),
                            encode_path_part(both->spec));
    }
    return path;
}

void fetch_leaderboard(Board& board, const Session* session, std::string_view server) {
    // Returns before any key is recorded, so a later call with a session still requests these
    // brackets.
    if (session == nullptr) {
        return;
    }
    for (const LeaderboardBracket bracket : leaderboard_brackets) {
        LeaderboardKey key{bracket, board.filter};
        if (std::ranges::find(board.requested, key) != board.requested.end()) {
            continue;
        }
        // Recorded when the call starts, not when its answer arrives, so changing tabs back and
        // forth does not send a pending request twice.
        board.requested.push_back(key);
        CallInputs inputs{std::string(server), net::HttpMethod::Get,
                          leaderboard_path(bracket, board.filter), std::nullopt, std::nullopt};
        PendingCall<CallResult<std::vector<LeaderboardEntry>>> call =
            start_session_call<std::vector<LeaderboardEntry>>(std::move(inputs), *session);
        board.pending.push_back(LeaderboardCall{std::move(key), std::move(call)});
    }
}

// The pointer refers into the board's results; don't hold it across file_result, which may add an
// entry or overwrite this one.
const LeaderboardResult* find_result(const Board& board, const LeaderboardKey& key) {
    const auto found = std::ranges::find_if(
        board.results, [&key](const auto& filed) { return filed.first == key; });
    return found != board.results.end() ? &found->second : nullptr;
}

// Replaces an existing result in place, which keeps one entry per key and lets find_result stop at
// the first match.
void file_result(Board& board, LeaderboardKey key, LeaderboardResult result) {
    const auto found = std::ranges::find_if(
        board.results, [&key](const auto& filed) { return filed.first == key; });
    if (found != board.results.end()) {
        found->second = std::move(result);
        return;
    }
    board.results.emplace_back(std::move(key), std::move(result));
}

bool set_leaderboard_filter(Board& board, LeaderboardFilter filter, const Session* session,
                            std::string_view server,
                            std::span<ecs::Mut<ui::ScrollPosition>> rows) {
    // Picking the current filter again changes nothing: no fetch, and the rows keep their scroll
    // position.
    if (filter == board.filter) {
        return false;
    }
    // Must precede the fetch, which builds its keys and paths from the board's filter.
    board.filter = std::move(filter);
    fetch_leaderboard(board, session, server);
    for (ecs::Mut<ui::ScrollPosition>& position : rows) {
        position.set_if_neq(ui::ScrollPosition{});
    }
    return true;
}

LeaderboardFilter class_tab_filter(std::optional<std::string> class_name) {
    if (!class_name) {
        return AllClasses{};
    }
    return ClassFilter{std::move(*class_name)};
}

// Without a spec this gives the same filter as the class tab, so both share one key and one set of
// results.
LeaderboardFilter spec_tab_filter(std::string class_name, std::optional<std::string> spec) {
    if (!spec) {
        return ClassFilter{std::move(class_name)};
    }
    return ClassSpecFilter{std::move(class_name), std::move(*spec)};
}

std::expected<void, std::string> pick_leaderboard_tab(ecs::World& world, LeaderboardFilter filter) {
    const base::LaunchOptions* options = world.get_resource<base::LaunchOptions>();
    if (!world.has_resource<Board>() || options == nullptr) {
        return std::unexpected(std::string(!world.has_resource<Board>()
                                               ? "the leaderboard is not open"
                                               : "no launch options"));
    }
    // Gathers the handles into a vector because set_leaderboard_filter takes them as one
    // contiguous span.
    std::vector<ecs::Mut<ui::ScrollPosition>> rows;
    for (ecs::Mut<ui::ScrollPosition> position :
         world.query<ui::ScrollPosition&, ecs::With<Rows>>()) {
        rows.push_back(position);
    }
    ecs::Mut<Board> board = world.resource_mut<Board>();
    // The board is edited without being marked as changed, and set_changed follows only when the
    // filter really differed, so picking the active tab does not signal a change.
    if (set_leaderboard_filter(board.bypass_change_detection(), std::move(filter),
                               world.get_resource<Session>(), options->server, rows)) {
        board.set_changed();
    }
    return {};
}

}  // namespace vornhall::account
