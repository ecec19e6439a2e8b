/*
 * Turns each Skin into an ImageNode by polling: a node without Worn is looked at in every
 * PostUpdate run until its image and its manifest size are both known, then gets the image, or a
 * plain look if either is missing. Worn ends the wait, and after that a new scale factor is what
 * rebuilds the image. Adding Carved clears the button's own colours and queues three skinned
 * children, which take the same path as other skins. The spawn functions just put nodes and skins
 * together and leave the images to the chain.
 */
#include "client/toolkit/skin.hpp"

#include <algorithm>
#include <numbers>
#include <utility>

#include "engine/transform/transform.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"

#include "client/base/states.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::toolkit {

using namespace vornhall::ecs;

namespace {

/// Where skins' images come from: the icon store, the manifest and the interface's surface.
struct SkinArt : ParamGroup {
    // Polled through bypass_change_detection in wear_skins, so asking for an image does not by
    // itself mark the store as changed.
    ResMut<Icons> icons;
    OptRes<IconSource> source;
    OptRes<wc3::ManifestHandle> manifest_handle;
    OptRes<asset::Assets<wc3::ManifestAsset>> manifests;
    OptRes<asset::AssetServer> server;
    OptResMut<SharpImages> sharp;
    OptRes<ui::UiSurface> surface;
};

/// How strongly a carved button's light shows in its middle, and the width of its full-strength
/// rim, in its plain look.
constexpr float lit_middle = 0.15f;
constexpr float lit_rim = 2.0f;

void carve_button(Trigger<OnAdd<Carved>> added,
                  Query<const Carved&, ui::BackgroundColor*, ui::BorderColor*> buttons,
                  Commands cmds);
void carve_glows(Query<Entity, const Parent&, With<Glow>, Without<Skin>> glows,
                 Query<Entity, With<Carved>> carved, Commands cmds);
void wear_skins(
    Query<Entity, const Skin&, const ui::BackgroundColor*, const LitGlow*, Without<Worn>> skins,
    SkinArt art, Commands cmds);
void rescale_skins(Query<const Skin&, ui::ImageNode&, With<Worn>> skins,
                   OptRes<wc3::ManifestHandle> manifest_handle,
                   OptRes<asset::Assets<wc3::ManifestAsset>> manifests,
                   OptRes<asset::AssetServer> server, OptRes<ui::UiSurface> surface,
                   Local<float> applied_scale);
void light_carved(Query<const Carved&, const Children&, Or<Added<Carved>, Changed<Carved>>> buttons,
                  Query<transform::Visibility&, With<LitGlow>> highlights);

/// A plain look for art that will never come.
void wear_fallback(Commands& cmds, Entity entity, const Skin& skin, bool has_background,
                   bool is_light);
void dress_carved(World& world, Entity button, bool lit);
Skin carved_glow_skin();

}  // namespace

void SkinPlugin::build(App& app) const {
    // Images and the highlight's Visibility are written before layout and visibility propagation
    // so that the same frame can use them. In the chain, glows are given a Skin ahead of
    // wear_skins, which looks for skins to build.
    app.init_resource<SharpImages>()
        .init_resource<SkinArts>()
        .add_observer(carve_button)
        .add_systems(PostUpdate, chain(carve_glows, wear_skins, rescale_skins, light_carved)
                                     .before(transform::VisibilitySystems::Propagate)
                                     .before(ui::UiSystems::Layout));
}

// The set compares with std::less<>, so the lookup works on the view itself and a std::string is
// built just the first time a path is seen. Entries must not be erased, because skins keep views
// into them.
std::string_view keep_art(SkinArts& arts, std::string_view path) {
    auto found = arts.paths.find(path);
    if (found == arts.paths.end()) {
        found = arts.paths.emplace(path).first;
    }
    // The view points at the set's own string, not at the caller's `path`, which may be a
    // temporary.
    return *found;
}

