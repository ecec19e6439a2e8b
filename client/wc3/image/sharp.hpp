#pragma once
// Sharpened interface images: an image registered for sharpening (an icon, a portrait) that an
// interface node draws smaller than its texture is shown as a copy resampled, in linear light,
// to exactly the node's drawn size in physical pixels, instead of leaving the minification to
// the renderer. Copies are render-world images, one per (source, width, height), shared by
// every node of that size; at most 256 are cached.
//
//     register_sharp_image(*sharp, icon);          // then show `icon` in an image node
//     if (!shows_image(sharp, node.image, icon)) { ... }  // the node may show its copy
//
// `make_sharp_images` runs in PostUpdate before the interface layout and works from the node
// sizes of the last layout: only nodes whose image or layout changed are looked at, so a
// steady interface costs nothing. It sharpens automatic and stretched images without an
// atlas cell or sub-rectangle, in nodes whose width and height are both given; nodes that
// load their image through `ui::ImageNode::texture` are the interface's own and left alone.

#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system.hpp"
#include "engine/render/asset_store.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render_world.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/style.hpp"

namespace vornhall::wc3 {

/// Copies kept at most; the next new one empties the cache first.
inline constexpr std::size_t sharp_copy_limit = 256;

/// The images registered for sharpening and their copies (resource; empty at start).
struct SharpImages {
    using Image = render::Handle<render::Image>;
    /// Registered source images (only grows).
    std::set<Image> sources;
    /// (source, width, height) → the copy made at that size.
    std::map<std::tuple<Image, std::uint32_t, std::uint32_t>, Image> copies;
    /// Copy → the source it was made from, for the cached copies and the dropped ones that a
    /// node still shows.
    std::map<Image, Image> copy_sources;
    /// Interface entities to look at again next run (their source had no image yet).
    std::set<ecs::Entity> pending;
    /// Copies dropped from the cache; each leaves the render world once no node shows it.
    std::vector<Image> dropped;
};

/// Registers `image` for sharpening; registering it again changes nothing.
void register_sharp_image(SharpImages& sharp, render::Handle<render::Image> image);

/// The image `shown` was made from when it is a copy, else `shown` itself.
[[nodiscard]] render::Handle<render::Image> sharp_source_of(const SharpImages& sharp,
                                                            render::Handle<render::Image> shown);

/// The copy size of a `source`-sized image drawn over a `box` (physical pixels) in `mode`:
/// the box when stretched, the image scaled to fit when automatic; each side rounded, at
/// least 1.
[[nodiscard]] glm::uvec2 sharp_size(glm::uvec2 source, glm::vec2 box, ui::ImageMode mode) noexcept;

/// PostUpdate, before `ui::UiSystems::Layout`: shows each changed (or pending) node of a
/// registered image the copy of its drawn size, or the source itself when the node draws it
/// at full size or larger. Does nothing while no image is registered.
void make_sharp_images(
    ecs::Query<ecs::Entity, ecs::Or<ecs::Changed<ui::ImageNode>, ecs::Changed<ui::ComputedNode>>,
               ecs::With<ui::Node>>
        changed,
    ecs::Query<ui::ImageNode&, const ui::ComputedNode&, const ui::Node&> nodes,
    ecs::ResMut<SharpImages> sharp, ecs::OptResMut<render::RenderWorld> world);

}  // namespace vornhall::wc3
