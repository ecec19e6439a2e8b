#pragma once
// The spellbook: the spells pane of the build sheet and the bar the player edits with it. It
// keeps the selected hero's bar (`Spellbook::bar`), shows it on the town's action bar
// (`TownBar`), lets the player pick spells up and place, swap or remove them by pressing or
// dragging (with a ghost icon under the pointer), saves a changed bar to the account after a
// quiet delay, and in a match's warm-up adopts the bar the server seated, refits the bar to a
// changed build and sends every change to the server.
//
// Sections: Plugin -- State -- Components -- Bar rules -- Systems

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/ui/color.hpp"

#include "client/play/lobby/roster/roster.hpp"
#include "client/play/lobby/talents/talents.hpp"
#include "content/ids.hpp"
#include "content/pack/pack.hpp"
#include "content/talents/hero_build.hpp"

namespace vornhall::play {

// --- Plugin ---

/// Inserts `Spellbook` (unless present), adds `mark_bar_slot`, the ghost on entering
/// `InWorld`, `clear_town_bar` on leaving it, the chain `follow_spellbook_hero`,
/// `save_spellbook`, `fit_and_send_bar`, `mirror_town_bar`, `show_spellbook_page`,
/// `show_status_line`, `move_ghost` while in the world (after the roster's systems),
/// `cancel_held_spell` in `PlaySet::Input` before the window keys, and
/// `keep_placing_press_off_the_bar` there before the action keys.
struct SpellbookPlugin {
    void build(ecs::App& app) const;
};

// --- Components ---

/// Where a spell can be taken from or put: a spellbook entry with its spell, or one of the
/// action bar's first eight slots (component on entries and slot frames).
struct Place {
    enum class Kind : std::uint8_t { Book, Slot };
    Kind kind = Kind::Book;
    /// The entry's spell (`Book`).
    content::SpellId spell = 0;
    /// The slot's index, 0 to 7 (`Slot`).
    std::size_t slot = 0;

    [[nodiscard]] static Place book(content::SpellId spell) { return {Kind::Book, spell, 0}; }
    [[nodiscard]] static Place bar_slot(std::size_t slot) { return {Kind::Slot, 0, slot}; }
    bool operator==(const Place&) const = default;
};

/// The drag ghost: the icon that follows the cursor with the held or dragged spell (marker).
struct Ghost {
    bool operator==(const Ghost&) const = default;
};

/// The spellbook's status line text (marker).
struct StatusLine {
    bool operator==(const StatusLine&) const = default;
};

// --- State ---

/// An unsaved bar of a hero the player switched away from.
struct DeferredBar {
    std::string class_name;
    std::vector<content::SpellId> bar;
};

/// The spellbook's state (resource; lives for the whole run, kept when the world is left).
struct Spellbook {
    /// The bar being edited: entry i is slot i's spell; at most 8, no spell twice.
    std::vector<content::SpellId> bar;
    /// The bar as last loaded, adopted or handed to the server.
    std::vector<content::SpellId> sent_bar;
    /// The class name of the hero whose bar this is.
    std::optional<std::string> hero;
    /// The class name of the hero whose save call is running.
    std::optional<std::string> saving_hero;
    std::optional<DeferredBar> deferred;
    SaveStatus status;
    /// The player's last change of `bar`, on the app's real-time clock (`RealTime::elapsed`).
    std::optional<ecs::Duration> changed_at;
    /// The entry picked up by a press and not yet placed.
    std::optional<Place> held;
    std::optional<HeroSave> save_call;
    /// The spell whose icon follows the cursor.
    std::optional<content::SpellId> ghost;
    /// The hero's build (without its bar) when `bar` was last loaded, fitted or sent.
    std::optional<SpecPart> sent_spec_part;
    /// `bar` was changed by the player and the change is not saved yet.
    bool dirty = false;
    /// The press that began the current pointer gesture already placed a held spell.
    bool dropped = false;
};

/// The notice shown when a match seated a bar other than the saved one.
inline constexpr std::string_view match_kept_bar_text = "The match kept your bar as it was.";

namespace spellbook_look {
inline constexpr ui::Color bar_bronze = ui::srgba(0.62f, 0.50f, 0.25f, 1.0f);
inline constexpr ui::Color dark_frame = ui::srgba(0.0f, 0.0f, 0.0f, 0.9f);
inline constexpr ui::Color dimmed = ui::srgba(0.5f, 0.5f, 0.5f, 1.0f);
inline constexpr ui::Color class_text = ui::srgba(0.92f, 0.90f, 0.82f, 1.0f);
inline constexpr ui::Color spec_text = ui::srgba(0.55f, 0.78f, 1.0f, 1.0f);
inline constexpr ui::Color other_text = ui::srgba(0.55f, 1.0f, 0.55f, 1.0f);
inline constexpr ui::Color status_text = ui::srgba(0.75f, 0.72f, 0.62f, 1.0f);
inline constexpr ui::Color failure_text = ui::srgba(1.0f, 0.35f, 0.30f, 1.0f);
}  // namespace spellbook_look

// --- Bar rules ---

/// The hero's loadout: with a spec part `apply_build` (none when it fails), else the class's
/// plain loadout.
[[nodiscard]] std::optional<content::ResolvedBuild> loadout_of_build(
    const content::Pack& pack, content::ClassId class_id, const std::optional<SpecPart>& spec);

/// Takes the bar the match seated: with the notice `match_kept_bar_text` when it differs from
/// the saved bar and no other failure is shown.
void adopt_match_bar(Spellbook& book, std::span<const content::SpellId> seated,
                     std::span<const content::SpellId> saved);

/// Fits `bar` to a new build: slots keep their spell or a swap partner; empty slots take the
/// spells the new build gained (not among `old_spells`), then its others. Leaves `dirty` and
/// `changed_at` alone.
void refit_bar(Spellbook& book, std::span<const content::SpellId> old_spells,
               const content::ResolvedBuild& loadout);

/// Applies the placing rules for a spell taken from `from` and put onto `to`: an entry's spell
/// into a slot (it leaves the slot it had; a displaced spell not yet placed leaves the bar),
/// two slots swapped. Whether `bar` changed.
[[nodiscard]] bool place_spell(std::vector<content::SpellId>& bar, const Place& from,
                               const Place& to);

/// Places the held spell onto `to` (see `place_spell`), marking the bar dirty at `now` when it
/// changed; without a held spell it only clears `dropped`.
void drop_held_spell(Spellbook& book, const Place& to, ecs::Duration now);

/// Where a spell of a hero's build comes from.
enum class SpellOrigin : std::uint8_t { Class = 0, Spec = 1, Other = 2 };

/// `Class` for a spell of the class's own list, else `Spec` for one of `spec`'s list (none:
/// the hero has no spec), else `Other`.
[[nodiscard]] SpellOrigin spell_origin(const content::ClassEntry& entry, const content::Spec* spec,
                                       content::SpellId spell);

/// The colour of a spell's name on the page.
[[nodiscard]] ui::Color origin_colour(SpellOrigin origin);

/// The status line's colour for `status`: the failure red for `Failed`, else the soft text.
[[nodiscard]] ui::Color status_colour(const SaveStatus& status);

}  // namespace vornhall::play
