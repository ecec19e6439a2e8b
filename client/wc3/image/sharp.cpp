#include "client/wc3/image/sharp.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "client/wc3/image/mips.hpp"

namespace vornhall::wc3 {

using namespace vornhall::ecs;
using ImageHandle = render::Handle<render::Image>;

namespace {

using NodeQuery = Query<ui::ImageNode&, const ui::ComputedNode&, const ui::Node&>;

bool is_sharpened_kind(const ui::ImageNode& image, const ui::Node& node) noexcept;
std::optional<ImageHandle> sharp_image_for(SharpImages& sharp, render::RenderWorld& world,
                                           ImageHandle source, glm::vec2 box,
                                           ui::ImageMode mode);
void drop_cached_copies(SharpImages& sharp);
void free_unshown_copies(SharpImages& sharp, render::RenderWorld& world, NodeQuery& nodes);
std::uint32_t side_of(double value) noexcept;

}  // namespace

void register_sharp_image(SharpImages& sharp, ImageHandle image) { sharp.sources.insert(image); }

ImageHandle sharp_source_of(const SharpImages& sharp, ImageHandle shown) {
    const auto found = sharp.copy_sources.find(shown);
    return found != sharp.copy_sources.end() ? found->second : shown;
}

glm::uvec2 sharp_size(glm::uvec2 source, glm::vec2 box, ui::ImageMode mode) noexcept {
    if (mode == ui::ImageMode::Stretch) {
        return {side_of(box.x), side_of(box.y)};
    }
    const double scale = std::min(double{box.x} / source.x, double{box.y} / source.y);
    return {side_of(source.x * scale), side_of(source.y * scale)};
}

void make_sharp_images(
    Query<Entity, Or<Changed<ui::ImageNode>, Changed<ui::ComputedNode>>, With<ui::Node>> changed,
    NodeQuery nodes, ResMut<SharpImages> sharp_param, OptResMut<render::RenderWorld> world_param) {
    // NOTE: the changes seen while nothing is registered are let go, not remembered.
    if (sharp_param.get().sources.empty() || !world_param ||
        (sharp_param.get().pending.empty() && changed.is_empty())) {
        return;
    }
    SharpImages& sharp = *sharp_param;
    render::RenderWorld& world = world_param.bypass_change_detection();
    std::set<Entity> work = std::exchange(sharp.pending, {});
    for (const Entity e : changed) {
        work.insert(e);
    }
    for (const Entity e : work) {
        auto found = nodes.get(e);
        if (!found) {
            continue;
        }
        auto& [image, computed, node] = *found;
        const ImageHandle source = sharp_source_of(sharp, image.get().image);
        if (!sharp.sources.contains(source) || !is_sharpened_kind(image.get(), node)) {
            continue;
        }
        // NOTE: the engine draws a node's image over its padding box.
        const glm::vec2 box = computed.size - computed.border.sum();
        if (!(box.x > 0.0f && box.y > 0.0f)) {
            continue;
        }
        if (world.images.get(source) == nullptr) {
            sharp.pending.insert(e);
            continue;
        }
        const std::optional<ImageHandle> chosen =
            sharp_image_for(sharp, world, source, box, image.get().mode);
        if (chosen && image.get().image != *chosen) {
            image->image = *chosen;
        }
    }
    if (!sharp.dropped.empty()) {
        free_unshown_copies(sharp, world, nodes);
    }
}

namespace {

/// Automatic or stretched, the whole image, from its own render image, in a node of a given
/// width and height.
bool is_sharpened_kind(const ui::ImageNode& image, const ui::Node& node) noexcept {
    const bool is_plain_mode =
        image.mode == ui::ImageMode::Auto || image.mode == ui::ImageMode::Stretch;
    return is_plain_mode && !image.atlas_cell && !image.rect && image.texture.id().is_null() &&
           !node.width.is_auto() && !node.height.is_auto();
}

/// The image a node of `box` pixels shows for `source`: the source itself when drawn at its
/// size or larger, else the cached or a new copy; none when the source cannot be resampled.
std::optional<ImageHandle> sharp_image_for(SharpImages& sharp, render::RenderWorld& world,
                                           ImageHandle source, glm::vec2 box,
                                           ui::ImageMode mode) {
    const render::Image& pixels = *world.images.get(source);
    if (pixels.width == 0 || pixels.height == 0) {
        return std::nullopt;
    }
    const glm::uvec2 size = sharp_size({pixels.width, pixels.height}, box, mode);
    if (size.x >= pixels.width || size.y >= pixels.height) {
        return source;
    }
    const auto key = std::tuple{source, size.x, size.y};
    if (const auto cached = sharp.copies.find(key); cached != sharp.copies.end()) {
        return cached->second;
    }
    std::optional<render::Image> copy = resample_image(pixels, size.x, size.y);
    if (!copy) {
        return std::nullopt;
    }
    if (sharp.copies.size() >= sharp_copy_limit) {
        drop_cached_copies(sharp);
    }
    const ImageHandle made = world.images.add(std::move(*copy));
    sharp.copy_sources[made] = source;
    sharp.copies.emplace(key, made);
    return made;
}

void drop_cached_copies(SharpImages& sharp) {
    for (const auto& [key, copy] : sharp.copies) {
        sharp.dropped.push_back(copy);
    }
    sharp.copies.clear();
}

/// Removes from the render world every dropped copy that no node shows any more.
void free_unshown_copies(SharpImages& sharp, render::RenderWorld& world, NodeQuery& nodes) {
    std::set<ImageHandle> shown;
    for (auto [image, computed, node] : nodes) {
        shown.insert(image.get().image);
    }
    std::erase_if(sharp.dropped, [&](ImageHandle copy) {
        if (shown.contains(copy)) {
            return false;
        }
        sharp.copy_sources.erase(copy);
        world.images.remove(copy);
        return true;
    });
}

/// A side in whole pixels: rounded half away from zero, saturated to u32, at least 1.
std::uint32_t side_of(double value) noexcept {
    const double rounded = std::round(value);
    if (!(rounded >= 1.0)) {
        return 1;
    }
    if (rounded >= 4294967295.0) {
        return 4294967295u;
    }
    return static_cast<std::uint32_t>(rounded);
}

}  // namespace

}  // namespace vornhall::wc3
