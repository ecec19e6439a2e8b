/*
 * Looks up interface art and runs the per-frame systems that dress panels, fade hover glows and
 * ease bar widths. Panels and glows follow the same path: a system finds nodes that still need
 * decoration and queues a command, which later spawns the children in the world after checking
 * that the node is still alive. Panels wait until their art is either ready or known to be
 * missing, because the Dressed marker takes them out of the query for good. Bars use the node's
 * width both as input and as output, with Smooth remembering what was last written.
 */
#include "client/toolkit/ui.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <variant>

#include "engine/app/time.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/play_set.hpp"
#include "client/wc3/format/manifest.hpp"

namespace vornhall::toolkit {

using namespace vornhall::ecs;

namespace {

/// One decoration child of a panel, ready to spawn.
struct DecorationChild {
    ui::Node node;
    int z_index = 0;
    std::optional<ui::BackgroundColor> background;
    std::optional<ui::ImageNode> image;
    std::optional<ui::BorderColor> border_color;
    // Set on the frame child in both variants. It keeps the thickness and slice from which the
    // image is rebuilt when the window scale changes.
    std::optional<BackdropBorder> border;
};

ui::ImageNode border_image(render::Handle<render::Image> image, float thickness, float slice,
                           float scale);
std::array<DecorationChild, 3> panel_children(float thickness, float scale, float slice,
                                              render::Handle<render::Image> border,
                                              render::Handle<render::Image> background);
std::array<DecorationChild, 3> fallback_panel_children(float thickness);
void dress_panel(World& world, Entity panel, const std::array<DecorationChild, 3>& children);
void spawn_glow_child(World& world, Entity parent);

}  // namespace

// The chain puts glow spawning before the glow update. The bar system carries two sets, so that
// other systems can be ordered against the moment widths are rewritten.
void add_interface_decoration(App& app) {
    app.init_resource<Icons>().add_systems(
        Update, systems(chain(spawn_hover_glows, update_glows), dress_backdrops,
                        system(smooth_bars).in_set(base::PlaySet::Present).in_set(BarEasing{})));
}

// --- Art lookups ---

ImageAnswer load_cached_image(Icons& icons, const IconSource* source, std::string_view path) {
    // The cache is asked before the source is checked, so an image loaded earlier is still found
    // when there is no source.
    if (auto it = icons.images.find(path); it != icons.images.end()) {
        return {ArtState::Ready, it->second};
    }
    if (source == nullptr || !source->loader) {
        return {ArtState::Missing, {}};
    }
    ImageAnswer answer = source->loader->load(path);
    // Only ready images are stored. A waiting or missing answer is asked for again on the next
    // call, so an image that arrives later is picked up.
    if (answer.state == ArtState::Ready) {
        icons.images.emplace(std::string(path), answer.image);
    }
    return answer;
}

ManifestSize manifest_image_size(const wc3::ManifestHandle* handle,
                                 const asset::Assets<wc3::ManifestAsset>* manifests,
                                 const asset::AssetServer* server, std::string_view path) {
    if (handle == nullptr || manifests == nullptr) {
        return {};
    }
    const wc3::ManifestAsset* manifest = manifests->get(handle->handle);
    if (manifest == nullptr) {
        // Tells a manifest that failed from one still loading, since callers keep waiting on the
        // latter and fall back on the former. Without a server a failure cannot be seen, and the
        // answer stays Waiting.
        const bool failed = server != nullptr && server->load_state(handle->handle).is_failed();
        return {failed ? ArtState::Missing : ArtState::Waiting, {}};
    }
    const wc3::ManifestFile* file = wc3::find_file(*manifest, path);
    if (file == nullptr) {
        return {ArtState::Missing, {}};
    }
    const auto* texture = std::get_if<wc3::file_kind::Texture>(&file->kind);
    if (texture == nullptr) {
        return {ArtState::Missing, {}};
    }
    return {ArtState::Ready, {texture->width, texture->height}};
}

float window_scale_factor(const ui::UiSurface* surface) {
    return surface != nullptr ? surface->scale_factor : 1.0f;
}

// A negative inset makes the node larger than its parent: -4 reaches 4 px past each edge.
ui::Node covering(float inset) {
    ui::Node node;
    node.position_type = ui::PositionType::Absolute;
    node.left = ui::px(inset);
    node.right = ui::px(inset);
    node.top = ui::px(inset);
    node.bottom = ui::px(inset);
    return node;
}

ui::Node full_size_node() {
    ui::Node node;
    node.position_type = ui::PositionType::Absolute;
    node.left = ui::px(0);
    node.top = ui::px(0);
    node.width = ui::percent(100);
    node.height = ui::percent(100);
    return node;
}

// --- Framed panels ---

void dress_backdrops(Commands cmds, Query<Entity, const Backdrop&, Without<Dressed>> panels,
                     Query<const BackdropBorder&, ui::ImageNode&> borders, BackdropArt art,
                     Local<float> remembered_scale) {
    const ManifestSize size =
        manifest_image_size(as_pointer(art.manifest_handle), as_pointer(art.manifests),
                            as_pointer(art.server), panel_art::border);
    // Returning leaves the panels without Dressed, so the query finds them again on the next run.
    if (size.state == ArtState::Waiting) {
        return;
    }
    ImageAnswer border;
    ImageAnswer background;
    if (size.state == ArtState::Ready) {
        border = load_cached_image(art.icons.bypass_change_detection(), as_pointer(art.source),
                                   panel_art::border);
        background = load_cached_image(art.icons.bypass_change_detection(), as_pointer(art.source),
                                       panel_art::background);
        // Both images must have settled before a look is chosen. A fallback picked while one was
        // still loading would stay, as dressed panels are not visited again.
        if (border.state == ArtState::Waiting || background.state == ArtState::Waiting) {
            return;
        }
    }
    const bool has_art = size.state == ArtState::Ready && border.state == ArtState::Ready &&
                         background.state == ArtState::Ready;
    const float scale = window_scale_factor(as_pointer(art.surface));
    // Treats the border texture as a grid of three by three, so a width of 96 gives slices of 32.
    // Only the path with art uses the value.
    const float slice = static_cast<float>(size.size.x) / 3.0f;
    if (scale != *remembered_scale) {
        *remembered_scale = scale;
        // Asking for an ImageNode leaves out fallback frames, which store a slice of 0 that
        // border_image would divide by.
        for (auto [frame, image] : borders) {
            ui::ImageNode wanted =
                border_image(image.get().image, frame.thickness, frame.slice, scale);
            // border_image builds a fresh node, so the current colour has to be carried over or
            // the change of scale would reset it.
            wanted.color = image.get().color;
            *image = wanted;
        }
    }
    for (auto [panel, backdrop] : panels) {
        std::array<DecorationChild, 3> children =
            has_art
                ? panel_children(backdrop.thickness, scale, slice, border.image, background.image)
                : fallback_panel_children(backdrop.thickness);
        // The command captures its data by value because it runs after this system, when the
        // loop's variables are gone.
        cmds.queue([panel, children = std::move(children)](World& world) {
            dress_panel(world, panel, children);
        });
    }
}

// --- Hover glows ---

void spawn_hover_glows(Query<Entity, Added<HoverGlow>> added, Commands cmds) {
    for (Entity node : added) {
        cmds.queue([node](World& world) { spawn_glow_child(world, node); });
    }
}

void update_glows(
    Res<Time> time,
    Query<Glow&, const Parent&, ui::BackgroundColor&, transform::Visibility&, ui::ImageNode*> glows,
    Query<const ui::Interaction&, With<HoverGlow>> hovered) {
    const float dt = time->delta_secs();
    for (auto [glow_level, parent, background, visibility, image] : glows) {
        const float level = glow_level.get().level;
        // A parent that lacks Interaction or HoverGlow gives no result and counts as not hovered,
        // so its glow fades out. Any interaction other than None counts as hovered, a press
        // included.
        auto cursor = hovered.get(parent.entity);
        const bool is_hovered = cursor && *cursor != ui::Interaction::None;
        // The level moves linearly, and rise_secs and fall_secs are the times for the full way
        // between 0 and 1. A pointer that leaves halfway starts the fall from the level reached,
        // without a jump.
        const float next = is_hovered ? std::min(level + dt / glow::rise_secs, 1.0f)
                                      : std::max(level - dt / glow::fall_secs, 0.0f);
        // At either end the clamp returns the same level, so glows at rest are skipped and their
        // components stay unwritten.
        if (std::abs(next - level) < std::numeric_limits<float>::epsilon()) {
            continue;
        }
        glow_level->level = next;
        // Eases out, so the glow is quick at first and slow near full: level 0.5 already gives
        // 0.75 of the alpha.
        const float eased = 1.0f - (1.0f - next) * (1.0f - next);
        // A glow with an image keeps that image's own tint and changes only its alpha; one without
        // is painted through its background colour.
        if (image) {
            image->color.a = eased * glow::image_alpha;
        } else {
            ui::Color color = glow::color;
            color.a = eased * glow::color_alpha;
            *background = ui::BackgroundColor{color};
        }
        using Mode = transform::Visibility::Mode;
        // The clamp reaches exactly 0, so the node is hidden once the fade has ended and not
        // before.
        visibility.set_if_neq(transform::Visibility{next > 0.0f ? Mode::Inherited : Mode::Hidden});
    }
}

// --- Smoothed bars ---

void smooth_bars(Res<Time> time, Query<Smooth&, ui::Node&> bars,
                 Query<ui::Node&, Without<Smooth>> trails) {
    const float dt = time->delta_secs();
    // The share of the gap left after this frame. Being exponential, two frames of half the length
    // leave the same share as one full frame, so the speed does not depend on the frame rate.
    const float keep = std::exp(-dt / smoothing::time_constant);
    const float drain = smoothing::drain_per_sec * dt;
    for (auto [smooth_ref, node] : bars) {
        if (node.get().width.kind != ui::ValKind::Percent) {
            continue;
        }
        Smooth bar = smooth_ref.get();
        const float width = node.get().width.value;
        // A width that differs from the last one written here must come from elsewhere and becomes
        // the new target. If 80 was written and the node now says 50, the target is 50; with keep
        // at 0.5 this frame writes 65, and the next sees 65 unchanged and goes on to 57.5.
        if (std::abs(width - bar.written) > smoothing::change_threshold) {
            bar.target = width;
        }
        const float prev = bar.current;
        const bool snap = bar.snap;
        // A snap request lasts for one pass. Nodes skipped above for a width that is not a
        // percentage keep theirs.
        bar.snap = false;
        float value = bar.target;
        // Easing alone would never quite arrive, so a gap below snap_distance lands on the target
        // exactly.
        if (!snap && std::abs(bar.target - bar.current) >= smoothing::snap_distance) {
            value = bar.current + (bar.target - bar.current) * (1.0f - keep);
        }
        bar.current = value;
        bar.written = value;
        if (node.get().width != ui::percent(value)) {
            node->width = ui::percent(value);
        }
        if (bar.trail) {
            float candidate = bar.trail_level;
            float wait = bar.hold;
            if (snap) {
                candidate = value;
                wait = 0.0f;
            } else if (value < prev - smoothing::change_threshold) {
                // A visible drop leaves the trail at the level the bar had and restarts the hold.
                // Each frame that still falls by more than the threshold restarts it again, so
                // draining begins only once the bar has nearly settled.
                candidate = std::max(bar.trail_level, prev);
                wait = smoothing::trail_hold;
            }
            if (!(wait > 0.0f)) {
                candidate -= drain;
            }
            // The trail is never shorter than the bar, so a rising bar pushes it along. After a
            // snap the drain is undone here as well, and both end at the same width.
            bar.trail_level = std::max(candidate, value);
            bar.hold = wait > 0.0f ? wait - dt : wait;
            if (auto trail = trails.get(*bar.trail)) {
                if (trail->get().width != ui::percent(bar.trail_level)) {
                    (*trail)->width = ui::percent(bar.trail_level);
                }
            }
        }
        smooth_ref.set_if_neq(bar);
    }
}

namespace {

ui::ImageNode border_image(render::Handle<render::Image> image, float thickness, float slice,
                           float scale) {
    // Scales the texture's corner to the wanted thickness: 16 at scale 2 with a slice of 32 gives
    // 1.0, and at scale 1 gives 0.5. The slice must not be 0.
    const float stretch = thickness * scale / slice;
    ui::ImageNode node;
    node.image = image;
    node.mode = ui::ImageMode::Sliced;
    node.slice = ui::SliceBorder{slice, slice, slice, slice};
    node.stretch_value = stretch;
    node.max_corner_scale = stretch;
    return node;
}

std::array<DecorationChild, 3> panel_children(float thickness, float scale, float slice,
                                              render::Handle<render::Image> border,
                                              render::Handle<render::Image> background) {
    std::array<DecorationChild, 3> children;
    children[0].node = full_size_node();
    // Fill at -2, tiles at -1 and frame at 1 leave the default index 0 between them for the
    // panel's own content.
    children[0].z_index = -2;
    children[0].background = ui::BackgroundColor{panel_art::fill};

    children[1].node = full_size_node();
    children[1].z_index = -1;
    ui::ImageNode tiles;
    tiles.image = background;
    tiles.color = panel_art::background_tint;
    tiles.mode = ui::ImageMode::Tiled;
    tiles.stretch_value = scale * 128.0f / 256.0f;
    children[1].image = tiles;

    // The inset is negative, so the frame reaches past the panel's edge by a share of its
    // thickness.
    children[2].node = covering(-(panel_art::outset * thickness));
    children[2].z_index = 1;
    children[2].image = border_image(border, thickness, slice, scale);
    children[2].border = BackdropBorder{thickness, slice};
    return children;
}

std::array<DecorationChild, 3> fallback_panel_children(float thickness) {
    std::array<DecorationChild, 3> children;
    children[0].node = full_size_node();
    children[0].z_index = -2;
    children[0].background = ui::BackgroundColor{panel_art::fill};
    // Stays an empty node, so that both variants return the same three children.
    children[1].node = full_size_node();
    children[1].z_index = -1;
    // NOTE: without the border art a thin plain line hugs the panel's edge instead.
    ui::Node frame = full_size_node();
    // The line takes one of two widths: a thickness of 8 or more gives 2 px, anything thinner 1
    // px.
    frame.border = ui::UiRect::all(ui::px(thickness >= 8.0f ? 2.0f : 1.0f));
    children[2].node = frame;
    children[2].z_index = 1;
    children[2].border_color = ui::BorderColor::all(panel_art::fallback_border);
    children[2].border = BackdropBorder{thickness, 0.0f};
    return children;
}

void dress_panel(World& world, Entity panel, const std::array<DecorationChild, 3>& children) {
    // The panel may have been despawned between the queueing of the command and this run.
    if (!world.is_alive(panel)) {
        return;
    }
    world.insert(panel, Dressed{});
    for (const DecorationChild& child : children) {
        // The children ignore picking, so they do not take the pointer from the panel they cover.
        Entity e = world.spawn(child.node, ui::ZIndex{child.z_index}, ui::Pickable::ignore());
        if (child.background) {
            world.insert(e, *child.background);
        }
        if (child.image) {
            world.insert(e, *child.image);
        }
        if (child.border_color) {
            world.insert(e, *child.border_color);
        }
        if (child.border) {
            world.insert(e, *child.border);
        }
        // NOTE: the panel is alive and the child new: parenting is never refused.
        (void)world.set_parent(e, panel);
    }
}

void spawn_glow_child(World& world, Entity parent) {
    if (!world.is_alive(parent)) {
        return;
    }
    // Starts hidden because the colour still has its full alpha until update_glows first sets it.
    // The child covers its whole parent and must ignore picking, since the parent's Interaction is
    // what drives the glow.
    Entity child = world.spawn(covering(0.0f), ui::BackgroundColor{glow::color}, ui::ZIndex{-1},
                               transform::Visibility{transform::Visibility::Mode::Hidden},
                               ui::Pickable::ignore(), Glow{});
    // NOTE: the parent is alive and the child new: parenting is never refused.
    (void)world.set_parent(child, parent);
}

}  // namespace
}  // namespace vornhall::toolkit
