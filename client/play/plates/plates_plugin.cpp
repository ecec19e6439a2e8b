/*
 * Registers the plate systems and builds the entity tree of each plate. `spawn_plates` compares
 * the existing plates with `UnitEntities` when that map changes, and calls `spawn_plate` for each
 * newcomer, which assembles name, body, bars and cast row under one root. The parts carry the
 * unit's number in their components, and that number is how the later systems of the chain match
 * them to the snapshot. Presses travel the other way: an observer on the body writes them to
 * `PressedPlate`.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/castbar/cast_bar.hpp"
#include "client/play/shared/bar_gloss.hpp"
#include "client/play/frames/frame_body.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/plates/plates.hpp"
#include "client/play/plates/plates_internal.hpp"
#include "client/play/shared/floating_labels.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using transform::Visibility;

namespace {

/// The plate's sizes, logical pixels.
namespace plate_size {
constexpr float name_font = 12.96f;
constexpr float portrait = 16.96f;
// Shared by the health and resource tracks, which stand in one column beside the portrait.
constexpr float bar_width = 77.76f;
constexpr float health_height = 8.64f;
constexpr float resource_height = 4.32f;
// The first number equals portrait, gap and bar width together: 16.96 + 3 + 77.76 = 97.72.
// Changing one of those sizes breaks that match.
constexpr CastBarLayout cast{97.72f, 5.4f, 11.88f, false, false};
}  // namespace plate_size

namespace plate_fill {
constexpr ui::Color body = ui::srgba(0.0f, 0.0f, 0.0f, 0.55f);
constexpr ui::Color bronze = ui::srgba(0.62f, 0.5f, 0.25f);
constexpr ui::Color track = ui::srgba(0.05f, 0.05f, 0.05f, 0.85f);
constexpr ui::Color health = ui::srgba(0.15f, 0.75f, 0.2f);
constexpr ui::Color resource = ui::srgba(0.2f, 0.4f, 0.95f);
}  // namespace plate_fill

Entity spawn_plate_layer(Commands& cmds);
Entity spawn_name(Commands& cmds, Entity root, std::uint16_t unit);
Entity spawn_body(Commands& cmds, Entity root, std::uint16_t unit,
                  ControlOverlayLink::Spawn overlay);
void spawn_bars(Commands& cmds, Entity body, std::uint16_t unit);
void spawn_cast_row(Commands& cmds, Entity root, std::uint16_t unit);
ui::Node track_node(float height);

}  // namespace

void PlatesPlugin::build(App& app) const {
    // NOTE: each owner of a floating label brings their settling; the first one adds it.
    if (!app.is_plugin_added<FloatingLabelsPlugin>()) {
        app.add_plugins(FloatingLabelsPlugin{});
    }
    // `update_plate_contents` and `update_plate_doomed` take `UnknownContent` as a required
    // resource, so it is made here along with the plates' own two.
    app.init_resource<PressedPlate>()
        .add_systems(OnExit{InWorld{}}, reset_pressed_plate)
        .init_resource<PlateHeights>()
        .add_systems(OnExit{InWorld{}}, reset_plate_heights)
        .init_resource<UnknownContent>();
    // `place_plates` projects heads through the world camera, so the whole set waits until the
    // camera stands where this frame draws it.
    app.configure_sets(Update, sets(PlatesPlaced{}).in_set(PlaySet::Present).after(CameraPlaced{}));
    // The order carries data: heights are measured before `place_plates` reads them, and placement
    // comes last because it also depends on the cast rows that `link_plate_casts` shows or hides.
    app.add_systems(Update, chain(spawn_plates, measure_plate_heights, update_plate_contents,
                                  update_plate_doomed, update_plate_shields, link_plate_casts,
                                  place_plates)
                                .in_set(PlatesPlaced{}));
}

// --- Tree ---

void spawn_plates(Commands cmds, Query<Entity, const Plate&> plates,
                  Query<Entity, With<PlateLayer>> layers, Res<UnitEntities> units,
                  OptRes<ControlOverlayLink> overlays) {
    // The plates depend only on which units exist, so an unchanged map leaves nothing to compare.
    if (!units.is_changed()) {
        return;
    }
    // Units that already have a plate. With plates for 1, 2 and 3 and a map of 2, 3 and 4, plate 1
    // is despawned, 2 and 3 are kept and only 4 is built.
    std::vector<std::uint16_t> kept;
    for (auto [entity, plate] : plates) {
        if (units->units.contains(plate.unit)) {
            kept.push_back(plate.unit);
        } else {
            cmds.entity(entity).despawn();
        }
    }
    // Null when the link resource is absent; `spawn_body` then leaves the overlay out.
    const ControlOverlayLink::Spawn overlay = overlays ? overlays->spawn : nullptr;
    std::optional<Entity> layer;
    if (auto found = layers.get_single()) {
        layer = *found;
    }
    for (const auto& [unit, entity] : units->units) {
        if (std::find(kept.begin(), kept.end(), unit) != kept.end()) {
            continue;
        }
        // The new layer is only queued and the query above would not find it yet, so the local
        // variable is what lets all units of this pass share one layer.
        if (!layer) {
            layer = spawn_plate_layer(cmds);
        }
        spawn_plate(cmds, *layer, unit, overlay);
    }
}

// The order of the calls is the order in the column: name on top, body under it. The cast row is
// positioned absolutely and takes no place in the column.
Entity spawn_plate(Commands& cmds, Entity layer, std::uint16_t unit,
                   ControlOverlayLink::Spawn overlay) {
    ui::Node root_style;
    root_style.position_type = ui::PositionType::Absolute;
    // Pinned to the corner, so that the translation alone decides where the plate stands.
    root_style.left = ui::px(0);
    root_style.top = ui::px(0);
    root_style.flex_direction = ui::FlexDirection::Column;
    root_style.align_items = ui::AlignItems::Center;
    // Starts far off screen so that it does not flash in the corner before `place_plates` has a
    // point for it. The depth of -2 is what `plate_depth` gives at distance 0, just behind the
    // target's -1.
    const Entity root =
        cmds.spawn(root_style, ui::GlobalZIndex{-2},
                   ui::UiTransform{ui::Val2{ui::px(-1000), ui::px(-1000)}, glm::vec2(1.0f), 0.0f},
                   Visibility{}, ui::Pickable::ignore(), Plate{unit}, FloatingLabel{})
            .set_parent(layer)
            .id();
    spawn_name(cmds, root, unit);
    const Entity body = spawn_body(cmds, root, unit, overlay);
    spawn_bars(cmds, body, unit);
    spawn_cast_row(cmds, root, unit);
    return root;
}

// Only the latest press is held: the whole resource is overwritten, unit and button together, so
// the two always belong to the same press.
void press_plate(std::uint16_t unit, const Trigger<ui::Pointer<ui::Press>>& press,
                 ResMut<PressedPlate>& pressed) {
    // Stopped before the button is looked at, so a middle press on a plate does not reach anything
    // behind it either, though it is not recorded.
    press.propagate(false);
    const ui::PointerButton button = press->event.button;
    if (button == ui::PointerButton::Middle) {
        return;
    }
    *pressed = PressedPlate{unit, button};
}

void reset_pressed_plate(ResMut<PressedPlate> pressed) { pressed.set_if_neq(PressedPlate{}); }

namespace {

// Covers the whole screen, so it must ignore the pointer or it would catch every press meant for
// the world. It is bound to `InWorld`, and the first unit of the next stay gets a new layer.
Entity spawn_plate_layer(Commands& cmds) {
    ui::Node style = full_size_node();
    return cmds.spawn(style, ui::Pickable::ignore(), DespawnOnExit<InWorld>{InWorld{}},
                      PlateLayer{}, ShownInVideo{})
        .id();
}

// Both texts start empty and are filled by `update_plate_contents`.
Entity spawn_name(Commands& cmds, Entity root, std::uint16_t unit) {
    const Entity name =
        cmds.spawn(ui::Text{std::string()},
                   ui::TextFont{{}, plate_size::name_font, ui::FontWeight::Normal},
                   ui::TextColor{ui::white},
                   ui::TextShadow{ui::srgba(0.0f, 0.0f, 0.0f, 0.9f), {1.0f, 1.0f}},
                   ui::Pickable::ignore(), PlateName{unit})
            .set_parent(root)
            .id();
    // A child of the name rather than of the root, so the title runs on in the same text instead
    // of becoming a second row of the column.
    cmds.spawn(ui::TextSpan{std::string()},
               ui::TextFont{{}, plate_size::name_font, ui::FontWeight::Normal},
               ui::TextColor{ui::white}, PlateTitle{unit})
        .set_parent(name);
    return name;
}

Entity spawn_body(Commands& cmds, Entity root, std::uint16_t unit,
                  ControlOverlayLink::Spawn overlay) {
    ui::Node body_style;
    body_style.margin.top = ui::px(1);
    body_style.padding = ui::UiRect{ui::px(2), ui::px(2), ui::px(1), ui::px(1)};
    body_style.border = ui::UiRect::all(ui::px(1));
    body_style.align_items = ui::AlignItems::Center;
    // Takes the pointer, while the root, name, portrait and bar column are set to ignore it. The
    // observer captures `unit` by value because it runs long after this function has returned.
    const Entity body =
        cmds.spawn(body_style, ui::BackgroundColor{plate_fill::body},
                   ui::BorderColor::all(plate_colors::border), ui::Pickable{}, PlateBody{unit})
            .set_parent(root)
            .observe([unit](Trigger<ui::Pointer<ui::Press>> press,
                            ResMut<PressedPlate> pressed) { press_plate(unit, press, pressed); })
            .id();
    ui::Node portrait_style;
    portrait_style.width = ui::px(plate_size::portrait);
    portrait_style.height = ui::px(plate_size::portrait);
    portrait_style.border = ui::UiRect::all(ui::px(1));
    const Entity portrait =
        cmds.spawn(portrait_style, ui::BorderColor::all(plate_fill::bronze),
                   ui::BackgroundColor{ui::black}, ui::ImageNode{}, ui::Pickable::ignore(),
                   PlatePortrait{unit})
            .set_parent(body)
            .id();
    // Hung under the portrait, so the overlay moves and scales with the plate and needs no placing
    // of its own.
    if (overlay != nullptr) {
        overlay(ChildSpawner{portrait, cmds}, unit, false);
    }
    return body;
}

// Builds the two bars as fills inside fixed tracks. A fill starts at the full size of its track,
// and its share of the track is what later shows the value.
void spawn_bars(Commands& cmds, Entity body, std::uint16_t unit) {
    ui::Node column_style;
    column_style.margin.left = ui::px(3);
    column_style.flex_direction = ui::FlexDirection::Column;
    const Entity column =
        cmds.spawn(column_style, ui::Pickable::ignore()).set_parent(body).id();

    // NOTE: the health width is not clamped (no maximum health reads as a huge share), so the
    // track cuts the fill at its edge.
    ui::Node health_style = track_node(plate_size::health_height);
    health_style.overflow.x = ui::OverflowAxis::Clip;
    const Entity health_track =
        cmds.spawn(health_style, ui::BackgroundColor{plate_fill::track}).set_parent(column).id();
    // Made before the fill's `Smooth` is inserted, because that component holds the trail's
    // entity.
    const Entity trail = spawn_bar_trail({health_track, cmds});
    const Entity health =
        cmds.spawn(full_size_node(), ui::BackgroundColor{plate_fill::health}, PlateHealth{unit})
            .set_parent(health_track)
            .id();
    spawn_full_node({health, cmds});
    cmds.entity(health).insert(Smooth{trail, 100.0f, 0.0f, 100.0f, 100.0f, 100.0f, false});
    // Given both track and fill because the overlays are looked up in two places:
    // `update_plate_doomed` reads the fill's children, while `update_plate_shields` goes through
    // the fill's parent.
    spawn_health_overlays(cmds, health_track, health);

    // Simpler than the health bar: no trail, no `Smooth`, no overlays and no clipping.
    const Entity resource_track =
        cmds.spawn(track_node(plate_size::resource_height), ui::BackgroundColor{plate_fill::track})
            .set_parent(column)
            .id();
    const Entity resource =
        cmds.spawn(full_size_node(), ui::BackgroundColor{plate_fill::resource},
                   PlateResource{unit})
            .set_parent(resource_track)
            .id();
    spawn_full_node({resource, cmds});
}

// The row hangs from the root's lower edge without adding to the root's size. That is why
// `place_plates` has to pass the bar's height on separately, as the label's `below`.
void spawn_cast_row(Commands& cmds, Entity root, std::uint16_t unit) {
    ui::Node row_style;
    row_style.position_type = ui::PositionType::Absolute;
    row_style.top = ui::percent(100);
    row_style.flex_direction = ui::FlexDirection::Column;
    row_style.align_items = ui::AlignItems::Center;
    // Hidden from the start; `link_plate_casts` shows it for the units whose casts may be seen.
    const Entity row = cmds.spawn(row_style, Visibility{Visibility::Mode::Hidden},
                                  ui::Pickable::ignore(), PlateCast{})
                           .set_parent(root)
                           .id();
    const Entity bar = spawn_cast_bar({row, cmds}, plate_size::cast);
    // `spawn_cast_bar` is not told the unit, so the tag is added afterwards. `link_plate_casts`
    // and `place_plates` find the bar by it.
    cmds.entity(bar).insert(PlateCastFill{unit});
}

// The top margin is part of the column's height: (8.64 + 2) + (4.32 + 2) = 16.96, exactly the
// portrait's side, so a new bar height or margin upsets that balance.
ui::Node track_node(float height) {
    ui::Node style;
    style.width = ui::px(plate_size::bar_width);
    style.height = ui::px(height);
    style.margin.top = ui::px(2);
    return style;
}

}  // namespace
}  // namespace vornhall::play
