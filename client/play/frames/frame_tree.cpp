#include "client/play/frames/frame_tree.hpp"

#include <array>
#include <string>

#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/states.hpp"
#include "client/play/castbar/cast_bar.hpp"
#include "client/play/frames/frame_columns.hpp"
#include "client/play/frames/frame_parts.hpp"
#include "client/play/shared/bar_gloss.hpp"
#include "client/play/shared/floating_labels.hpp"
#include "client/play/shared/keeps_columns_clear.hpp"
#include "client/toolkit/hud_placement.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

using Mode = transform::Visibility::Mode;

Entity spawn_layer(Commands& cmds);
Entity spawn_container(Commands& cmds, Entity layer, int group);
Entity spawn_frame_root(FrameContext context, FrameSubject subject);
void spawn_lower_column(FrameContext context, FrameSubject subject);
void spawn_pet_bar(FrameContext context, FrameSubject subject);
void spawn_rune_row(FrameContext context, FrameSubject subject);
void spawn_cast_holder(FrameContext context, FrameSubject subject);
Entity spawn_plain(ChildSpawner at, const ui::Node& style);

}  // namespace

void spawn_unit_frames(Commands cmds, OptRes<ControlOverlayLink> overlays) {
    const ControlOverlayLink::Spawn overlay = overlays ? overlays.get().spawn : nullptr;
    const Entity layer = spawn_layer(cmds);
    for (int group = 0; group < 5; ++group) {
        const Entity parent = spawn_container(cmds, layer, group);
        const FrameContext context{ChildSpawner{parent, cmds}, overlay};
        switch (group) {
            case 0:
                spawn_frame(context, FrameKind::Player, 0);
                break;
            case 1:
                spawn_frame(context, FrameKind::Target, 0);
                break;
            case 2:
                spawn_frame(context, FrameKind::Focus, 0);
                break;
            case 3:
                for (std::size_t n = 0; n < frame_tree::party_frames; ++n) {
                    spawn_frame(context, FrameKind::Party, n);
                }
                break;
            default:
                for (std::size_t n = 0; n < frame_tree::arena_frames; ++n) {
                    spawn_frame(context, FrameKind::Zizor, n);
                }
                break;
        }
    }
}

Entity spawn_frame(FrameContext context, FrameKind kind, std::size_t index) {
    const FrameSubject subject{kind, index};
    const Entity root = spawn_frame_root(context, subject);
    const FrameContext inside = context.under(root);
    spawn_frame_body(inside, kind, index);
    if (kind == FrameKind::Target) {
        spawn_combo_row(inside);
    }
    if (kind == FrameKind::Party || kind == FrameKind::Zizor) {
        spawn_frame_utilities(inside, kind, index);
        spawn_cast_holder(inside, subject);
    }
    spawn_lower_column(inside, subject);
    if (kind == FrameKind::Player) {
        spawn_frame(inside, FrameKind::Pet, index);
    } else if (kind == FrameKind::Target) {
        spawn_frame(inside, FrameKind::TargetOfTarget, index);
    }
    return root;
}

void spawn_frame_extras(FrameKind kind, std::size_t index, FrameContext column) {
    const FrameSubject subject{kind, index};
    if (kind == FrameKind::Party || kind == FrameKind::Zizor) {
        spawn_pet_bar(column, subject);
    }
    if (!is_compact(kind)) {
        spawn_rune_row(column, subject);
    }
    switch (kind) {
        case FrameKind::Party:
        case FrameKind::Zizor:
            spawn_aura_rows(column, kind, index);
            break;
        case FrameKind::TargetOfTarget:
        case FrameKind::Pet:
            spawn_cast_slot(column, kind, index);
            spawn_aura_rows(column, kind, index);
            break;
        case FrameKind::Player:
        case FrameKind::Target:
        case FrameKind::Focus:
            spawn_aura_rows(column, kind, index);
            spawn_cast_slot(column, kind, index);
            break;
    }
}

void spawn_aura_rows(FrameContext context, FrameKind kind, std::size_t index) {
    if (kind == FrameKind::TargetOfTarget) {
        return;
    }
    const FrameSizes sizes = frame_sizes(kind);
    for (const bool harmful : {false, true}) {
        ui::Node style;
        style.width = ui::px(sizes.row_width());
        style.height = ui::px(sizes.aura_row);
        style.margin.top = ui::px(2);
        style.align_items = ui::AlignItems::End;
        context.at.cmds.entity(spawn_plain(context.at, style))
            .insert(AuraLine{FrameSubject{kind, index}, harmful, 0});
    }
}

