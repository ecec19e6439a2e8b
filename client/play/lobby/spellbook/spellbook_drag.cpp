// Moving spells between the spellbook's entries and the bar's slots: press to pick up and
// press to put down, or drag and drop; Escape or a right press lets go. The ghost icon
// follows the cursor with the held or dragged spell.

#include "engine/app/state.hpp"

#include "client/base/states.hpp"
#include "client/play/shared/bar_state.hpp"
#include "client/play/hotbar/hotbar.hpp"
#include "client/play/lobby/spellbook/spellbook_internal.hpp"
#include "client/settings/settings.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/window.hpp"

namespace vornhall::play::spellbook_systems {

using namespace ecs;
using Mode = transform::Visibility::Mode;

namespace {

/// The ghost's side, px.
constexpr float ghost_side = 46.0f;

bool is_primary(ui::PointerButton button) { return button == ui::PointerButton::Primary; }

// These handlers are declared ahead because the attach functions below bind them before their
// definitions at the end of the file.
void press_bar_slot(Trigger<ui::Pointer<ui::Press>> press, const Place& target,
                    Res<TownBar> town, ResMut<Spellbook> book, Res<RealTime> real);
void press_book_entry(Trigger<ui::Pointer<ui::Press>> press, const Place& target,
                      ResMut<Spellbook> book, Res<RealTime> real);
void start_book_drag(Trigger<ui::Pointer<ui::DragStart>> start, content::SpellId spell,
                     ResMut<Spellbook> book);
void drop_spell(Trigger<ui::Pointer<ui::DragDrop>> drop, const Place& target, Res<TownBar> town,
                Res<Settings> settings, Res<input::InputState> input, Query<const Place&> places,
                Hierarchy tree, ResMut<Spellbook> book, Res<RealTime> real);
void end_spell_drag(Trigger<ui::Pointer<ui::DragEnd>> end, ResMut<Spellbook> book);

/// Attaches `drop_spell` and `end_spell_drag` for `target`.
void attach_drop_handlers(EntityCommands& entity, const Place& target);

}  // namespace

// Runs for each entity that gains a `SlotFrame`. A frame that is_bar_slot accepts gets a `Place`,
// which drop_spell later looks up to learn where a drag began, and the handlers that make it both
// a source and a target.
void mark_bar_slot(Trigger<OnAdd<SlotFrame>> added, Query<const SlotFrame&> frames,
                   Commands cmds) {
    const Maybe<const SlotFrame&> frame = frames.get(added.target());
    if (!frame || !is_bar_slot(frame->key)) {
        return;
    }
    const Place target = Place::bar_slot(frame->key);
    EntityCommands slot = cmds.entity(added.target());
    slot.insert(target);
    // The target is captured by value because the observer runs long after this function's local
    // is gone.
    slot.observe([target](Trigger<ui::Pointer<ui::Press>> press, Res<TownBar> town,
                          ResMut<Spellbook> book, Res<RealTime> real) {
        press_bar_slot(press, target, town, book, real);
    });
    attach_drop_handlers(slot, target);
}

// Unlike mark_bar_slot, this inserts no `Place`. A drag from the entry is recognised by drop_spell
// only if the entry, or something above it, already carries one.
void attach_entry_handlers(EntityCommands& entry, content::SpellId spell) {
    const Place target = Place::book(spell);
    entry.observe([target](Trigger<ui::Pointer<ui::Press>> press, ResMut<Spellbook> book,
                           Res<RealTime> real) { press_book_entry(press, target, book, real); });
    entry.observe([spell](Trigger<ui::Pointer<ui::DragStart>> start, ResMut<Spellbook> book) {
        start_book_drag(start, spell, book);
    });
    attach_drop_handlers(entry, target);
}

void spawn_ghost(Commands cmds) {
    ui::Node node;
    node.position_type = ui::PositionType::Absolute;
    node.width = ui::px(ghost_side);
    node.height = ui::px(ghost_side);
    // The ghost sits right under the cursor, so it has to be ignored by picking; otherwise it
    // would itself be hit in place of the slot below it. It starts hidden until move_ghost has a
    // spell and a cursor.
    cmds.spawn(node, ui::ImageNode{}, transform::Visibility{Mode::Hidden}, ui::GlobalZIndex{30},
               ui::Pickable::ignore(), Ghost{}, DespawnOnExit<InWorld>{InWorld{}},
               Name{"spell ghost"});
}

// Lets go of a picked-up spell without touching the bar. With nothing held it leaves the input
// alone, so Escape keeps its usual meaning.
void cancel_held_spell(ResMut<Spellbook> book, ResMut<input::InputState> input) {
    if (!book.get().held) {
        return;
    }
    const input::InputState& now = input.get();
    // Escape counts by physical key or by logical key, so a remapped keyboard works either way.
    const bool escape = now.keys.just_pressed(input::KeyCode::Escape) ||
                        now.logical_keys.just_pressed(input::named_key(input::NamedKey::Escape));
    if (escape) {
        // The key is taken so that the window keys, which run after this system, do not act on the
        // same press. A right press is not taken.
        consume_key_press(*input, input::KeyCode::Escape, input::NamedKey::Escape);
    } else if (!now.mouse_buttons.just_pressed(input::mouse_buttons::right)) {
        return;
    }
    book->held.reset();
    book->ghost.reset();
    book->dropped = false;
}

// While the button that placed a spell stays down, this clears the bar's own click and drag state
// in each run, so that the placing press does not also use or drag the slot under it.
void keep_placing_press_off_the_bar(ResMut<Spellbook> book, Res<input::InputState> input,
                                    ResMut<SlotClick> click, ResMut<Dragging> dragging) {
    if (!book.get().dropped) {
        return;
    }
    // NOTE: the drop handlers have seen the release by now; the placing gesture is over.
    if (!input->mouse_buttons.pressed(input::mouse_buttons::left)) {
        book->dropped = false;
        return;
    }
    if (click.get().pressed) {
        click->pressed.reset();
    }
    if (dragging.get().slot) {
        dragging->slot.reset();
    }
}

void move_ghost(Res<Spellbook> book, Res<input::InputState> input, OptRes<ui::UiSurface> surface,
                OptRes<ui::UiScale> scale, OptResMut<Icons> icons, OptRes<IconSource> source,
                OptRes<content::visuals::Visuals> visuals,
                Query<ui::Node&, ui::ImageNode&, transform::Visibility&, With<Ghost>> ghosts) {
    const std::optional<glm::vec2> physical = input->cursor_physical;
    // The upper bounds are exclusive: on a surface 1920 wide, x = 1919 is inside and x = 1920
    // hides the ghost.
    const bool has_cursor = physical && surface && physical->x >= 0.0f && physical->y >= 0.0f &&
                            physical->x < surface->size.x && physical->y < surface->size.y;
    const bool is_shown = has_cursor && book->ghost.has_value();
    // The fallback 0 is never looked up, since without a ghost spell the loop takes the hidden
    // branch.
    const content::SpellId spell = book->ghost.value_or(0);
    for (auto [node, image, visibility] : ghosts) {
        if (!is_shown) {
            if (visibility.get().mode != Mode::Hidden) {
                visibility->mode = Mode::Hidden;
            }
            continue;
        }
        if (icons && visuals) {
            // The icon lookup runs each frame while the ghost shows, so it bypasses change
            // detection to avoid flagging `Icons` as changed each time. Until the icon is ready
            // the node keeps its earlier image.
            const ImageAnswer icon = spell_icon_image(icons.bypass_change_detection(),
                                                      as_pointer(source), *visuals, spell);
            if (icon.state == ArtState::Ready && image.get().image != icon.image) {
                image->image = icon.image;
            }
        }
        const float factor = surface->scale_factor > 0.0f ? surface->scale_factor : 1.0f;
        const float ui_scale = scale && scale->value > 0.0f ? scale->value : 1.0f;
        // Node offsets are in UI units, so both scales are divided out. With a cursor at x = 960,
        // a factor of 2 and a UI scale of 1.25, logical x is 384 and the left edge is 361, which
        // centres the 46 px icon.
        const glm::vec2 logical = *physical / factor / ui_scale;
        node->left = ui::px(logical.x - ghost_side / 2.0f);
        node->top = ui::px(logical.y - ghost_side / 2.0f);
        if (visibility.get().mode != Mode::Inherited) {
            visibility->mode = Mode::Inherited;
        }
    }
}

namespace {

void press_bar_slot(Trigger<ui::Pointer<ui::Press>> press, const Place& target,
                    Res<TownBar> town, ResMut<Spellbook> book, Res<RealTime> real) {
    if (!is_primary(press->event.button) || !town->spells) {
        return;
    }
    // Called even when nothing is held, because it then clears `dropped` and so starts a fresh
    // gesture.
    drop_held_spell(*book, target, real->elapsed);
}

void press_book_entry(Trigger<ui::Pointer<ui::Press>> press, const Place& target,
                      ResMut<Spellbook> book, Res<RealTime> real) {
    if (!is_primary(press->event.button)) {
        return;
    }
    // With a spell already held, the press is the second half of a placement and does not pick up
    // this entry.
    if (book.get().held) {
        drop_held_spell(*book, target, real->elapsed);
        return;
    }
    book->held = target;
    book->dropped = false;
    book->ghost = target.spell;
}

// The press that came before the drag has usually put this entry in `held`. Clearing it turns the
// pick-up into a plain drag, so end_spell_drag can remove the ghost on release. A press that
// already placed a spell starts no drag.
void start_book_drag(Trigger<ui::Pointer<ui::DragStart>> start, content::SpellId spell,
                     ResMut<Spellbook> book) {
    if (!is_primary(start->event.button) || book.get().dropped) {
        return;
    }
    book->held.reset();
    book->ghost = spell;
}

void drop_spell(Trigger<ui::Pointer<ui::DragDrop>> drop, const Place& target, Res<TownBar> town,
                Res<Settings> settings, Res<input::InputState> input, Query<const Place&> places,
                Hierarchy tree, ResMut<Spellbook> book, Res<RealTime> real) {
    if (!is_primary(drop->event.button) || !town->spells || book.get().dropped) {
        return;
    }
    std::optional<Place> source;
    // The dragged entity may be a child such as an icon, so the walk goes up to the nearest
    // ancestor with a `Place`. Reaching the root without one means something other than a spell
    // was dragged.
    for (Entity at = drop->event.dragged; !at.is_null(); at = tree.parent(at)) {
        if (const Maybe<const Place&> found = places.get(at)) {
            source = *found;
            break;
        }
    }
    if (!source) {
        return;
    }
    const bool is_shift_held =
        input->keys.any_pressed({input::KeyCode::ShiftLeft, input::KeyCode::ShiftRight});
    // The lock covers only drags that start on a slot, and Shift overrides it. Spells from the
    // book can still be dropped on a locked bar.
    if (source->kind == Place::Kind::Slot && settings->interface.lock_action_bar &&
        !is_shift_held) {
        return;
    }
    // The rules run on a copy, so a drop that changes nothing leaves the book unwritten and does
    // not restart the save delay. Dragging slot 0 onto slot 1 turns {7, 9} into {9, 7} and marks
    // the bar dirty.
    std::vector<content::SpellId> bar = book.get().bar;
    if (place_spell(bar, *source, target)) {
        book->bar = std::move(bar);
        book->dirty = true;
        book->changed_at = real->elapsed;
    }
}

// Ends the gesture. drop_spell tests `dropped`, so it has to run before this on the same release.
// The ghost stays while a spell is held, as that spell still waits for a press.
void end_spell_drag(Trigger<ui::Pointer<ui::DragEnd>> /*end*/, ResMut<Spellbook> book) {
    book->dropped = false;
    if (!book.get().held) {
        book->ghost.reset();
    }
}

void attach_drop_handlers(EntityCommands& entity, const Place& target) {
    entity.observe([target](Trigger<ui::Pointer<ui::DragDrop>> drop, Res<TownBar> town,
                            Res<Settings> settings, Res<input::InputState> input,
                            Query<const Place&> places, Hierarchy tree, ResMut<Spellbook> book,
                            Res<RealTime> real) {
        drop_spell(drop, target, town, settings, input, places, tree, book, real);
    });
    entity.observe(end_spell_drag);
}

}  // namespace
}  // namespace vornhall::play::spellbook_systems