// A Skin gives its drawn sizes in logical pixels and the texture is measured in texels, so Tile,
// Frame and Bar work out logical size * scale / texels, the physical pixels per texel. No world
// state is read, which lets rescale_skins rebuild an image and compare it with the present one.
ui::ImageNode skin_image(const Skin& skin, render::Handle<render::Image> image,
                         glm::uvec2 texture_size, float scale) {
    float w = static_cast<float>(texture_size.x);
    float h = static_cast<float>(texture_size.y);
    // With a rect, tile widths and bar heights are measured on the part drawn: the dialog header's
    // rect is 276 by 78 texels, whatever the size of the whole texture.
    if (skin.rect) {
        w = skin.rect->max.x - skin.rect->min.x;
        h = skin.rect->max.y - skin.rect->min.y;
    }
    ui::ImageNode node;
    node.image = image;
    node.color = skin.tint;
    node.rect = skin.rect;
    switch (skin.mode) {
        case SkinMode::Stretch:
            node.mode = ui::ImageMode::Stretch;
            break;
        case SkinMode::Tile:
            node.mode = ui::ImageMode::Tiled;
            // A 64 px tile at scale 2 from a 256-texel texture gives 64 * 2 / 256 = 0.5. The max
            // keeps a width of 0 from being divided by.
            node.stretch_value = skin.size * scale / std::max(w, 1.0f);
            break;
        case SkinMode::Frame: {
            // All four cuts are a third of the texture's full width: 96 texels give 32-texel
            // corners. A 12 px corner at scale 2 is then drawn at 24 / 32 = 0.75.
            const float cut = static_cast<float>(texture_size.x) / 3.0f;
            node.mode = ui::ImageMode::Sliced;
            node.slice = ui::SliceBorder{cut, cut, cut, cut};
            node.stretch_value = skin.size * scale / std::max(cut, 1.0f);
            // Kept equal to stretch_value, so the corners are not drawn larger than the skin's
            // size asks for.
            node.max_corner_scale = node.stretch_value;
            break;
        }
        case SkinMode::Bar:
            node.mode = ui::ImageMode::HorizontalBar;
            // The caps are cut in texels but scaled by the drawn height: the dialog header at
            // scale 1 gives 36 / 78, about 0.46, so its 54-texel caps come out about 25 px wide.
            node.slice = ui::SliceBorder{skin.size, skin.size, 0.0f, 0.0f};
            node.max_corner_scale = skin.height * scale / std::max(h, 1.0f);
            break;
    }
    return node;
}

Skin tooltip_background_skin() {
    return Skin{"war3.w3mod/ui/widgets/tooltips/human/human-tooltip-background.dds",
                std::nullopt,
                SkinMode::Tile,
                64.0f,
                0.0f,
                ui::srgba(0.75f, 0.75f, 0.8f),
                false};
}

Skin tooltip_border_skin() {
    return Skin{"war3.w3mod/ui/widgets/tooltips/human/human-tooltip-border.dds",
                std::nullopt,
                SkinMode::Frame,
                12.0f,
                0.0f,
                ui::white,
                false};
}

ui::TextShadow interface_shadow() {
    return ui::TextShadow{ui::srgba(0.0f, 0.0f, 0.0f, 0.9f), {1.0f, 1.0f}};
}

// --- Decoration builders ---

