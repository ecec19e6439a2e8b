#pragma once
// The utilities picker: an arrow tab over each of the two utility slots and the opener cell
// beside the action bar opens a pane listing what that cell can take (the rules' utilities
// the class can carry, or the build's stealth openers). A choice changes the played hero's
// utilities at once (its opener with the account's answer) and is saved to the account; a
// failed save is logged and the heroes are fetched again.
//
// Sections: Plugin -- State -- Components -- Choices -- Systems

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"

#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/roster/roster.hpp"
#include "client/play/lobby/talents/talents.hpp"
#include "client/toolkit/ui.hpp"
#include "content/ids.hpp"
#include "content/pack/pack.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::account {
struct Session;
}  // namespace vornhall::account

namespace vornhall::base {
struct LaunchOptions;
}  // namespace vornhall::base

namespace vornhall::play {

struct Content;
struct OffscreenArt;
struct UtilitySlot;
struct OpenerCell;
struct InnateBox;

// --- Plugin ---

/// Inserts `UtilityPicker` and adds, chained while in the world (after the roster's
/// systems), `attach_picker_arrows`, `close_idle_picker`, `apply_picked_choice`,
/// `finish_utility_save`, `style_picker_arrows`, `show_utility_picker` and
/// `show_choice_icons`.
struct UtilitiesPlugin {
    void build(ecs::App& app) const;
};

// --- State ---

/// Names a picker: 0 and 1 the utility slots, 2 the opener cell.
using PickerKey = std::uint64_t;

/// The opener cell's picker key.
inline constexpr PickerKey opener_key = 2;

/// What the picker pane was built for.
struct ShownPicker {
    std::string class_name;
    PickerKey key = 0;
    /// The cell's current choices (`current_choices`).
    std::vector<std::string> names;
    bool operator==(const ShownPicker&) const = default;
};

/// The utilities picker (resource; lives for the whole run).
struct UtilityPicker {
    /// The picker that is open; at most one.
    std::optional<PickerKey> open;
    /// Written and read only by the pane builder.
    std::optional<ShownPicker> shown;
    /// The running save of a choice; at most one.
    std::optional<HeroSave> pending_save;
    /// A spell pressed in the pane, waiting to be applied.
    std::optional<content::SpellId> chosen;
};

// --- Components ---

/// The arrow tab over a cell.
struct PickerArrow {
    PickerKey key = 0;
    bool operator==(const PickerArrow&) const = default;
};
/// The arrow image inside a tab.
struct PickerArrowHead {
    PickerKey key = 0;
    bool operator==(const PickerArrowHead&) const = default;
};
/// The picker pane's root (marker).
struct PickerPane {
    bool operator==(const PickerPane&) const = default;
};
/// The icon image of one choice of the pane.
struct ChoiceIcon {
    content::SpellId spell = 0;
    bool operator==(const ChoiceIcon&) const = default;
};

namespace picker_look {
inline constexpr ui::Color tab_fill = ui::srgba(0.07f, 0.05f, 0.03f, 0.96f);
inline constexpr ui::Color tab_open_fill = ui::srgba(0.3f, 0.22f, 0.05f, 0.96f);
inline constexpr ui::Color tab_border = ui::srgba(0.85f, 0.68f, 0.3f, 1.0f);
inline constexpr ui::Color arrow_tint = ui::srgba(1.0f, 0.82f, 0.3f, 1.0f);
inline constexpr ui::Color arrow_open_tint = ui::srgba(1.0f, 1.0f, 0.75f, 1.0f);
inline constexpr ui::Color title_gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
inline constexpr ui::Color chosen_fill = ui::srgba(0.30f, 0.24f, 0.05f, 0.9f);
inline constexpr ui::Color row_fill = ui::srgba(0.12f, 0.10f, 0.08f, 0.95f);
inline constexpr ui::Color row_bronze = ui::srgba(0.62f, 0.50f, 0.25f, 1.0f);
inline constexpr ui::Color note_grey = ui::srgba(0.50f, 0.48f, 0.42f, 1.0f);
}  // namespace picker_look

// --- Choices ---

/// The pair after `name` goes into `slot` (0 or 1): a name already in the pair swaps slots
/// with the one there (nothing changes for its own slot); another name replaces the slot's.
[[nodiscard]] std::pair<std::string, std::string> place_utility(
    std::pair<std::string, std::string> pair, std::uint64_t slot, const std::string& name);

/// The two utilities that saved `names` stand for: per slot the named rules' utility, else
/// the rules' utility at that slot's position.
[[nodiscard]] std::pair<std::string, std::string> effective_utilities(
    const content::Pack& pack, const std::vector<std::string>& names);

/// The names cell `key` holds for `hero`: both effective utilities, or for the opener the
/// first of the applied build's opener choices (empty when the build doesn't apply or has
/// none).
[[nodiscard]] std::vector<std::string> current_choices(const content::Pack& pack,
                                                       const account::Character& hero,
                                                       PickerKey key);

/// What cell `key` offers `hero`'s class: the rules' utilities it can carry, in the rules'
/// order, or the build's opener choices.
[[nodiscard]] std::vector<content::SpellId> picker_choices(const content::Pack& pack,
                                                           const account::Character& hero,
                                                           PickerKey key);

}  // namespace vornhall::play
