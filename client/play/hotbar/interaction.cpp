// The pointer side of the bar: clicks recorded for the input to cast, bar slots dragged onto
// one another, the ghost icon following the cursor during a drag, and the innate box's cells.

#include <optional>

#include "engine/input/input_state.hpp"

#include "client/online/net_state.hpp"
#include "client/play/hotbar/hotbar_internal.hpp"
#include "client/play/shared/playing_as.hpp"
#include "client/play/shared/kit.hpp"
#include "client/play/shared/shared.hpp"
#include "client/settings/settings.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "content/talents/hero_build.hpp"

namespace vornhall::play::detail {

using namespace ecs;

namespace {

bool is_shift_held(const input::InputState& input) {
    return input.keys.any_pressed({input::KeyCode::ShiftLeft, input::KeyCode::ShiftRight});
}

/// Whether the bar's lock lets slots be dragged now: unlocked, or either Shift held.
bool is_unlocked(const Settings& settings, const input::InputState& input) {
    // Shift counts only while it is held. Both the drag's start and the drop ask this, so on a
    // locked bar letting go of Shift in mid-drag makes the drop do nothing.
    return !settings.interface.lock_action_bar || is_shift_held(input);
}

/// The spell the dragged slot shows, as the ghost shows it (no stealth swap).
std::optional<content::SpellId> dragged_spell(const session::GameSession* session,
                                              const Dragging& dragging, const HotbarOrder& order,
                                              const TownBar& town);

// Compares through `get()` and writes through `->` only on a difference, so a value that stays the
// same isn't marked as changed on each run.
template <class Visible>
void show(Visible& visibility, transform::Visibility::Mode mode) {
    if (visibility.get().mode != mode) {
        visibility->mode = mode;
    }
}

// The same guard as in `show`, for a node's `display`.
template <class Laid>
void lay(Laid& node, ui::Display display) {
    if (node.get().display != display) {
        node->display = display;
    }
}

}  // namespace

void press_slot(Trigger<ui::Pointer<ui::Press>> press, SlotNumber key, ResMut<SlotClick> click) {
    // A press only notes where it began; nothing counts as a click until `release_slot` finds the
    // same key.
    if (press->event.button == ui::PointerButton::Primary) {
        click->pressed = key;
    }
}

void release_slot(Trigger<ui::Pointer<ui::Release>> release, SlotNumber key,
                  ResMut<SlotClick> click) {
    if (release->event.button != ui::PointerButton::Primary) {
        return;
    }
    const std::optional<SlotNumber> pressed = click->pressed;
    // Cleared before the comparison, so a primary release on a slot uses the press up whether or
    // not it matches: pressing slot 3 and releasing on slot 5 gives no click and leaves nothing
    // behind for a later release.
    click->pressed.reset();
    if (pressed == key) {
        click->clicked = key;
    }
}

void start_slot_drag(Trigger<ui::Pointer<ui::DragStart>> start, SlotNumber key,
                     Res<Settings> settings, Res<input::InputState> input,
                     ResMut<Dragging> dragging) {
    if (start->event.button != ui::PointerButton::Primary || !is_bar_slot(key) ||
        !is_unlocked(*settings, *input)) {
        return;
    }
    // Only the ghost reads this. `drop_on_slot` finds its source from the dragged entity instead,
    // so the swap doesn't depend on whether the drag's end is handled before or after the drop.
    dragging->slot = key;
}

void end_slot_drag(Trigger<ui::Pointer<ui::DragEnd>> /*end*/, ResMut<Dragging> dragging) {
    // Clears the slot without asking where the drag ended, so the ghost also goes away when no
    // swap took place.
    dragging->slot.reset();
}

void drop_on_slot(Trigger<ui::Pointer<ui::DragDrop>> drop, SlotNumber key, Res<TownBar> town,
                  Res<Settings> settings, Res<input::InputState> input,
                  Query<const SlotFrame&> frames, Hierarchy tree, ResMut<HotbarOrder> order,
                  ResMut<OrderSave> save, OptRes<PlayingAs> playing, NonSend<online::NetState> net,
                  Res<Content> content) {
    // NOTE: in the town the character builds own drops onto the bar.
    if (town->spells || !is_unlocked(*settings, *input)) {
        return;
    }
    std::optional<SlotNumber> source;
    // The dragged entity may be a child of the slot, so this climbs the parents to the nearest
    // slot frame. Something dragged from outside the bar reaches the root without a source and is
    // ignored below.
    for (Entity at = drop->event.dragged; !at.is_null(); at = tree.parent(at)) {
        if (auto found = frames.get(at)) {
            source = found->key;
            break;
        }
    }
    // A slot dropped on itself stops here too, so it queues no save.
    if (!source || drop->event.button != ui::PointerButton::Primary || *source == key ||
        !is_bar_slot(*source) || !is_bar_slot(key)) {
        return;
    }
    std::vector<std::uint64_t>& entries = order->order;
    // Positions in the spell list change places, not the spells themselves. From 0 1 2 3 4 5 6 7,
    // dropping slot 2 on slot 5 gives 0 1 5 3 4 2 6 7. Both indices are checked because the
    // order's length isn't fixed by its type.
    if (*source < entries.size() && key < entries.size()) {
        std::swap(entries[*source], entries[key]);
    }
    // Has to follow the swap, since the saved names are read from the new order. A second drop
    // before the first is sent replaces the pending one, so the latest order wins.
    queue_order_save(order.get(), as_pointer(playing), session_of(*net), content->pack.get(),
                     save.bypass_change_detection());
}

void move_drag_ghost(
    NonSend<online::NetState> net, GhostBar bar, Res<input::InputState> input, GhostArt art,
    Query<const DragGhost&, ui::Node&, ui::ImageNode&, transform::Visibility&> ghosts) {
    const std::optional<content::SpellId> spell =
        dragged_spell(session_of(*net), *bar.dragging, *bar.order, *bar.town);
    const std::optional<glm::vec2> cursor = input->cursor_logical();
    for (auto [ghost, node, image, visibility] : ghosts) {
        if (!spell || !cursor) {
            show(visibility, transform::Visibility::Mode::Hidden);
            continue;
        }
        // Runs for each frame of a drag, so the icon store is reached without marking it as
        // changed.
        const ImageAnswer icon = spell_icon_image(art.icons.bypass_change_detection(),
                                                  as_pointer(art.source), *art.visuals, *spell);
        // Until the icon is ready the ghost keeps the image it already had.
        if (icon.state == ArtState::Ready && image.get().image != icon.image) {
            image->image = icon.image;
        }
        // The cursor is in logical pixels while node positions are multiplied by the interface
        // scale, hence the division. The 22 comes off afterwards, in unscaled units: a cursor at
        // 300 with scale 1.5 gives 200 - 22 = 178.
        const ui::Val left = ui::px(cursor->x / art.scale->value - 22.0f);
        const ui::Val top = ui::px(cursor->y / art.scale->value - 22.0f);
        if (node.get().left != left || node.get().top != top) {
            node->left = left;
            node->top = top;
        }
        show(visibility, transform::Visibility::Mode::Inherited);
    }
}

void show_innate_cells(OptRes<Kit> kit, Query<const OpenerCell&, ui::Node&> openers,
                       Query<const InnateCell&, ui::Node&> cells,
                       Query<const InnateBox&, transform::Visibility&> boxes) {
    // Without a resolved loadout the cells and the box stay as they were.
    if (!kit || !kit->loadout) {
        return;
    }
    const content::ResolvedBuild& hero = *kit->loadout;
    for (auto [opener, node] : openers) {
        lay(node, hero.opener ? ui::Display::Flex : ui::Display::None);
    }
    for (auto [cell, node] : cells) {
        // With two class abilities, cells 0 and 1 are laid out and cell 2 is taken out of the
        // layout, leaving no gap.
        lay(node, cell.index < hero.innate.size() ? ui::Display::Flex : ui::Display::None);
    }
    // Utility slots aren't laid out here, yet a hero with utilities alone still gets the box.
    const bool has_any = hero.opener || !hero.innate.empty() || !hero.utilities.empty();
    for (auto [box, visibility] : boxes) {
        show(visibility, has_any ? transform::Visibility::Mode::Inherited
                                 : transform::Visibility::Mode::Hidden);
    }
}

namespace {

std::optional<content::SpellId> dragged_spell(const session::GameSession* session,
                                              const Dragging& dragging, const HotbarOrder& order,
                                              const TownBar& town) {
    if (!dragging.slot || session == nullptr) {
        return std::nullopt;
    }
    const std::vector<content::SpellId>* bar = seated_bar(*session);
    if (bar == nullptr) {
        return std::nullopt;
    }
    const SlotNumber slot = *dragging.slot;
    // The town's list is already in slot order, so it is indexed directly and takes precedence
    // over the match's order.
    if (town.spells) {
        return slot < town.spells->size() ? std::optional((*town.spells)[slot]) : std::nullopt;
    }
    // Two lookups, two checks: the slot must lie within the order, and the position found there
    // within the spell list. If slot 2 holds position 5 and the list has only four spells, there
    // is no spell and the ghost stays hidden.
    if (slot >= order.order.size() || order.order[slot] >= bar->size()) {
        return std::nullopt;
    }
    return (*bar)[order.order[slot]];
}

}  // namespace
}  // namespace vornhall::play::detail
