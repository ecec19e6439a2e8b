/*
 * Shows the cooldowns of the fighter a dead player watches. The entities are spawned once, hidden,
 * on entering the world; after that each update reads the session, snapshot and pack into a single
 * `BarFrame`, and every widget loop draws from that value, so all parts of a slot agree within a
 * frame. A slot number is the only link between a widget and its data. The sweep and the countdown
 * share one stored cooldown, while charges are worked out from the kit's listed tick. Widgets are
 * compared before they are written, so an unchanged frame marks nothing as changed.
 */
#include "client/play/watched_bar/watched_bar.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "engine/app/state.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/input/cast_attempt.hpp"
#include "client/play/shared/clock.hpp"
#include "client/toolkit/cooldown_sweep.hpp"
#include "client/toolkit/hud_placement.hpp"
#include "client/toolkit/tooltip.hpp"
#include "content/pack/lookups.hpp"
#include "content/ticks.hpp"
#include "session/receive.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using transform::Visibility;

namespace watched {
namespace {

/// The edge of both rows' framed panel.
constexpr float row_frame = 30.0f;

/// What every slot reads in one frame, with each slot's spell (none: the slot shows nothing).
struct BarFrame {
    // Borrowed, like `kit`: they point into the loaded content and the newest snapshot, so a
    // `BarFrame` must not be kept past the update that read it. Neither is null once
    // `read_bar_frame` has answered.
    const content::Pack* pack = nullptr;
    const protocol::WatchedUnit* kit = nullptr;
    std::array<std::optional<content::SpellId>, slot_count> spells{};
    // Filled only where `spells` has a value at the same index; readers check the spell first.
    std::array<SlotCooldown, slot_count> cooldowns{};
    // What the fighter is casting, whether or not it stands in a slot.
    std::optional<content::SpellId> cast;
    // Server time in ticks with its fraction; 0 until the session's clock is synced.
    double now = 0.0;
};

std::optional<BarFrame> read_bar_frame(const online::NetState& net,
                                       const Spectating* spectating, const Content* content,
                                       UnknownContent& unknown);
Entity spawn_layer(Commands& cmds);
Entity spawn_row(Commands& cmds, Entity parent, bool is_first);
std::optional<content::SpellId> slot_spell(const protocol::WatchedUnit& kit,
                                           const protocol::UnitState* unit, std::size_t slot);
const protocol::SpellCooldown* cooldown_of(const protocol::WatchedUnit& kit,
                                           content::SpellId spell) noexcept;
std::uint64_t whole_ticks(double now) noexcept;
std::optional<content::SpellId> spell_at(const BarFrame& bar, std::uint64_t slot) noexcept;
render::Handle<render::Image> slot_icon(const BarFrame& bar, std::uint64_t slot, Icons& cache,
                                        const IconSource* source,
                                        const content::visuals::Visuals* visuals);
float slot_fraction(const BarFrame& bar, std::uint64_t slot) noexcept;
std::string slot_countdown(const BarFrame& bar, std::uint64_t slot);
std::string slot_charges(const BarFrame& bar, std::uint64_t slot);
void set_text(Mut<ui::Text>& text, std::string wanted);

}  // namespace
}  // namespace watched

// The update uses `UnknownContent` without a check, so the resource is created here. Running after
// `DeathSet` means that whatever that set changes is seen in the same frame, not one later.
void WatchedBarPlugin::build(App& app) const {
    app.init_resource<UnknownContent>()
        .add_systems(OnEnter{InWorld{}}, watched::spawn_watched_bar)
        .add_systems(Update, system(watched::update_watched_bar)
                                 .in_set(PlaySet::Present)
                                 .after(DeathSet{}));
}