void spawn_dialog_frame(ChildSpawner parent, std::string_view title) {
    // The strip spans the dialog's width so that it can centre a plate whose own width depends on
    // the title. It starts 26 px above the top edge and the plate is 36 px tall, so the plate's
    // lower 10 px overlap the dialog.
    ui::Node strip;
    strip.position_type = ui::PositionType::Absolute;
    strip.left = ui::px(0);
    strip.right = ui::px(0);
    strip.top = ui::px(-26);
    strip.justify_content = ui::JustifyContent::Center;
    Entity strip_entity = parent.cmds.spawn(strip, ui::ZIndex{4}, ui::Pickable::ignore())
                              .set_parent(parent.entity)
                              .id();

    ui::Node plate;
    // Must match the height in the header skin below, from which the caps' scale is worked out;
    // change both together.
    plate.height = ui::px(36);
    // Without a minimum, an empty title would leave a plate of just the two paddings, 79.2 px
    // wide.
    plate.min_width = ui::px(180);
    plate.padding.left = ui::px(39.6f);
    plate.padding.right = ui::px(39.6f);
    plate.justify_content = ui::JustifyContent::Center;
    plate.align_items = ui::AlignItems::Center;
    Skin header{carved_art::dialog_header,
                ui::Rect{{118.0f, 2.0f}, {394.0f, 80.0f}},
                SkinMode::Bar,
                54.0f,
                36.0f,
                ui::white,
                false};
    Entity plate_entity =
        parent.cmds.spawn(plate, header, ui::Pickable::ignore()).set_parent(strip_entity).id();

    ui::Node text;
    text.margin.top = ui::px(2);
    parent.cmds
        .spawn(ui::Text{std::string(title)}, text, ui::TextFont{{}, 17.0f, ui::FontWeight::Normal},
               ui::TextColor{ui::srgba(1.0f, 0.82f, 0.0f)}, interface_shadow(),
               ui::Pickable::ignore())
        .set_parent(plate_entity);
}

// The panel is a column, so the order of spawning is the order on screen: title row, divider, then
// what the caller adds.
ChildSpawner spawn_tooltip_panel(ChildSpawner parent, std::string_view title,
                                 std::string_view subtitle) {
    ui::Node panel;
    panel.flex_direction = ui::FlexDirection::Column;
    panel.align_items = ui::AlignItems::Center;
    panel.padding = ui::UiRect{ui::px(14), ui::px(14), ui::px(12), ui::px(12)};
    panel.row_gap = ui::px(8);
    Entity panel_entity =
        parent.cmds.spawn(panel, tooltip_background_skin(), ui::Pickable::ignore())
            .set_parent(parent.entity)
            .id();

    // The border needs a child of its own because an entity holds one Skin, and the panel's is
    // taken by the background.
    parent.cmds.spawn(covering(-2.0f), tooltip_border_skin(), ui::ZIndex{1}, ui::Pickable::ignore())
        .set_parent(panel_entity);

    ui::Node row;
    // Full width with SpaceBetween puts the title and the subtitle at opposite ends, and End lines
    // up the bottoms of the 16 px and 11 px texts.
    row.width = ui::percent(100);
    row.align_items = ui::AlignItems::End;
    row.justify_content = ui::JustifyContent::SpaceBetween;
    Entity row_entity =
        parent.cmds.spawn(row, ui::Pickable::ignore()).set_parent(panel_entity).id();
    parent.cmds
        .spawn(ui::Text{std::string(title)}, ui::TextFont{{}, 16.0f, ui::FontWeight::Normal},
               ui::TextColor{ui::srgba(1.0f, 0.82f, 0.0f)}, interface_shadow(),
               ui::Pickable::ignore())
        .set_parent(row_entity);
    parent.cmds
        .spawn(ui::Text{std::string(subtitle)}, ui::TextFont{{}, 11.0f, ui::FontWeight::Normal},
               ui::TextColor{ui::srgba(0.6f, 0.58f, 0.52f)}, interface_shadow(),
               ui::Pickable::ignore())
        .set_parent(row_entity);

    // This spawner has the panel as its parent, so the divider is queued as a child of the panel
    // before the caller can add content.
    ChildSpawner inside{panel_entity, parent.cmds};
    spawn_divider(inside);
    return inside;
}

