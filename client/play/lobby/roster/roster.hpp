#pragma once
// The account's heroes on the client: the roster (`Roster`) fetched from the account on every
// entry to the town and to a match, the selected hero (kept on this device per account, else
// the first), switches written to the "hero" file and announced to the game server, the
// played hero followed in the town, and in a match's warm-up the saved build sent when the
// match seated another. Also the account's ratings and titles as the server reports them, the
// heroes panel's list, card and title picker, the "Spells & Talents" button and the sheet key.
//
// Sections: Plugin -- Resources -- Components -- Hero records -- Roster requests --
// Panel builders

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ui/color.hpp"

#include "client/account/calls.hpp"
#include "client/account/records.hpp"
#include "content/ids.hpp"
#include "content/pack/pack.hpp"
#include "content/talents/hero_build.hpp"
#include "net/message.hpp"
#include "protocol/client_messages.hpp"

namespace vornhall::play {

// --- Plugin ---

/// Inserts `Roster`, `OwnRatings`, `OwnTitles` and `PickedKit` and adds the roster's systems
/// (`RosterSet::Roster`): the ratings and titles filed from the server's events in every
/// state; the heroes refetched on entering the town or a match; commands, the fetch's answer
/// and the sheet key while in the world; the played hero in the town, the build check in a
/// match; the heroes panel's list, row lights, card, fold and title picker in the town.
/// Needs the lobby's resources (`Editing`, `PlayingAs`, `ChosenBracket`), `Content`,
/// `Settings` and the network module.
struct RosterPlugin {
    void build(ecs::App& app) const;
};

/// The roster's systems, in `PlaySet::Session` after the lobby's flow (the frame's server
/// events and `Editing` are applied). After it the frame's commands are carried out, and
/// the panel shows the roster as it is now.
enum class RosterSet : std::uint8_t {
    Roster = 0,
};

// --- Resources ---

namespace roster_command {
/// Make the hero of this class the selected one.
struct Select {
    std::string class_name;
    bool operator==(const Select&) const = default;
};
/// Open the build sheet (only with a hero selected).
struct OpenSheet {
    bool operator==(const OpenSheet&) const = default;
};
/// Close the build sheet.
struct CloseSheet {
    bool operator==(const CloseSheet&) const = default;
};
}  // namespace roster_command

/// One request to the roster; the roster's one slot keeps the last one written.
using RosterCommand =
    std::variant<roster_command::Select, roster_command::OpenSheet, roster_command::CloseSheet>;

/// A hero choice sent to the server and not yet seen seated.
struct AskedHero {
    std::string class_name;
    /// When it was sent (the connection's monotonic clock).
    net::Clock::time_point at{};
    bool operator==(const AskedHero&) const = default;
};

/// The heroes fetch running now.
using HeroFetch = account::PendingCall<account::CallResult<std::vector<account::Character>>>;

/// The account's heroes and what the client asked about them (resource; empty by default and
/// after every entry to the town or a match).
struct Roster {
    /// The world (`EnterWorld::world`) that `builds_in_flight` and `build_checked` belong to.
    std::optional<std::uint64_t> match_serial;
    /// Builds sent in this match that the server has not reported applied yet.
    std::uint64_t builds_in_flight = 0;
    /// The saved build was compared with the seated one in this match.
    bool build_checked = false;
    /// The heroes in the server's order, at most one per class.
    std::vector<account::Character> heroes;
    /// The player-facing text of the last failed fetch; empty when none.
    std::string fetch_error;
    /// The selected hero's class name.
    std::optional<std::string> selected;
    /// A hero choice on its way to the server.
    std::optional<AskedHero> asked;
    /// A hero whose saved build changed and must be announced again.
    std::optional<std::string> resend;
    /// One request from a button or key, taken by `apply_roster_command`.
    std::optional<RosterCommand> command;
    /// The running fetch of the heroes; dropping it discards its answer.
    std::optional<HeroFetch> pending_fetch;
    /// The build sheet is open.
    bool sheet_open = false;
};

/// One of the account's ratings, as the server reported it.
struct RatingEntry {
    std::uint32_t games = 0;
    std::uint32_t wins = 0;
    std::uint16_t rating = 0;
    content::ClassId class_id = 0;
    /// The spec's position in its class.
    std::uint8_t spec = 0;
    protocol::Bracket bracket = protocol::Bracket::OneVsOne;
    bool operator==(const RatingEntry&) const = default;
};

/// The account's ratings in the server's order (resource; emptied when the connection is
/// lost). Entries whose class or spec the pack doesn't have are left out.
struct OwnRatings {
    std::vector<RatingEntry> entries;
    bool operator==(const OwnRatings&) const = default;
};

/// A title the account owns.
struct OwnTitle {
    /// What the title request sends.
    std::string key;
    /// Shown to players.
    std::string name;
    /// sRGB bytes: red, green, blue.
    std::array<std::uint8_t, 3> colour{};
    bool operator==(const OwnTitle&) const = default;
};

/// The account's titles (resource; the first three fields follow the server and are reset when
/// the connection is lost).
struct OwnTitles {
    std::vector<OwnTitle> titles;
    /// The key of the title shown now.
    std::optional<std::string> current;
    /// The event's optional flag, kept for the title picker.
    std::optional<bool> flag;
    /// A choice waiting to be sent; a present choice without a key shows no title.
    std::optional<std::optional<std::string>> pending_choice;
    bool operator==(const OwnTitles&) const = default;
};

// --- Components ---

/// The label of a "Spells & Talents" button (marker).
struct SheetLabel {};

/// A hero row of the heroes panel: the hero's class name (component on the row button).
struct RowOf {
    std::string class_name;
    bool operator==(const RowOf&) const = default;
};

/// The highlight child of a hero row (marker).
struct RowLight {};

/// The portrait child of a hero row (marker).
struct RowPortrait {};

// --- Hero records ---

/// The spec part of a hero build sent to the server.
using SpecPart = protocol::HeroBuild;

/// A whole build as the server takes it: the bar and the spec part.
struct BuildRecord {
    std::vector<content::SpellId> bar;
    std::optional<SpecPart> spec;
    bool operator==(const BuildRecord&) const = default;
};

/// The first hero of class `class_name`, compared byte for byte; null when there is none.
[[nodiscard]] const account::Character* find_hero(const std::vector<account::Character>& heroes,
                                                  std::string_view class_name);
[[nodiscard]] account::Character* find_hero(std::vector<account::Character>& heroes,
                                            std::string_view class_name);

/// The spells of these global names ("mage.frostbolt"), in order; empty when any name is
/// unknown (never a partial list).
[[nodiscard]] std::vector<content::SpellId> spell_ids_by_name(
    const content::Pack& pack, std::span<const std::string> names);

/// Whether two spec parts are equal: both absent, or the same class, spec, talents,
/// utilities and opener.
[[nodiscard]] bool same_spec_part(const std::optional<SpecPart>& a,
                                  const std::optional<SpecPart>& b);

/// A saved hero's build as pack positions: none for a class the pack doesn't know, a hero
/// without a spec or with a spec its class doesn't have. A talent row whose entry matches no
/// talent (by id or what it replaces) takes choice 0; unknown utilities keep 0 and 1; an
/// unknown opener is none. Logs nothing.
[[nodiscard]] std::optional<SpecPart> resolve_saved_build(const content::Pack& pack,
                                                          const account::Character& hero);

/// A saved hero's bar and spec part; none when a bar spell is unknown (an empty bar is empty,
/// whatever the pack).
[[nodiscard]] std::optional<BuildRecord> hero_build_record(const content::Pack& pack,
                                                           const account::Character& hero);

/// The content form of a spec part.
[[nodiscard]] content::HeroBuild content_spec(const SpecPart& spec);

/// Takes in a hero the account just saved: marks it to be announced again and replaces the
/// roster's record of that class (an unknown class changes no record).
void store_saved_hero(Roster& roster, account::Character record);

/// Asks the roster to select `class_name`, replacing any waiting command, unless that hero is
/// the selected one already.
void replace_name_if_changed(Roster& roster, std::string_view class_name);

/// Asks the roster to close the build sheet, replacing any waiting command (one-shot system
/// of the sheet's close button).
void close_sheet(ecs::ResMut<Roster> roster);

/// Whether the roster has a selected hero that is one of its heroes (false without one).
[[nodiscard]] bool has_chosen_hero(const Roster* roster);

/// The selected hero when it is one of the roster's heroes; null otherwise.
[[nodiscard]] const account::Character* chosen_hero(const Roster& roster);

/// The position among `entry`'s specs of the spec a saved build names by its key within the
/// class ("frost") or its full id ("mage.frost"); none when the class doesn't have it.
[[nodiscard]] std::optional<std::size_t> saved_spec_index(const content::ClassEntry& entry,
                                                          std::string_view spec);

/// `saved_spec_index` of `hero`'s spec; none for a hero without one.
[[nodiscard]] std::optional<std::size_t> hero_spec_index(const content::ClassEntry& entry,
                                                         const account::Character& hero);

/// The selected hero while the build sheet is open; null otherwise.
[[nodiscard]] const account::Character* open_hero(const Roster& roster);

/// Starts a new fetch of the heroes into `pending_fetch`, dropping one still running.
void reload_characters(Roster& roster, std::string_view server, const account::Session& session);

/// The rating of class `class_id`, spec `spec` in `bracket`: the first matching entry's.
[[nodiscard]] std::optional<std::uint16_t> find_rating(const OwnRatings& ratings,
                                                       content::ClassId class_id,
                                                       std::uint8_t spec,
                                                       protocol::Bracket bracket);

/// The spec position of a hero for its ratings: its spec among its class's specs, 0 without a
/// spec or for one the class lacks; none for a class without specs or a position past 255.
[[nodiscard]] std::optional<std::uint8_t> rating_spec(const content::ClassEntry& entry,
                                                      const account::Character& hero);

/// A percentage "5%", "12.5%": whole within 0.05, else one decimal.
[[nodiscard]] std::string percent_text(float fraction);

/// "No rated games yet", "Won {}% of 1 rated game" or "Won {}% of {} rated games".
[[nodiscard]] std::string rated_summary(std::uint64_t games, std::uint64_t wins);

// --- Panel builders ---

namespace roster_look {
inline constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
inline constexpr ui::Color rating_gold = ui::srgba(1.0f, 0.82f, 0.3f, 1.0f);
inline constexpr ui::Color no_rating = ui::srgba(0.5f, 0.48f, 0.42f, 1.0f);
inline constexpr ui::Color label_grey = ui::srgba(0.6f, 0.58f, 0.52f, 1.0f);
inline constexpr ui::Color soft_text = ui::srgba(0.75f, 0.72f, 0.62f, 1.0f);
inline constexpr ui::Color sheet_face = ui::srgba(0.42f, 0.29f, 0.06f, 0.95f);
inline constexpr ui::Color sheet_text = ui::srgba(1.0f, 0.95f, 0.82f, 1.0f);
inline constexpr ui::Color chip_face = ui::srgba(0.12f, 0.10f, 0.08f, 0.95f);
inline constexpr ui::Color chosen_edge = ui::srgba(0.62f, 0.50f, 0.25f, 1.0f);
inline constexpr ui::Color plain_edge = ui::srgba(0.85f, 0.70f, 0.30f, 0.5f);
}  // namespace roster_look

/// A rating's text and colour: its digits in rating gold, or "1500" in the no-rating grey.
[[nodiscard]] std::pair<std::string, ui::Color> rating_text(std::optional<std::uint16_t> rating);

/// The sheet button's label for a key description: "Spells & Talents ({})".
[[nodiscard]] std::string sheet_label(std::string_view key_text);

/// Queues the "Spells & Talents" button under `parent`; a click asks for `OpenSheet`.
void spawn_sheet_button(ecs::Entity parent, ecs::Commands& cmds);

/// Queues one title choice under `parent`; a click puts `choice` into the titles' pending
/// choice.
void spawn_roster_button(ecs::Entity parent, ecs::Commands& cmds, std::string_view label,
                         ui::Color text_colour, bool is_chosen, std::optional<std::string> choice);

/// Queues one stat line of the hero card under `parent`: a grey label and a gold value.
void spawn_stat_line(ecs::Entity parent, ecs::Commands& cmds, std::string_view label,
                     std::string_view value);

}  // namespace vornhall::play
