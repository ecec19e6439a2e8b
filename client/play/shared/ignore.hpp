#pragma once
// The ignore list: players whose chat lines are dropped. It is read once from the config file
// "ignored" when the chat is built and written back whole after every change; the chat's
// commands and the player menu change it through `ignore_player` and `unignore_player`,
// which answer with the text to show the player as a notice.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornhall::play {

/// The ignored players' names in the order they were added (resource). Names are kept as
/// given, letter case included, and compared with `equals_ascii_case_blind`.
struct Ignored {
    std::vector<std::string> names;
    bool operator==(const Ignored&) const = default;
};

/// Most names `ignore_player` lets the list hold; a longer list read from the file is kept
/// whole.
inline constexpr std::size_t ignore_limit = 100;

/// The config file of the list, and the one an unreadable list is copied aside to.
inline constexpr std::string_view ignore_file = "ignored";
inline constexpr std::string_view ignore_file_copy = "ignored.bad";

/// Reads the list from its file: a RON list of strings, names taken exactly as stored.
/// No file (or no config folder) gives the empty list. A file that is not such a list also
/// gives the empty list, after it has been copied aside to "ignored.bad" with one warning, so
/// that the next change cannot destroy a list the player built.
[[nodiscard]] Ignored load_ignore_list();

/// Writes the whole list to its file as `["Ann","Bo"]`; a failure is logged as
/// "couldn't keep the ignore list: {error}" and the list in memory stays as it is.
void save_ignore_list(const Ignored& list);

/// Whether `name` is on the list.
[[nodiscard]] bool is_ignored(const Ignored& list, std::string_view name);

/// Adds a name (trimmed of white space) and saves the list, unless it is the player's own name
/// (`own_name`, none without a session), already listed, or the list is full. Returns the
/// answer to show, which names the player as given.
[[nodiscard]] std::string ignore_player(Ignored& list, std::string_view name,
                                        std::optional<std::string_view> own_name);

/// Removes every entry equal to the name (trimmed) and saves the list when one went. Returns
/// the answer to show.
[[nodiscard]] std::string unignore_player(Ignored& list, std::string_view name);

}  // namespace vornhall::play