namespace watched {

// --- Rules ---

SlotCooldown watched_slot_cooldown(const content::Pack& pack, const protocol::WatchedUnit& kit,
                                   std::optional<content::ClassId> unit_class,
                                   const protocol::UnitState* unit, content::SpellId spell,
                                   double now) {
    // A spell outside the pack counts as ready. Its total is one tick and not zero because
    // `slot_fraction` divides by it.
    const content::SpellEntry* entry = content::find_spell(pack, spell);
    if (entry == nullptr) {
        return SlotCooldown{0.0, 1.0 / content::ticks_per_second};
    }
    const double cooldown = static_cast<double>(entry->cooldown);
    double own = 0.0;
    // A spell the kit does not list is ready, so `own` stays 0.
    if (const protocol::SpellCooldown* listed = cooldown_of(kit, spell)) {
        // NOTE: the pair holds the tick all charges are back; the next one is back sooner.
        const double spare = static_cast<double>(std::max<std::uint8_t>(entry->charges, 1) - 1);
        // Nova, with 3 charges, a 300-tick cooldown and 1750 listed, has its next charge at 1750 -
        // 2 × 300 = 1150; at tick 1000 that is 150 ticks or 5 s. Doubles keep the subtraction from
        // wrapping when the spare cooldowns exceed the listed tick.
        const double next = std::max(static_cast<double>(listed->ready_at) - spare * cooldown, 0.0);
        own = std::max((next - now) / content::ticks_per_second, 0.0);
    }
    bool is_casting_with_time = false;
    // Without a unit, a cast or a pack entry for the cast spell, the fighter counts as not casting
    // with a cast time, and the global cooldown may show.
    if (unit != nullptr && unit->cast) {
        const content::SpellEntry* casting = content::find_spell(pack, unit->cast->spell);
        is_casting_with_time =
            casting != nullptr && casting->cast.kind == content::SpellCast::Kind::CastTime;
    }
    // A pet's spell leaves out its owner's global cooldown unless it works by the owner's sight.
    const bool shows_gcd = entry->triggers_gcd && (!entry->by_pet || entry->owner_sight) &&
                           !is_casting_with_time;
    // `kit.fourth` is the tick the global cooldown ends; one already past counts as 0.
    const double gcd =
        shows_gcd
            ? std::max((static_cast<double>(kit.fourth) - now) / content::ticks_per_second, 0.0)
            : 0.0;
    // Ties go to the spell's own cooldown, so with both at 0 the slot still gets a length, at
    // least one tick even for a spell without a cooldown.
    if (own >= gcd) {
        return SlotCooldown{own, std::max(cooldown, 1.0) / content::ticks_per_second};
    }
    // The total changes along with the remaining time, so the sweep runs over the global
    // cooldown's own length: 30 ticks left of 45 is two thirds, whatever the spell's cooldown.
    const std::uint32_t length = unit_global_cooldown(pack, unit_class, unit);
    return SlotCooldown{gcd, static_cast<double>(length) / content::ticks_per_second};
}

// `ready` is the tick at which all charges are back, not the next one; none means the spell is not
// listed and so is full.
std::uint32_t charges_left(std::uint8_t most, content::Ticks cooldown,
                           std::optional<std::uint32_t> ready, double now) noexcept {
    const std::uint64_t now_ticks = whole_ticks(now);
    // These checks also protect the arithmetic below: `ready` lies ahead, so the unsigned gap
    // cannot wrap, and the divisor is not zero.
    if (!ready || now_ticks >= *ready || cooldown == 0) {
        return most;
    }
    const std::uint64_t gap = *ready - now_ticks;
    // Rounded up, because a charge whose cooldown has partly run is still missing: a gap of 450
    // over 300 gives (450 + 299) / 300 = 2 missing, so 1 of 3 is left. The cap is the largest
    // number of charges `most` can hold.
    const std::uint64_t missing = std::min<std::uint64_t>((gap + cooldown - 1) / cooldown, 255);
    // Compared before subtracting, since the unsigned difference would wrap when more are missing
    // than the spell holds.
    return missing >= most ? 0 : static_cast<std::uint32_t>(most - missing);
}

// --- Building ---

void spawn_watched_bar(Commands cmds) {
    // The root, both rows and all cells hang below this layer, the only entity here that is given
    // `DespawnOnExit`.
    const Entity layer = spawn_layer(cmds);
    ui::Node root_style;
    root_style.position_type = ui::PositionType::Absolute;
    // Full width from the left edge with centred content keeps the pair of rows in the middle
    // whatever their widths.
    root_style.left = ui::px(0);
    root_style.bottom = ui::px(16);
    root_style.width = ui::percent(100);
    root_style.justify_content = ui::JustifyContent::Center;
    root_style.flex_direction = ui::FlexDirection::Row;
    // Hidden until an update finds a kit. The root spans the whole width, so it ignores the
    // pointer and leaves the space beside the rows free for what lies below.
    const Entity root = cmds.spawn(root_style, Visibility{Visibility::Mode::Hidden},
                                   ui::Pickable::ignore(), WatchedRow{})
                            .set_parent(layer)
                            .id();
    const Entity first = spawn_row(cmds, root, true);
    const Entity second = spawn_row(cmds, root, false);
    // Cells are laid out in spawn order, so counting up also fixes their places. Slots below
    // `first_extra` go to the first row, the extra spells and utilities to the second.
    for (std::uint64_t slot = 0; slot < slot_count; ++slot) {
        spawn_watched_slot(cmds, slot < first_extra ? first : second, slot);
    }
}

// Builds an empty cell with its icon, sweep, countdown and charge texts. Each piece carries the
// slot number itself, so the update finds it by query and no entity ids are kept.
void spawn_watched_slot(Commands& cmds, Entity row, std::uint64_t slot) {
    ui::Node cell_style;
    cell_style.width = ui::px(52);
    cell_style.height = ui::px(52);
    cell_style.margin.left = ui::px(3);
    cell_style.margin.right = ui::px(3);
    cell_style.border = ui::UiRect::all(ui::px(2));
    // The cell alone takes the pointer; its children ignore it, so hovering over the icon or a
    // text still reaches the cell that holds the `Tip`.
    EntityCommands cell =
        cmds.spawn(cell_style, ui::BorderColor::all(look::idle_border),
                   ui::BackgroundColor{look::cell}, Slot{slot}, Tip{},
                   ui::RelativeCursorPosition{});
    cell.set_parent(row);
    // Only extra cells can give up their room. They are numbered from 0 to match the kit's extra
    // list, so slot 9 becomes extra 1.
    if (slot >= first_extra && slot < first_utility) {
        cell.insert(BesideCell{slot - first_extra});
    }
    const Entity id = cell.id();

    // The order of the children is the order they are painted in: the sweep darkens the icon, and
    // the texts spawned after it stay readable on top.
    cmds.spawn(full_size_node(), ui::ImageNode{}, ui::Pickable::ignore(), SlotIcon{slot})
        .set_parent(id);
    cmds.spawn(full_size_node(), ui::BackgroundGradient{}, ui::Pickable::ignore(),
               SlotSweep{slot})
        .set_parent(id);
    const ui::TextShadow shadow{ui::srgba(0.0f, 0.0f, 0.0f, 0.9f), {1.0f, 1.0f}};
    ui::Node timer_style;
    timer_style.position_type = ui::PositionType::Absolute;
    timer_style.left = ui::px(0);
    timer_style.top = ui::px(14);
    timer_style.width = ui::percent(100);
    cmds.spawn(timer_style, ui::Text{std::string()},
               ui::TextFont{{}, 18.0f, ui::FontWeight::Normal}, ui::TextColor{ui::white}, shadow,
               ui::TextLayout{ui::Justify::Center, ui::LineBreak::NoWrap}, ui::Pickable::ignore(),
               SlotTimer{slot})
        .set_parent(id);
    ui::Node charges_style;
    charges_style.position_type = ui::PositionType::Absolute;
    charges_style.right = ui::px(3);
    charges_style.bottom = ui::px(1);
    cmds.spawn(charges_style, ui::Text{std::string()},
               ui::TextFont{{}, 12.0f, ui::FontWeight::Normal}, ui::TextColor{ui::white}, shadow,
               ui::Pickable::ignore(), SlotCharges{slot})
        .set_parent(id);
}

// --- Each frame ---

void update_watched_bar(NonSend<online::NetState> net, OptRes<Spectating> spectating, IconArt art,
                        OptRes<Settings> settings, WatchedWidgets widgets) {
    // `UnknownContent` is handed over mutably each frame, so change detection is bypassed to keep
    // a frame that tells nothing new from counting as a write.
    const std::optional<BarFrame> bar =
        read_bar_frame(*net, as_pointer(spectating), as_pointer(art.content),
                       art.unknown.bypass_change_detection());
    // Has to come before the early return, or the bar would stay on screen once there is nothing
    // to read.
    for (auto [row, visibility] : widgets.rows) {
        visibility.set_if_neq(
            Visibility{bar ? Visibility::Mode::Inherited : Visibility::Mode::Hidden});
    }
    if (!bar) {
        return;
    }
    for (auto [slot, border, tip] : widgets.slots) {
        const std::optional<content::SpellId> spell = spell_at(*bar, slot.slot);
        // The test for a spell is needed because two empty optionals are equal: without it every
        // empty slot would turn gold while the fighter casts nothing.
        const ui::Color color = spell && spell == bar->cast ? look::cast_border : look::idle_border;
        border.set_if_neq(ui::BorderColor::all(color));
        tip.set_if_neq(spell ? Tip{tip::Spell{*spell}} : Tip{});
    }
    // NOTE: the image cache is a memo nobody watches.
    Icons& cache = art.icons.bypass_change_detection();
    for (auto [icon, image] : widgets.icons_of) {
        const render::Handle<render::Image> wanted =
            slot_icon(*bar, icon.slot, cache, as_pointer(art.source), as_pointer(art.visuals));
        // A valid handle is left to `shows_image`, which also knows the sharp images, so a plain
        // difference between the handles is not taken as a reason to write. The empty handle is
        // compared directly.
        const bool is_shown = wanted.is_valid()
                                  ? shows_image(as_pointer(art.sharp), image.get().image, wanted)
                                  : image.get().image == wanted;
        if (!is_shown) {
            image->image = wanted;
        }
    }
    for (auto [sweep, gradient] : widgets.sweeps) {
        const float fraction = slot_fraction(*bar, sweep.slot);
        // `get()` only reads, while `->` marks the component as changed, so the arrow is used only
        // once a difference is known.
        if (!is_cooldown_sweep(gradient.get().gradients, fraction, sweep_look::dark_tint)) {
            write_cooldown_sweep(gradient->gradients, fraction, sweep_look::dark_tint);
        }
    }
    // Missing settings count as numbers on. The choice covers countdowns only; charge numbers
    // always follow the kit.
    const bool shows_numbers = !settings || settings->interface.cooldown_numbers;
    for (auto [timer, text] : widgets.timers) {
        set_text(text, shows_numbers ? slot_countdown(*bar, timer.slot) : std::string());
    }
    for (auto [count, text] : widgets.charges) {
        set_text(text, slot_charges(*bar, count.slot));
    }
    // Goes by the length of the kit's list, so an extra spell the pack lacks keeps an empty cell
    // while cells past the list give up their room. With two extra spells, extras 2 and 3 vanish
    // and the row shrinks.
    for (auto [cell, node] : widgets.beside) {
        const ui::Display display =
            cell.extra < bar->kit->extra.size() ? ui::Display::Flex : ui::Display::None;
        if (node.get().display != display) {
            node->display = display;
        }
    }
}

namespace {

/// The watched fighter's kit in the newest snapshot with what its slots show; none without a
/// session, a snapshot, a pack, a watched fighter or its kit.
std::optional<BarFrame> read_bar_frame(const online::NetState& net,
                                       const Spectating* spectating, const Content* content,
                                       UnknownContent& unknown) {
    const session::GameSession* session = session_of(net);
    if (session == nullptr || spectating == nullptr || !spectating->watched || content == nullptr ||
        !content->pack) {
        return std::nullopt;
    }
    const FrameView view = frame_view(session, std::nullopt, std::nullopt);
    if (view.newest == nullptr) {
        return std::nullopt;
    }
    const std::uint16_t watched = *spectating->watched;
    // The snapshot may carry kits of several units, so the watched one is picked by its unit id.
    const auto found =
        std::ranges::find(view.newest->watched, watched, &protocol::WatchedUnit::unit);
    if (found == view.newest->watched.end()) {
        return std::nullopt;
    }
    BarFrame bar;
    bar.pack = content->pack.get();
    bar.kit = &*found;
    // The unit may be absent although its kit is there; then the bar has no cast and no utilities
    // but still shows the kit's own spells. The class comes from the roster, not from the unit.
    const protocol::UnitState* unit = view.unit(watched);
    const protocol::RosterEntry* entry = view.entry(watched);
    const std::optional<content::ClassId> unit_class =
        entry != nullptr ? entry->class_id : std::nullopt;
    const auto [is_synced, ticks] = session::server_tick_now(*session, clock_now(net));
    bar.now = is_synced ? ticks : 0.0;
    if (unit != nullptr && unit->cast) {
        bar.cast = unit->cast->spell;
    }
    // Every slot is settled here once, so the sweep and the countdown cannot disagree about the
    // time or the rule.
    for (std::size_t slot = 0; slot < slot_count; ++slot) {
        const std::optional<content::SpellId> spell = slot_spell(*bar.kit, unit, slot);
        // NOTE: a spell the pack does not hold leaves its slot empty (logged once).
        if (!spell || checked_spell(*bar.pack, *spell, &unknown) == nullptr) {
            continue;
        }
        bar.spells[slot] = spell;
        bar.cooldowns[slot] =
            watched_slot_cooldown(*bar.pack, *bar.kit, unit_class, unit, *spell, bar.now);
    }
    return bar;
}

/// A clear full-screen layer that goes when the world is left. (The UI layer lays a root out
/// over the whole surface, so the bar is placed by its edges inside a layer of its own.)
Entity spawn_layer(Commands& cmds) {
    // The layer covers the whole surface, so it must ignore the pointer or it would catch it for
    // everything beneath.
    return cmds.spawn(full_size_node(), ui::Pickable::ignore(), DespawnOnExit<InWorld>{InWorld{}})
        .id();
}

/// The first row moves with the action bar's layout offset; the second sits beside it.
Entity spawn_row(Commands& cmds, Entity parent, bool is_first) {
    ui::Node style;
    style.padding = ui::UiRect::all(ui::px(5));
    if (!is_first) {
        style.margin.left = ui::px(8);
    }
    EntityCommands row = cmds.spawn(style, Backdrop{row_frame});
    row.set_parent(parent);
    if (is_first) {
        row.insert(HudMovable{HudPart::Hotbar});
    }
    return row.id();
}

// Maps one run of slot numbers onto three lists: the kit's bar spells, its extra spells and the
// unit's utilities. Slot 9 is `extra[1]` and slot 12 is `utilities[0]`. A list shorter than its
// range leaves the rest empty, and entries beyond the range are not shown.
std::optional<content::SpellId> slot_spell(const protocol::WatchedUnit& kit,
                                           const protocol::UnitState* unit, std::size_t slot) {
    if (slot < first_extra) {
        return slot < kit.bar.size() ? std::optional(kit.bar[slot]) : std::nullopt;
    }
    if (slot < first_utility) {
        const std::size_t n = slot - first_extra;
        return n < kit.extra.size() ? std::optional(kit.extra[n]) : std::nullopt;
    }
    const std::size_t n = slot - first_utility;
    return unit != nullptr && n < unit->utilities.size()
               ? std::optional(unit->utilities[n].spell)
               : std::nullopt;
}

// Answers the first entry for the spell, pointing into the kit, or null when none is listed, which
// callers take as ready with full charges.
const protocol::SpellCooldown* cooldown_of(const protocol::WatchedUnit& kit,
                                           content::SpellId spell) noexcept {
    const auto found = std::ranges::find(kit.cooldowns, spell, &protocol::SpellCooldown::spell);
    return found != kit.cooldowns.end() ? &*found : nullptr;
}

/// The slot's spell, none for a slot without one (or out of range).
std::optional<content::SpellId> spell_at(const BarFrame& bar, std::uint64_t slot) noexcept {
    // The number comes from a component, so it is checked before it indexes the array.
    return slot < slot_count ? bar.spells[slot] : std::nullopt;
}

/// The slot spell's icon; the empty image without a spell, a look or a ready icon.
render::Handle<render::Image> slot_icon(const BarFrame& bar, std::uint64_t slot, Icons& cache,
                                        const IconSource* source,
                                        const content::visuals::Visuals* visuals) {
    const std::optional<content::SpellId> spell = spell_at(bar, slot);
    if (!spell || visuals == nullptr) {
        return {};
    }
    const ImageAnswer answer = spell_icon_image(cache, source, *visuals, *spell);
    // An icon that is not ready shows as empty for now; the update asks again each frame, so it
    // appears once it is.
    return answer.state == ArtState::Ready ? answer.image : render::Handle<render::Image>{};
}

/// The share of the slot's cooldown still to run; 0 without a spell.
float slot_fraction(const BarFrame& bar, std::uint64_t slot) noexcept {
    // Also keeps an out-of-range slot from indexing `cooldowns`, as `spell_at` answers none for
    // one.
    if (!spell_at(bar, slot)) {
        return 0.0f;
    }
    const SlotCooldown& cooldown = bar.cooldowns[slot];
    // The trinket with 3 s left of 120 s gives 0.025.
    return static_cast<float>(cooldown.remaining / cooldown.total);
}

/// The countdown of a slot whose spell has 1.5 s or more to go; else empty.
std::string slot_countdown(const BarFrame& bar, std::uint64_t slot) {
    // The spell is tested first, so `cooldowns` is read only for a valid, filled slot.
    if (!spell_at(bar, slot) || bar.cooldowns[slot].remaining < look::least_countdown) {
        return {};
    }
    return format_countdown(static_cast<float>(bar.cooldowns[slot].remaining));
}

/// The charges left of a slot whose spell holds more than one; else empty.
std::string slot_charges(const BarFrame& bar, std::uint64_t slot) {
    const std::optional<content::SpellId> spell = spell_at(bar, slot);
    const content::SpellEntry* entry = spell ? content::find_spell(*bar.pack, *spell) : nullptr;
    if (entry == nullptr || entry->charges <= 1) {
        return {};
    }
    // Passes on the listed tick as it is, since `charges_left` counts back from the moment all
    // charges are in. The stored cooldown will not do here: it is already reduced to the next
    // charge.
    const protocol::SpellCooldown* listed = cooldown_of(*bar.kit, *spell);
    return std::to_string(
        charges_left(entry->charges, entry->cooldown,
                     listed != nullptr ? std::optional(listed->ready_at) : std::nullopt, bar.now));
}

// Reads through `get()` and writes only a different text, so a steady countdown does not mark its
// text as changed.
void set_text(Mut<ui::Text>& text, std::string wanted) {
    if (text.get().value != wanted) {
        text->value = std::move(wanted);
    }
}

/// Server time cut to whole ticks, at least 0, saturating.
std::uint64_t whole_ticks(double now) noexcept {
    // The largest 64-bit integer rounds up to 2^64 as a double, so `>=` below catches each value
    // that would not fit, and the cast stays defined.
    constexpr double most = static_cast<double>(std::numeric_limits<std::uint64_t>::max());
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(now > 0.0)) {
        return 0;
    }
    return now >= most ? std::numeric_limits<std::uint64_t>::max()
                       : static_cast<std::uint64_t>(now);
}

}  // namespace
}  // namespace watched
}  // namespace vornhall::play
