#pragma once
// The match history: the last 20 finished matches of each account that plays on this device,
// one RON file per account in the config folder ("match-history-{hash}"). A finished match is
// kept as soon as its final score arrives; the "Recent Matches" window lists the kept matches
// newest first and shows any of them again in the scoreboard. The file is untrusted input: any
// fault rejects it whole, and a file that can't be read back is kept aside before the next
// match is written over it.
//
// Index: Plugin · Records · File · Window

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ron/fwd.hpp"

#include "client/account/session.hpp"

namespace vornhall::play::menu {
struct WorldDialog;
}  // namespace vornhall::play::menu

namespace vornhall::play::scoreboard {

// --- Plugin ---

/// Registers `History` and `HistoryWindow`, puts the window flag back to closed when `InWorld`
/// is left, and runs `keep_finished_match`, `show_history_window` and `fill_history_rows`
/// chained in `PlaySet::Present` (set `HistorySystems::Chain`). Registers no messages, observers
/// or one-shots; the window's actions register themselves on their first run.
struct HistoryPlugin {
    void build(ecs::App& app) const;
};

/// The history's set in `PlaySet::Present`.
enum class HistorySystems : std::uint8_t {
    /// After it the frame's final scores are kept and an open window shows them.
    Chain,
};

// --- Records ---

/// One hero of a kept match.
struct HeroRecord {
    std::string name;
    /// The key of the hero's class in the content pack ("mage"); none when it had none.
    std::optional<std::string> class_key;
    std::uint8_t team = 0;
    /// Played by the account itself.
    bool own = false;
    bool bot = false;
    std::uint64_t damage = 0;
    std::uint64_t healing = 0;
    std::uint64_t taken = 0;
    std::uint64_t absorbed = 0;
    std::uint32_t interrupts = 0;
    std::uint32_t killing_blows = 0;
    /// The rating before and after the match; none when unrated.
    std::optional<std::pair<std::uint16_t, std::uint16_t>> rating;

    bool operator==(const HeroRecord&) const = default;
};

/// One kept match. No `winner` is a draw; a `winner` equal to `team` a victory.
struct MatchRecord {
    /// When the match was kept, Unix seconds.
    std::uint64_t ended = 0;
    bool rated = false;
    bool practice = false;
    std::optional<std::uint8_t> winner;
    /// The account's own team.
    std::uint8_t team = 0;
    /// The match's length in ticks (30 a second).
    std::uint64_t length = 0;
    std::vector<HeroRecord> heroes;
    std::vector<std::string> spectators;

    bool operator==(const MatchRecord&) const = default;
};

/// The whole history file: the account it belongs to and its matches, newest first.
struct Kept {
    std::string account;
    std::vector<MatchRecord> matches;

    bool operator==(const Kept&) const = default;
};

/// The most matches kept per account.
inline constexpr std::size_t kept_matches = 20;

/// One account's history in memory (resource, present for the whole run). Changed only by
/// `load_match_history` and by keeping a finished match; signing out leaves it as it is.
struct History {
    /// Newest first, at most `kept_matches`.
    std::vector<MatchRecord> matches;
    /// The account key whose history `matches` holds; none before the first load.
    std::optional<std::string> account;

    bool operator==(const History&) const = default;
};

// --- File ---

/// The key that names the signed-in account's history: its e-mail address, byte for byte;
/// a guest account, which has none, is named by a fingerprint of its token ("guest-" and 16
/// hex digits), as guests of the same display name are different accounts. The token itself
/// never goes into the key.
[[nodiscard]] std::string account_key(const account::Session& session);

/// "match-history-" and the FNV-1a 64 of the key's bytes as 16 lower-case hex digits.
[[nodiscard]] std::string history_file_name(std::string_view key);

/// Reads a history text: one `Kept`, record names allowed, unknown fields skipped, any fault
/// (a missing required field, a number too wide, a field given twice, text after the record)
/// rejects the whole text with its reason.
[[nodiscard]] std::expected<Kept, std::string> read_kept_history(std::string_view text);

/// The compact text of a history: one line, every field written in order.
[[nodiscard]] std::string write_kept_history(const Kept& kept);

/// Reads the config file of a name, as `base::read_config_file` does.
using ConfigReader = std::function<std::optional<std::string>(std::string_view)>;

/// Makes `history` hold the history of `key`: nothing happens when it already does; otherwise
/// the file is read (with `read`) and its first 20 matches taken, or none when the file is
/// missing, unreadable, damaged or another account's (left on disk as it is). Never fails.
void load_match_history(History& history, std::string_view key, const ConfigReader& read);

/// `load_match_history` through the config folder.
void load_match_history(History& history, std::string_view key);

/// Writes `history` to its account's file. A file there that doesn't read back as this
/// account's history is kept aside first (`base::may_replace_config_file`) and, when that
/// fails, left in place. The reason on failure.
[[nodiscard]] std::expected<void, std::string> store_match_history(const History& history);

// --- Window ---

/// Whether the "Recent Matches" window is to be shown (resource; default closed).
struct HistoryWindow {
    bool is_open = false;

    bool operator==(const HistoryWindow&) const = default;
};

/// Marker of the window's root.
struct HistoryPanel {};
/// Marker of the scroll area that holds the rows.
struct HistoryRows {};

/// The window's actions, run as cached one-shot systems (`Commands::run_system_cached`).
namespace history {
/// Loads the signed-in account's history, opens the window and asks the town NPC dialog to
/// close (both flags written even when already set).
void open(ecs::ResMut<HistoryWindow> window, ecs::OptResMut<menu::WorldDialog> dialog,
          ecs::OptRes<account::Session> session, ecs::ResMut<History> history);
/// Closes the window.
void close(ecs::ResMut<HistoryWindow> window);
/// Closes an open window and nothing else; otherwise does what `open` does.
void toggle(ecs::ResMut<HistoryWindow> window, ecs::OptResMut<menu::WorldDialog> dialog,
            ecs::OptRes<account::Session> session, ecs::ResMut<History> history);
}  // namespace history

}  // namespace vornhall::play::scoreboard