void spawn_cast_slot(FrameContext context, FrameKind kind, std::size_t index) {
    const Entity slot = spawn_plain(context.at, ui::Node{});
    const CastBarLayout& layout = is_compact(kind) ? cast_layouts::compact : cast_layouts::normal;
    const Entity bar = spawn_cast_bar(ChildSpawner{slot, context.at.cmds}, layout);
    context.at.cmds.entity(bar).insert(FrameCast{FrameSubject{kind, index}});
}

void spawn_combo_row(FrameContext context) {
    Commands& cmds = context.at.cmds;
    ui::Node row_style;
    row_style.width = ui::percent(100);
    row_style.margin.top = ui::px(2);
    row_style.justify_content = ui::JustifyContent::Center;
    row_style.column_gap = ui::px(2);
    const Entity row = cmds.spawn(row_style, transform::Visibility{Mode::Hidden},
                                  ui::Pickable::ignore(), ComboRow{})
                           .set_parent(context.at.entity)
                           .id();
    for (std::size_t index = 0; index < frame_tree::combo_pips; ++index) {
        ui::Node pip_style;
        pip_style.width = ui::px(24);
        pip_style.height = ui::px(24);
        ui::ImageNode knob;
        knob.color = ui::srgba(0.32f, 0.3f, 0.3f, 1.0f);
        cmds.spawn(pip_style, ui::BackgroundColor{ui::srgba(0.1f, 0.1f, 0.1f, 0.9f)}, knob,
                   ui::UiTransform{}, ui::Pickable::ignore(), ComboPip{index}, PipGlow{})
            .set_parent(row);
    }
}

FrameSizes frame_sizes(FrameKind kind) noexcept {
    static constexpr std::array<float, 7> portraits{62.0f, 62.0f, 48.0f, 48.0f,
                                                    64.0f, 64.0f, 48.0f};
    FrameSizes sizes;
    sizes.portrait = portraits[static_cast<std::size_t>(kind) % portraits.size()];
    if (is_compact(kind)) {
        sizes.bar = 112.0f;
        sizes.gap = 8.8f;
        sizes.aura_row = 21.0f;
        sizes.column_margin = 7.92f;
    }
    return sizes;
}