// Both lines are positioned absolutely and take no room in the row, so the row's centring acts on
// the diamond alone.
void spawn_divider(ChildSpawner parent) {
    ui::Node row;
    row.width = ui::percent(100);
    row.height = ui::px(9);
    row.margin.top = ui::px(2);
    row.margin.bottom = ui::px(2);
    row.justify_content = ui::JustifyContent::Center;
    row.align_items = ui::AlignItems::Center;
    Entity row_entity =
        parent.cmds.spawn(row, ui::Pickable::ignore()).set_parent(parent.entity).id();

    auto line = [](float top) {
        ui::Node node;
        node.position_type = ui::PositionType::Absolute;
        node.left = ui::px(0);
        node.top = ui::px(top);
        node.width = ui::percent(100);
        node.height = ui::px(1);
        return node;
    };
    auto fade = [](ui::Color middle, ui::Color ends) {
        ui::Gradient gradient;
        // A quarter turn, in radians. The stops below are symmetrical, so the line fades in the
        // same way towards both ends.
        gradient.angle = std::numbers::pi_v<float> / 2.0f;
        gradient.stops = {ui::ColorStop{ends, std::nullopt, 0.5f},
                          ui::ColorStop{middle, std::nullopt, 0.5f},
                          ui::ColorStop{ends, std::nullopt, 0.5f}};
        return ui::BackgroundGradient{{gradient}};
    };
    // The ends are the same gold with alpha 0, so the line fades without a shift in hue. The dark
    // line one pixel below acts as its shadow.
    parent.cmds
        .spawn(line(4.0f),
               fade(ui::srgba(0.95f, 0.76f, 0.28f, 1.0f), ui::srgba(0.95f, 0.76f, 0.28f, 0.0f)),
               ui::Pickable::ignore())
        .set_parent(row_entity);
    parent.cmds
        .spawn(line(5.0f), fade(ui::srgba(0.0f, 0.0f, 0.0f, 0.6f), ui::transparent),
               ui::Pickable::ignore())
        .set_parent(row_entity);

    ui::Node diamond;
    // A 6 px square turned by 45 degrees measures about 8.5 px from corner to corner, which fits
    // the row's 9 px.
    diamond.width = ui::px(6);
    diamond.height = ui::px(6);
    diamond.border = ui::UiRect::all(ui::px(1));
    ui::UiTransform turned;
    turned.rotation = std::numbers::pi_v<float> / 4.0f;
    parent.cmds
        .spawn(diamond, ui::BackgroundColor{ui::srgba(0.95f, 0.8f, 0.35f)},
               ui::BorderColor::all(ui::srgba(0.25f, 0.17f, 0.05f)), turned, ui::Pickable::ignore())
        .set_parent(row_entity);
}

Entity spawn_screen_layer(Commands& cmds) {
    // NOTE: the UI layer stretches a root over the whole surface, so what floats on the
    // screen hangs in a clear full-screen layer of its own.
    ui::Node layer = full_size_node();
    return cmds.spawn(layer, ui::Pickable::ignore(), DespawnOnExit<base::InWorld>{base::InWorld{}})
        .id();
}

