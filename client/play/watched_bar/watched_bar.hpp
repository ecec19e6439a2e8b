#pragma once
// The watched fighter's cooldowns: while the dead player watches a teammate (the death view's
// `Spectating`), a bar at the bottom centre shows that fighter's spells as its own action bar
// does: one icon per spell with a dark sweep, a countdown and the charges left, a gold border
// on the spell being cast, and the spell's tooltip. The first row (eight bar spells) moves
// with the action bar's layout offset; a second row holds the extra spells (a cell each, only
// while the fighter has that many) and the utilities.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/app/app.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/death/death.hpp"
#include "client/play/shared/frame_view.hpp"
#include "client/play/shared/icon_art.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/settings/settings.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/tooltip.hpp"
#include "client/toolkit/ui.hpp"
#include "protocol/snapshot.hpp"

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online

namespace vornhall::play {

/// Adds `spawn_watched_bar` on entering `InWorld` (the bar goes with the world) and
/// `update_watched_bar` in `PlaySet::Present`, after `DeathSet` so it follows this frame's
/// watched unit. Content ids the bar cannot show are logged once through `UnknownContent`.
struct WatchedBarPlugin {
    void build(ecs::App& app) const;
};

namespace watched {

/// The slots: eight of the action bar, four extra spells, four utilities.
inline constexpr std::size_t slot_count = 16;
inline constexpr std::size_t first_extra = 8;
inline constexpr std::size_t first_utility = 12;

namespace look {
inline constexpr ui::Color cast_border = ui::srgba(1.0f, 0.85f, 0.35f, 1.0f);
inline constexpr ui::Color idle_border = ui::srgba(0.0f, 0.0f, 0.0f, 0.9f);
inline constexpr ui::Color cell = ui::srgba(0.0f, 0.0f, 0.0f, 0.55f);
/// Remaining times below this many seconds show no countdown.
inline constexpr double least_countdown = 1.5;
}  // namespace look

/// On the bar's root row (shown while a watched fighter has a kit in the newest snapshot).
struct WatchedRow {
    bool operator==(const WatchedRow&) const = default;
};

/// On a slot's cell (with its border colour and `Tip`).
struct Slot {
    std::uint64_t slot = 0;
    bool operator==(const Slot&) const = default;
};

/// On a slot's icon.
struct SlotIcon {
    std::uint64_t slot = 0;
    bool operator==(const SlotIcon&) const = default;
};

/// On a slot's sweep overlay.
struct SlotSweep {
    std::uint64_t slot = 0;
    bool operator==(const SlotSweep&) const = default;
};

/// On a slot's countdown text.
struct SlotTimer {
    std::uint64_t slot = 0;
    bool operator==(const SlotTimer&) const = default;
};

/// On a slot's charges text.
struct SlotCharges {
    std::uint64_t slot = 0;
    bool operator==(const SlotCharges&) const = default;
};

/// On the cells of the extra spells: the extra spell's number, 0 to 3. A cell takes room only
/// while the fighter has that many extra spells.
struct BesideCell {
    std::uint64_t extra = 0;
    bool operator==(const BesideCell&) const = default;
};

/// A slot's cooldown: seconds left and the whole length it counts down from.
struct SlotCooldown {
    double remaining = 0.0;
    double total = 0.0;
    bool operator==(const SlotCooldown&) const = default;
};

/// The cooldown a slot of `spell` shows at server time `now` (fractional ticks): the spell's
/// own (until its next charge is back) or the fighter's global cooldown, whichever is longer.
/// The global cooldown shows only for a spell that starts it, is not the pet's (unless it
/// uses its owner's sight) and while the fighter casts nothing with a cast time (a channel
/// does not hide it); it counts down from `unit_global_cooldown` of the fighter. A spell the
/// pack does not hold has no cooldown.
[[nodiscard]] SlotCooldown watched_slot_cooldown(const content::Pack& pack,
                                                 const protocol::WatchedUnit& kit,
                                                 std::optional<content::ClassId> unit_class,
                                                 const protocol::UnitState* unit,
                                                 content::SpellId spell, double now);

/// The charges left of a spell holding up to `most` that are all back at `ready` (none: not
/// cooling down), each taking `cooldown` ticks, at server time `now`: `most` less the
/// charges still to come back, at least 0.
[[nodiscard]] std::uint32_t charges_left(std::uint8_t most, content::Ticks cooldown,
                                         std::optional<std::uint32_t> ready,
                                         double now) noexcept;

/// Builds the bar, hidden, in a layer that goes when the world is left.
void spawn_watched_bar(ecs::Commands cmds);

/// Spawns slot `slot`'s cell with its icon, sweep, countdown and charges under `row`.
void spawn_watched_slot(ecs::Commands& cmds, ecs::Entity row, std::uint64_t slot);


/// The bar's widgets: rows, slots, icons, sweeps, timers, charges and the cells beside.
struct WatchedWidgets : ecs::ParamGroup {
    ecs::Query<const WatchedRow&, transform::Visibility&> rows;
    ecs::Query<const Slot&, ui::BorderColor&, Tip&> slots;
    ecs::Query<const SlotIcon&, ui::ImageNode&> icons_of;
    ecs::Query<const SlotSweep&, ui::BackgroundGradient&> sweeps;
    ecs::Query<const SlotTimer&, ui::Text&> timers;
    ecs::Query<const SlotCharges&, ui::Text&> charges;
    ecs::Query<const BesideCell&, ui::Node&> beside;
};

/// Shows the bar while the watched fighter has a kit in the newest snapshot and fills its
/// slots; hides it otherwise and leaves the rest as it was.
void update_watched_bar(ecs::NonSend<online::NetState> net, ecs::OptRes<Spectating> spectating,
                        IconArt art, ecs::OptRes<Settings> settings, WatchedWidgets widgets);

}  // namespace watched
}  // namespace vornhall::play