namespace {

/// One container's place on the screen.
struct ContainerPlace {
    ui::Val left;
    ui::Val right;
    ui::Val top;
    ui::Val bottom;
    ui::UiRect margin = ui::UiRect::zero();
    float row_gap = 0.0f;
    ui::AlignItems align = ui::AlignItems::Stretch;
    ui::JustifyContent justify = ui::JustifyContent::Start;
};

ContainerPlace container_place(int group) {
    ui::UiRect side = ui::UiRect::zero();
    switch (group) {
        case 0:
            side.right = ui::px(150);
            return {ui::Val{}, ui::percent(50), ui::Val{}, ui::px(245), side,
                    frame_tree::spacing, ui::AlignItems::End};
        case 1:
            side.left = ui::px(frame_containers::target_margin);
            return {ui::percent(50), ui::Val{}, ui::Val{}, ui::px(245), side,
                    frame_tree::spacing, ui::AlignItems::Start};
        case 2:
            side.left = ui::px(frame_containers::target_margin);
            return {ui::percent(50), ui::Val{}, ui::Val{}, ui::px(432.72f), side,
                    frame_tree::spacing, ui::AlignItems::Start};
        case 3:
            return {ui::px(16), ui::Val{}, ui::px(230), ui::px(0), side, 0.0f,
                    ui::AlignItems::Stretch, ui::JustifyContent::Center};
        default:
            return {ui::Val{}, ui::px(16), ui::px(160), ui::px(0), side, 0.0f,
                    ui::AlignItems::Stretch, ui::JustifyContent::Center};
    }
}

/// The clear full-screen layer that holds the five containers and goes when the world is
/// left. (The UI layer stretches a root over the whole surface, so the containers are placed
/// by their edges inside a layer of their own.)
Entity spawn_layer(Commands& cmds) {
    ui::Node style;
    style.position_type = ui::PositionType::Absolute;
    style.left = ui::px(0);
    style.top = ui::px(0);
    return cmds.spawn(style, ui::Pickable::ignore(), DespawnOnExit<InWorld>{InWorld{}}).id();
}

/// Spawns a group's container in the layer and returns the parent of the group's frames: the
/// container itself for the player, target and focus, else its movable column (the outer
/// node spans to the bottom of the screen and centres the column vertically).
Entity spawn_container(Commands& cmds, Entity layer, int group) {
    const ContainerPlace place = container_place(group);
    ui::Node style;
    style.position_type = ui::PositionType::Absolute;
    style.flex_direction = ui::FlexDirection::Column;
    style.left = place.left;
    style.right = place.right;
    style.top = place.top;
    style.bottom = place.bottom;
    style.margin = place.margin;
    style.row_gap = ui::px(place.row_gap);
    style.align_items = place.align;
    style.justify_content = place.justify;
    const HudPart part = group_part(group);
    const Entity container =
        cmds.spawn(style, ui::Pickable::ignore()).set_parent(layer).id();
    if (group == 0) {
        cmds.entity(container).insert(PlayerFramePlace{});
    } else if (group == 1) {
        cmds.entity(container).insert(TargetFramePlace{});
    }
    if (group < 3) {
        cmds.entity(container).insert(HudMovable{part});
        return container;
    }
    ui::Node column_style;
    column_style.flex_direction = ui::FlexDirection::Column;
    column_style.row_gap = ui::px(frame_tree::spacing);
    column_style.align_items =
        group == 3 ? ui::AlignItems::Start : ui::AlignItems::End;
    // NOTE: the column keeps its height in a shorter space, centred on it, until the column
    // fitting shrinks it.
    column_style.flex_shrink = 0.0f;
    const Entity column = cmds.spawn(column_style, HudMovable{part}, ui::Pickable::ignore())
                              .set_parent(container)
                              .id();
    // NOTE: the room is laid out in the layer, not the container, so that it keeps its size
    // where the container is shortened and the column shrunk.
    ui::Node room_style;
    room_style.position_type = ui::PositionType::Absolute;
    room_style.left = ui::px(0);
    room_style.top = ui::px(0);
    room_style.width = ui::px(0);
    room_style.height = ui::px(0);
    const Entity room =
        cmds.spawn(room_style, ColumnRoom{}, KeepsChatClear{}, ui::Pickable::ignore())
            .set_parent(layer)
            .id();
    const bool is_left = group == 3;
    cmds.entity(container).insert(FrameColumn{place.top.value, container_place(4).top.value,
                                              is_left, (is_left ? place.left : place.right).value,
                                              column, room});
    return column;
}

Entity spawn_frame_root(FrameContext context, FrameSubject subject) {
    const FrameKind kind = subject.kind;
    ui::Node style;
    style.flex_direction = ui::FlexDirection::Column;
    const bool starts_left = kind == FrameKind::Player || kind == FrameKind::Focus ||
                             kind == FrameKind::Party || kind == FrameKind::Pet;
    style.align_items = starts_left ? ui::AlignItems::Start : ui::AlignItems::End;
    // Hidden frames keep their place in the column, so five arena frames can be taller than
    // a small window: the column then runs past its ends rather than squeezing each frame's
    // rows over one another.
    style.flex_shrink = 0.0f;
    if (kind == FrameKind::TargetOfTarget) {
        style.position_type = ui::PositionType::Absolute;
        style.left = ui::percent(100);
        style.top = ui::px(0);
        style.margin.left = ui::px(frame_tree::spacing);
    } else if (kind == FrameKind::Pet) {
        // NOTE: the pet frame sits right of the player frame, between it and the middle of the
        // screen; on its left it would cover the chat's tabs and the party column on windows
        // of 1280 px and less.
        style.position_type = ui::PositionType::Absolute;
        style.left = ui::percent(100);
        style.top = ui::px(0);
        style.margin.left = ui::px(frame_tree::spacing);
    }
    EntityCommands root =
        context.at.cmds.spawn(style, FrameRoot{subject}, transform::Visibility{Mode::Hidden},
                              ui::Interaction::None, KeepsCardClear{}, KeepsPlatesClear{});
    root.set_parent(context.at.entity);
    if (kind == FrameKind::TargetOfTarget) {
        root.insert(HudMovable{HudPart::TargetOfTarget});
    } else if (kind == FrameKind::Player) {
        root.insert(KeepsChatClear{});
    } else if (kind == FrameKind::Zizor) {
        // NOTE: the target frames keep clear of the enemies' frames, as of the town's Heroes
        // panel, with the cast bars and utility cells that hang out of them.
        root.insert(KeepsTargetClear{});
    }
    return root.id();
}

/// The column under the body that holds the frame's extras. The player, target and focus
/// columns hang under the frame without taking room; the others are in the frame's flow.
void spawn_lower_column(FrameContext context, FrameSubject subject) {
    const FrameSizes sizes = frame_sizes(subject.kind);
    ui::Node style;
    style.flex_direction = ui::FlexDirection::Column;
    style.width = ui::px(sizes.row_width());
    style.margin.top = ui::px(sizes.column_margin);
    style.align_items = ui::AlignItems::Start;
    style.align_self = ui::AlignSelf::Start;
    if (subject.kind == FrameKind::Player || subject.kind == FrameKind::Target ||
        subject.kind == FrameKind::Focus) {
        style.position_type = ui::PositionType::Absolute;
        style.left = ui::px(0);
        style.top = ui::percent(100);
    }
    const Entity column = spawn_plain(context.at, style);
    if (subject.kind == FrameKind::Player) {
        context.at.cmds.entity(column).insert(KeepsChatClear{});
    }
    spawn_frame_extras(subject.kind, subject.index, context.under(column));
}

void spawn_pet_bar(FrameContext context, FrameSubject subject) {
    Commands& cmds = context.at.cmds;
    ui::Node style;
    style.width = ui::px(90);
    style.height = ui::px(12);
    style.margin.top = ui::px(2);
    style.margin.bottom = ui::px(2);
    style.align_items = ui::AlignItems::Center;
    style.justify_content = ui::JustifyContent::Center;
    const Entity bar =
        cmds.spawn(style, ui::BackgroundColor{body_colors::track},
                   transform::Visibility{Mode::Hidden}, PetBar{subject})
            .set_parent(context.at.entity)
            .id();
    // NOTE: the fill lies under the name rather than beside it, so it is taken out of the
    // flow like the frame's own health fill.
    cmds.spawn(full_size_node(), ui::BackgroundColor{body_colors::health},
               Smooth{std::nullopt, 0.0f, 0.0f, 100.0f, 100.0f, 100.0f, false},
               PetBarFill{subject})
        .set_parent(bar);
    spawn_full_node({bar, cmds});
    cmds.spawn(ui::Text{std::string()}, ui::TextFont{{}, 9.0f, ui::FontWeight::Normal},
               ui::TextColor{ui::white}, ui::Pickable::ignore(), PetBarName{subject})
        .set_parent(bar);
}

void spawn_rune_row(FrameContext context, FrameSubject subject) {
    Commands& cmds = context.at.cmds;
    ui::Node style;
    style.display = ui::Display::None;
    const Entity row = cmds.spawn(style, transform::Visibility{Mode::Hidden},
                                  ui::Pickable::ignore(), RuneRow{subject})
                           .set_parent(context.at.entity)
                           .id();
    for (std::size_t index = 0; index < frame_tree::runes; ++index) {
        ui::Node cell_style;
        cell_style.width = ui::px(20);
        cell_style.height = ui::px(20);
        const Entity cell =
            cmds.spawn(cell_style, ui::BackgroundColor{ui::transparent}, ui::ImageNode{},
                       ui::Pickable::ignore(), RuneIcon{subject, index})
                .set_parent(row)
                .id();
        cmds.spawn(full_size_node(), ui::BackgroundGradient{}, ui::Pickable::ignore(),
                   RuneSweep{subject, index})
            .set_parent(cell);
    }
}

/// The teammate and enemy frames' cast bar, beside the frame on the side away from its
/// portrait.
void spawn_cast_holder(FrameContext context, FrameSubject subject) {
    ui::Node style;
    style.position_type = ui::PositionType::Absolute;
    style.top = ui::px(6);
    if (subject.kind == FrameKind::Party) {
        style.left = ui::px(309);
    } else {
        style.right = ui::percent(100);
        style.margin.right = ui::px(83);
    }
    const Entity holder = spawn_plain(context.at, style);
    context.at.cmds.entity(holder).insert(ui::Pickable::ignore());
    const Entity bar = spawn_cast_bar(ChildSpawner{holder, context.at.cmds}, cast_layouts::normal);
    // NOTE: the cast bar hangs out of its frame's box; the floating labels keep clear of it too.
    context.at.cmds.entity(bar).insert(FrameCast{subject}, KeepsPlatesClear{});
    if (subject.kind == FrameKind::Zizor) {
        context.at.cmds.entity(bar).insert(KeepsTargetClear{});
    }
}

Entity spawn_plain(ChildSpawner at, const ui::Node& style) {
    return at.cmds.spawn(style).set_parent(at.entity).id();
}

}  // namespace
}  // namespace vornhall::play