namespace {

// The button's own fill and border turn transparent because the skinned children take their place.
// Either pointer is null when the button has no such component.
void carve_button(Trigger<OnAdd<Carved>> added,
                  Query<const Carved&, ui::BackgroundColor*, ui::BorderColor*> buttons,
                  Commands cmds) {
    const Entity button = added.target();
    auto found = buttons.get(button);
    if (!found) {
        return;
    }
    auto [carved, background, border] = *found;
    if (background) {
        *background = ui::BackgroundColor{ui::transparent};
    }
    if (border) {
        *border = ui::BorderColor::all(ui::transparent);
    }
    // Copied out because the queued command runs later, when the reference from the query may no
    // longer be valid.
    const bool lit = carved.lit;
    cmds.queue([button, lit](World& world) { dress_carved(world, button, lit); });
}

// Looks again in each run, so it does not matter whether the Glow or its parent's Carved was added
// first. Without<Skin> drops a glow from the query once it is dressed, and only the direct parent
// is checked.
void carve_glows(Query<Entity, const Parent&, With<Glow>, Without<Skin>> glows,
                 Query<Entity, With<Carved>> carved, Commands cmds) {
    for (auto [glow_entity, parent] : glows) {
        if (carved.get(parent.entity)) {
            cmds.entity(glow_entity)
                .insert(carved_glow_skin(), ui::BackgroundColor{ui::transparent});
        }
    }
}

// Art that is still waiting leaves the node untouched, to be tried again in the next run; missing
// and ready art both end with Worn. A Skin changed after that is not picked up here unless Worn is
// removed.
void wear_skins(
    Query<Entity, const Skin&, const ui::BackgroundColor*, const LitGlow*, Without<Worn>> skins,
    SkinArt art, Commands cmds) {
    const float scale = window_scale_factor(as_pointer(art.surface));
    for (auto [entity, skin, background, light] : skins) {
        const ImageAnswer image = load_cached_image(art.icons.bypass_change_detection(),
                                                    as_pointer(art.source), skin.art);
        if (image.state == ArtState::Waiting) {
            continue;
        }
        // Looked up only for an image that is ready. If the image is missing, the test below is
        // already true and the state left in `size` plays no part.
        ManifestSize size;
        if (image.state == ArtState::Ready) {
            size = manifest_image_size(as_pointer(art.manifest_handle), as_pointer(art.manifests),
                                       as_pointer(art.server), skin.art);
            if (size.state == ArtState::Waiting) {
                continue;
            }
        }
        if (image.state == ArtState::Missing || size.state == ArtState::Missing) {
            wear_fallback(cmds, entity, skin, background != nullptr, light != nullptr);
            continue;
        }
        // Several nodes can share one texture, so the image is registered only if it is not among
        // the sources yet.
        if (skin.sharp && art.sharp && !art.sharp.get().sources.contains(image.image)) {
            wc3::register_sharp_image(*art.sharp, image.image);
        }
        cmds.entity(entity).insert(skin_image(skin, image.image, size.size, scale), Worn{});
    }
}

// The scale factor is baked into the tile and slice scales. After a change from 1 to 1.5, a 64 px
// tile would stay 64 physical pixels wide, about 43 logical ones, if it were not rebuilt.
void rescale_skins(Query<const Skin&, ui::ImageNode&, With<Worn>> skins,
                   OptRes<wc3::ManifestHandle> manifest_handle,
                   OptRes<asset::Assets<wc3::ManifestAsset>> manifests,
                   OptRes<asset::AssetServer> server, OptRes<ui::UiSurface> surface,
                   Local<float> applied_scale) {
    const float scale = window_scale_factor(as_pointer(surface));
    // applied_scale holds the scale handled last, so frames without a change stop here, before any
    // manifest lookup.
    if (scale == *applied_scale) {
        return;
    }
    *applied_scale = scale;
    for (auto [skin, image] : skins) {
        const ManifestSize size = manifest_image_size(
            as_pointer(manifest_handle), as_pointer(manifests), as_pointer(server), skin.art);
        if (size.state != ArtState::Ready) {
            continue;
        }
        ui::ImageNode wanted = skin_image(skin, image.get().image, size.size, scale);
        // skin_image starts from the skin's tint, but the colour may have been changed since, for
        // instance by a running fade, so the present one is kept.
        wanted.color = image.get().color;
        image.set_if_neq(wanted);
    }
}

void light_carved(Query<const Carved&, const Children&, Or<Added<Carved>, Changed<Carved>>> buttons,
                  Query<transform::Visibility&, With<LitGlow>> highlights) {
    using Mode = transform::Visibility::Mode;
    // The first state is set by dress_carved when it spawns the highlight; this loop follows later
    // changes of `lit`. The highlight has to be a direct child of the button to be found.
    for (auto [carved, children] : buttons) {
        for (Entity child : children) {
            if (auto visibility = highlights.get(child)) {
                // Inherited rather than Visible, so that a lit highlight still disappears together
                // with a hidden button.
                visibility->set_if_neq(
                    transform::Visibility{carved.lit ? Mode::Inherited : Mode::Hidden});
            }
        }
    }
}

// Inserting a new Node would replace the rest of the node's layout, so a queued command edits the
// one field in place. By the time it runs the entity may be gone or have no Node, hence the
// checks.
void set_border_width(Commands& cmds, Entity entity, float width) {
    cmds.queue([entity, width](World& world) {
        if (world.is_alive(entity) && world.get<ui::Node>(entity) != nullptr) {
            world.get_mut<ui::Node>(entity)->border = ui::UiRect::all(ui::px(width));
        }
    });
}

void wear_fallback(Commands& cmds, Entity entity, const Skin& skin, bool has_background,
                   bool is_light) {
    // Inserted for every case, including the one that draws nothing; otherwise wear_skins would
    // come back to this node in each run.
    cmds.entity(entity).insert(Worn{});
    if (skin.mode == SkinMode::Frame) {
        cmds.entity(entity).insert(ui::BorderColor::all(panel_art::fallback_border));
        set_border_width(cmds, entity, 1.0f);
        return;
    }
    // Has to come before the general cases, which would give the light neither rim nor faint
    // middle. A carved button's highlight with alpha 0.45 gets a middle of 0.0675 and a rim of
    // 0.9.
    if (is_light) {
        // NOTE: drawn as the light's art is: a faint middle, so a gold or white label on it
        // keeps standing out, and a bright rim that no label reaches; a thin line shows less
        // than the art's wide rim, so it is drawn twice as strong.
        ui::Color middle = skin.tint;
        middle.a *= lit_middle;
        ui::Color rim = skin.tint;
        rim.a = std::min(rim.a * 2.0f, 1.0f);
        cmds.entity(entity).insert(ui::BackgroundColor{middle}, ui::BorderColor::all(rim));
        set_border_width(cmds, entity, lit_rim);
        return;
    }
    // A node that brings its own fill keeps it instead of having the tint painted over it.
    if (has_background) {
        return;
    }
    // NOTE: stretched art is an overlay (highlights), kept as its tint; tiled and bar art
    // are surfaces, darkened so text stays readable on them.
    ui::Color color = skin.tint;
    // The tooltip background's red of 0.75 becomes 0.2625; alpha stays as it was.
    if (skin.mode != SkinMode::Stretch) {
        color = ui::srgba(color.r * 0.35f, color.g * 0.35f, color.b * 0.35f, color.a);
    }
    cmds.entity(entity).insert(ui::BackgroundColor{color});
}

// Runs as a queued command, so the button may have been despawned in the meantime. The z-indices
// set the layers: background at -3, highlight at -2, then the button's own content, and the border
// above it at 1.
void dress_carved(World& world, Entity button, bool lit) {
    if (!world.is_alive(button)) {
        return;
    }
    using Mode = transform::Visibility::Mode;
    // NOTE: the button is alive and the children new: parenting them below is never refused.
    Skin background{carved_art::background,         std::nullopt, SkinMode::Tile, 96.0f, 0.0f,
                    ui::srgba(0.62f, 0.58f, 0.54f), false};
    Entity back = world.spawn(covering(0.0f), background, ui::ZIndex{-3}, ui::Pickable::ignore());
    (void)world.set_parent(back, button);

    // Inset by 3 px where the background and border cover the whole button. LitGlow is what
    // light_carved and the plain look recognise this child by.
    Skin highlight{carved_art::highlight,
                   std::nullopt,
                   SkinMode::Stretch,
                   0.0f,
                   0.0f,
                   ui::srgba(1.0f, 0.66f, 0.16f, 0.45f),
                   false};
    Entity light = world.spawn(covering(3.0f), highlight, ui::ZIndex{-2}, LitGlow{},
                               transform::Visibility{lit ? Mode::Inherited : Mode::Hidden},
                               ui::Pickable::ignore());
    (void)world.set_parent(light, button);

    Skin border{carved_art::border, std::nullopt, SkinMode::Frame, 10.0f, 0.0f, ui::white, false};
    Entity frame = world.spawn(covering(0.0f), border, ui::ZIndex{1}, ui::Pickable::ignore());
    (void)world.set_parent(frame, button);
}

// The same art and hue as the lit highlight but weaker, alpha 0.35 against 0.45, so a glow does
// not pass for a lit button.
Skin carved_glow_skin() {
    return Skin{carved_art::highlight,
                std::nullopt,
                SkinMode::Stretch,
                0.0f,
                0.0f,
                ui::srgba(1.0f, 0.66f, 0.16f, 0.35f),
                false};
}

}  // namespace
}  // namespace vornhall::toolkit
