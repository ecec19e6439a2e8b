#pragma once
// The action bar: eight spell slots at the bottom of the screen and, beside them, the innate
// box with the hero's opener, class abilities and utilities. Slots follow the match (icon,
// cooldown sweep and timer, charges, usability tint, highlight, key label), clicks cast like
// the keys, a bar slot dragged onto another swaps the two, and the new order is saved to the
// account as the hero's loadout. The state and the slot spell rule are in `bar_state.hpp`,
// the usability judgement in `usability.hpp`.
//
// Index: Plugin · Components · Order saving

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/app/app.hpp"

#include "client/play/shared/bar_state.hpp"
#include "client/play/shared/bottom_bar.hpp"
#include "content/ids.hpp"

namespace vornhall::content {
struct Pack;
}  // namespace vornhall::content

namespace vornhall::play {

// --- Plugin ---

/// Adds the bar's six resources (`Dragging`, `HotbarOrder`, `TownBar`, `OrderSave`,
/// `SlotClick`, `SlotStates`; each kept when it exists), their resets on leaving `InWorld`
/// (all but `TownBar` and `OrderSave`), the bar's builder on entering `InWorld` unless the
/// player watches from the stands, the bar's eight systems in `PlaySet::Present` (unordered;
/// they find nothing to do without a bar) and `save_hotbar_order` in `Update` outside the
/// phases. Puts the target rule into the input's `ActionBarLink`. Needs `Content`, `Kit`,
/// `Settings`, `CastFeedback`, `Target`, the visuals, `Icons`, the network module and
/// `online::ServerEvent`; reads `Lockouts`, `menu::MenuState`, `PlayingAs`,
/// `account::Session` and `base::LaunchOptions` where they exist.
struct HotbarPlugin {
    void build(ecs::App& app) const;
};

// --- Components ---

/// On the innate box (the utility picker finds the box by it too).
struct InnateBox {
    bool operator==(const InnateBox&) const = default;
};
/// On every slot frame: its slot key.
struct SlotFrame {
    SlotNumber key = 0;
    bool operator==(const SlotFrame&) const = default;
};
/// On the class-ability slot frames: the class ability's index, 0 to 2.
struct InnateCell {
    std::size_t index = 0;
    bool operator==(const InnateCell&) const = default;
};
/// On the utility slot frames: the utility's index, 0 or 1.
struct UtilitySlot {
    std::size_t index = 0;
    bool operator==(const UtilitySlot&) const = default;
};
/// On the opener's slot frame.
struct OpenerCell {
    bool operator==(const OpenerCell&) const = default;
};
/// A slot frame's effects: last frame's slot state and the flash timers (seconds left).
struct SlotFx {
    double remaining = 0.0;
    double duration = 0.0;
    bool highlight = false;
    bool casting = false;
    /// Press flash.
    float press = 0.0f;
    /// Gold flash as a long cooldown ends.
    float ready = 0.0f;
    /// Growth as the highlight comes on.
    float pop = 0.0f;
    bool operator==(const SlotFx&) const = default;
};
/// The slot's spell icon.
struct SlotIcon {
    SlotNumber key = 0;
    bool operator==(const SlotIcon&) const = default;
};
/// The slot's cooldown sweep.
struct SlotSweep {
    SlotNumber key = 0;
    bool operator==(const SlotSweep&) const = default;
};
/// The slot's light overlay (press, hover and ready flashes).
struct SlotLight {
    SlotNumber key = 0;
    bool operator==(const SlotLight&) const = default;
};
/// The slot's glow in quick keybind mode.
struct BindGlow {
    SlotNumber key = 0;
    bool operator==(const BindGlow&) const = default;
};
/// Each of the slot's nine key label texts (eight outline copies and the main text).
struct KeyLabel {
    SlotNumber key = 0;
    bool operator==(const KeyLabel&) const = default;
};
/// The slot's main key label text.
struct SlotKey {
    SlotNumber key = 0;
    bool operator==(const SlotKey&) const = default;
};
/// The slot's cooldown timer text.
struct SlotTimer {
    SlotNumber key = 0;
    bool operator==(const SlotTimer&) const = default;
};
/// The slot's charges text.
struct SlotCharges {
    SlotNumber key = 0;
    bool operator==(const SlotCharges&) const = default;
};
/// The icon that follows the cursor while a bar slot is dragged.
struct DragGhost {
    bool operator==(const DragGhost&) const = default;
};

// --- Order saving ---

/// The spells of `order` in slot order: for each entry below the list's length, the list's
/// spell at that position; other entries are skipped.
[[nodiscard]] std::vector<content::SpellId> order_bar_spells(
    std::span<const std::uint64_t> order, std::span<const content::SpellId> spells);

/// The global names of `spells` in their order; none when one of them is not in the pack.
[[nodiscard]] std::optional<std::vector<std::string>> collect_names_by_id(
    std::vector<content::SpellId> spells, const content::Pack& pack);

}  // namespace vornhall::play
