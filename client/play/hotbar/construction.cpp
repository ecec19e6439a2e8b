// The bar's entity tree, built on each entry into the world: a clear full-screen layer whose
// bottom row holds the bar box and the innate box, and a second layer with the drag ghost.
// Also the resets of the bar's resources.

#include <array>
#include <string>
#include <variant>

#include "engine/app/state.hpp"

#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/death/death.hpp"
#include "client/play/hotbar/hotbar_internal.hpp"
#include "client/play/menu/menu.hpp"
#include "client/play/shared/keeps_columns_clear.hpp"
#include "client/toolkit/hud_placement.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/tooltip.hpp"
#include "client/toolkit/ui.hpp"
#include "client/play/shared/floating_labels.hpp"
#include "session/session.hpp"

namespace vornhall::play::detail {

using namespace ecs;
using Mode = transform::Visibility::Mode;

namespace {

/// The framed panel of both boxes.
constexpr float box_frame = 30.0f;
/// The key label's outline copies, offsets in px.
constexpr std::array<std::array<float, 2>, 8> outline_offsets{{
    {-1.0f, -1.0f}, {0.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 0.0f},
    {1.0f, 0.0f}, {-1.0f, 1.0f}, {0.0f, 1.0f}, {1.0f, 1.0f},
}};
/// The innate box's slots, in the order they sit: opener, class abilities, utilities.
constexpr std::array<SlotNumber, 6> innate_order{13, 8, 9, 10, 11, 12};

Entity spawn_layer(Commands& cmds);
Entity spawn_box(Commands& cmds, Entity parent, HudPart part);
void spawn_drag_ghost(Commands& cmds);
menu::KeyTarget key_target_of(SlotNumber key);
Entity spawn_overlay(Commands& cmds, Entity frame);
Entity spawn_label_text(Commands& cmds, Entity parent, float size);
void spawn_key_box(Commands& cmds, Entity frame, SlotNumber key);

}  // namespace

// Spawn order decides the layout: the bar box comes first and so sits left of the innate box, and
// the slots fill each box from left to right in the order of their loops.
void spawn_action_bar(Commands cmds) {
    const Entity layer = spawn_layer(cmds);
    ui::Node row_node;
    row_node.position_type = ui::PositionType::Absolute;
    row_node.left = ui::px(0);
    row_node.bottom = ui::px(16);
    // The row spans the screen so that both boxes are centred together as one group. It ignores
    // the pointer, since it also covers the empty space on either side of them.
    row_node.width = ui::percent(100);
    row_node.justify_content = ui::JustifyContent::Center;
    const Entity row = cmds.spawn(row_node, ui::Pickable::ignore()).set_parent(layer).id();

    const Entity bar = spawn_box(cmds, row, HudPart::Hotbar);
    for (SlotNumber key = 0; key < slot_keys::bar_slots; ++key) {
        spawn_slot(bar, cmds, key);
    }
    const Entity innate = spawn_box(cmds, row, HudPart::UtilityBar);
    // Starts hidden, and all six slots are spawned regardless of what the hero's kit holds. A
    // missing spell is therefore a matter for the systems that update the cells, not for this
    // construction.
    cmds.entity(innate).insert(InnateBox{}, transform::Visibility{Mode::Hidden});
    // Position and slot number differ here: slot 13 is leftmost, followed by 8 to 12.
    for (SlotNumber key : innate_order) {
        spawn_slot(innate, cmds, key);
    }
    spawn_drag_ghost(cmds);
}

// The frame entity carries the pointer handlers, the key target and the tip, while its children
// carry the visible parts. Each child repeats `key` in its own component, so a system can update
// it without walking up to the frame. Children are spawned from back to front: icon, sweep, light,
// glow, key label, timer, charges. Reordering them changes what covers what.
void spawn_slot(Entity parent, Commands& cmds, SlotNumber key) {
    ui::Node frame_node;
    frame_node.width = ui::px(52);
    frame_node.height = ui::px(52);
    // Margins do not collapse, so neighbouring frames stand 3 + 3 = 6 px apart and each slot takes
    // 52 + 6 = 58 px of its box.
    frame_node.margin.left = ui::px(3);
    frame_node.margin.right = ui::px(3);
    frame_node.border = ui::UiRect::all(ui::px(2));
    EntityCommands frame_commands = cmds.spawn(
        frame_node, ui::BorderColor::all(bar_look::plain_border),
        ui::BackgroundColor{ui::srgba(0.0f, 0.0f, 0.0f, 0.55f)}, SlotFrame{key}, SlotFx{},
        ui::UiTransform{}, ui::Interaction::None, key_target_of(key), Tip{},
        ui::RelativeCursorPosition{});
    frame_commands.set_parent(parent);
    // The marker holds an index within its group, not the slot number: slot 9 gets InnateCell{1}
    // and slot 12 gets UtilitySlot{1}. Slots 0 to 7 match no branch and carry only their
    // SlotFrame.
    if (key >= slot_keys::first_class_ability && key < slot_keys::first_utility) {
        frame_commands.insert(InnateCell{key - slot_keys::first_class_ability});
    } else if (key == slot_keys::opener) {
        frame_commands.insert(OpenerCell{});
    } else if (key >= slot_keys::first_utility && key < slot_keys::opener) {
        frame_commands.insert(UtilitySlot{key - slot_keys::first_utility});
    }
    // The handlers outlive this call, so they capture `key` by value; a reference would dangle.
    // Press and release meet only through the shared SlotClick resource.
    frame_commands.observe([key](Trigger<ui::Pointer<ui::Press>> press, ResMut<SlotClick> click) {
        press_slot(press, key, click);
    });
    frame_commands.observe(
        [key](Trigger<ui::Pointer<ui::Release>> release, ResMut<SlotClick> click) {
            release_slot(release, key, click);
        });
    frame_commands.observe([key](Trigger<ui::Pointer<ui::DragStart>> start,
                                 Res<Settings> settings, Res<input::InputState> input,
                                 ResMut<Dragging> dragging) {
        start_slot_drag(start, key, settings, input, dragging);
    });
    // Here `key` is the slot being dropped on, whereas the drag start handler above captured the
    // slot where the drag began.
    frame_commands.observe(
        [key](Trigger<ui::Pointer<ui::DragDrop>> drop, Res<TownBar> town, Res<Settings> settings,
              Res<input::InputState> input, Query<const SlotFrame&> frames, Hierarchy tree,
              ResMut<HotbarOrder> order, ResMut<OrderSave> save, OptRes<PlayingAs> playing,
              NonSend<online::NetState> net, Res<Content> content) {
            drop_on_slot(drop, key, town, settings, input, frames, tree, order, save, playing, net,
                         content);
        });
    // Ending a drag does not depend on the slot, so this handler is attached without a key.
    frame_commands.observe(end_slot_drag);
    const Entity frame = frame_commands.id();

    cmds.entity(spawn_overlay(cmds, frame)).insert(ui::ImageNode{}, SlotIcon{key});
    cmds.entity(spawn_overlay(cmds, frame)).insert(ui::BackgroundGradient{}, SlotSweep{key});
    // The light and the glow lie over the icon and the sweep, so they ignore the pointer to let it
    // through to what is beneath them.
    cmds.entity(spawn_overlay(cmds, frame))
        .insert(ui::BackgroundColor{ui::transparent}, ui::Pickable::ignore(), SlotLight{key});
    // The glow's colour is set once here, so showing it takes no more than a change of visibility.
    cmds.entity(spawn_overlay(cmds, frame))
        .insert(ui::BackgroundColor{bar_look::bind_glow}, transform::Visibility{Mode::Hidden},
                ui::Pickable::ignore(), BindGlow{key});
    spawn_key_box(cmds, frame, key);

    ui::Node timer_node;
    timer_node.position_type = ui::PositionType::Absolute;
    timer_node.left = ui::px(0);
    timer_node.top = ui::px(14);
    // Centring needs the full width: a node only as wide as its text would leave the timer at the
    // left edge.
    timer_node.width = ui::percent(100);
    cmds.entity(spawn_label_text(cmds, frame, 18.0f))
        .insert(timer_node, ui::TextShadow{ui::srgba(0.0f, 0.0f, 0.0f, 0.9f), {1.0f, 1.0f}},
                ui::TextLayout{ui::Justify::Center, ui::LineBreak::WordBoundary}, SlotTimer{key});
    ui::Node charges_node;
    charges_node.position_type = ui::PositionType::Absolute;
    // Anchored at the right, so a longer count grows to the left and stays inside the frame's
    // edge.
    charges_node.right = ui::px(3);
    charges_node.bottom = ui::px(1);
    cmds.entity(spawn_label_text(cmds, frame, 12.0f))
        .insert(charges_node, ui::TextShadow{ui::srgba(0.0f, 0.0f, 0.0f, 0.9f), {1.0f, 1.0f}},
                SlotCharges{key});
}

// The four resets below and here replace the whole resource with a default one, so a field added
// later is reset too. As commands, they take effect when the queue is applied, not at the call.
void reset_slot_states(Commands cmds) { cmds.insert_resource(SlotStates{}); }

void reset_hotbar_order(Commands cmds) { cmds.insert_resource(HotbarOrder{}); }

void reset_dragging(Commands cmds) { cmds.insert_resource(Dragging{}); }

void reset_slot_click(Commands cmds) { cmds.insert_resource(SlotClick{}); }

// A newly seated hero brings a new loadout, and an order made for the old one would point at the
// wrong entries. `order` is written only when such a message arrives, so other frames do not mark
// it as changed. Several in one frame merely repeat the reset.
void reset_order_for_new_spells(MessageReader<online::ServerEvent> events,
                                ResMut<HotbarOrder> order) {
    for (const online::ServerEvent& event : events.read()) {
        const auto* message = std::get_if<protocol::ServerMessage>(&event.event.payload);
        if (message != nullptr && std::holds_alternative<protocol::server::SeatedHero>(*message)) {
            *order = HotbarOrder{};
        }
    }
}

namespace {

/// A clear full-screen layer that goes with the world.
Entity spawn_layer(Commands& cmds) {
    ui::Node layer_node = full_size_node();
    // Only the two layers carry DespawnOnExit; the boxes, slots and ghost are their descendants
    // and go with them. An entity spawned outside a layer would need its own.
    return cmds.spawn(layer_node, ui::Pickable::ignore(), DespawnOnExit<InWorld>{InWorld{}}).id();
}

Entity spawn_box(Commands& cmds, Entity parent, HudPart part) {
    ui::Node box_node;
    // With this padding the bar box is 8 * 58 + 10 = 474 px wide and the innate box 6 * 58 + 10 =
    // 358 px.
    box_node.padding = ui::UiRect::all(ui::px(5));
    if (part == HudPart::UtilityBar) {
        box_node.margin.left = ui::px(8);
    }
    return cmds
        .spawn(box_node, Backdrop{box_frame}, HudMovable{part}, BottomBar{}, KeepsColumnsClear{},
               KeepsPlatesClear{})
        .set_parent(parent)
        .id();
}

// The ghost has a layer of its own and a high global z-index, so it is drawn over the slots it is
// dragged across. It must ignore the pointer: lying under the cursor, it would otherwise take the
// drop meant for the slot below.
void spawn_drag_ghost(Commands& cmds) {
    const Entity layer = spawn_layer(cmds);
    ui::Node ghost_node;
    ghost_node.position_type = ui::PositionType::Absolute;
    // Parked far off the screen as well as hidden, so it cannot flash in a corner if it is shown
    // before it is first moved.
    ghost_node.left = ui::px(-1000);
    ghost_node.top = ui::px(-1000);
    ghost_node.width = ui::px(44);
    ghost_node.height = ui::px(44);
    ui::ImageNode image;
    image.color = ui::srgba(1.0f, 1.0f, 1.0f, 0.8f);
    cmds.spawn(ghost_node, image, ui::GlobalZIndex{80}, transform::Visibility{Mode::Hidden},
               ui::Pickable::ignore(), DragGhost{})
        .set_parent(layer);
}

// Uses the same rising bounds as `slot_spell`, so a key binding and the spell shown agree on the
// slot's group. Slot 12 becomes Utility 12 - 11 = 1. Whatever is left after the three tests counts
// as the opener, so callers must pass a valid slot. The narrowing casts lose nothing, as slot
// numbers stay below 14.
menu::KeyTarget key_target_of(SlotNumber key) {
    if (is_bar_slot(key)) {
        return menu::KeyTarget{BoundAction{BoundKind::HotbarSlot, static_cast<std::uint8_t>(key)}};
    }
    if (key < slot_keys::first_utility) {
        return menu::KeyTarget{
            BoundAction{BoundKind::ClassAbility,
                        static_cast<std::uint8_t>(key - slot_keys::first_class_ability)}};
    }
    if (key < slot_keys::opener) {
        return menu::KeyTarget{BoundAction{BoundKind::Utility,
                                     static_cast<std::uint8_t>(key - slot_keys::first_utility)}};
    }
    return menu::KeyTarget{BoundAction{BoundKind::Opener, 0}};
}

/// A child filling the frame inside its border.
Entity spawn_overlay(Commands& cmds, Entity frame) {
    ui::Node node = full_size_node();
    return cmds.spawn(node).set_parent(frame).id();
}

/// An empty white text of the default font at `size`.
Entity spawn_label_text(Commands& cmds, Entity parent, float size) {
    return cmds
        .spawn(ui::Text{std::string()}, ui::TextFont{{}, size, ui::FontWeight::Normal},
               ui::TextColor{ui::white})
        .set_parent(parent)
        .id();
}

/// The key label: eight dark outline copies and the main text over them.
void spawn_key_box(Commands& cmds, Entity frame, SlotNumber key) {
    ui::Node box_node;
    box_node.position_type = ui::PositionType::Absolute;
    box_node.left = ui::px(3);
    box_node.top = ui::px(1);
    // The main text is the one child in normal flow and gives this box its size; the outline
    // copies are absolute and are offset from the box's corner.
    const Entity box = cmds.spawn(box_node, ui::Pickable::ignore()).set_parent(frame).id();
    for (const auto& [x, y] : outline_offsets) {
        ui::Node copy_node;
        copy_node.position_type = ui::PositionType::Absolute;
        copy_node.left = ui::px(x);
        copy_node.top = ui::px(y);
        // The inserted colour replaces the white that `spawn_label_text` sets.
        cmds.entity(spawn_label_text(cmds, box, 11.0f))
            .insert(copy_node, ui::TextColor{ui::srgba(0.0f, 0.0f, 0.0f, 0.85f)}, KeyLabel{key},
                    ui::Pickable::ignore());
    }
    // Spawned last to lie on top. All nine texts carry KeyLabel, so a changed binding has to be
    // written to each of them or the outline would show the old key; SlotKey singles out the main
    // text.
    cmds.entity(spawn_label_text(cmds, box, 11.0f)).insert(KeyLabel{key}, SlotKey{key});
}

}  // namespace
}  // namespace vornhall::play::detail
