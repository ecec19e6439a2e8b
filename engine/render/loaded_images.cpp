/*
 * Mirrors images of the asset store into the render world, one render image per asset asked for.
 * `render_image` makes the entry with a white placeholder and tries `fill` at once; later store
 * events reach `follow` through the PreUpdate system, which refills or removes the render image.
 * `entries_` leads from asset to render image and `sources_` back again, so a change to one map
 * has to be matched in the other.
 */
#include "engine/render/loaded_images.hpp"

#include <algorithm>
#include <utility>

#include "engine/asset/asset_plugin.hpp"
#include "engine/core/log.hpp"

namespace vornhall::render {

using namespace vornhall::ecs;

std::optional<Image> to_render_image(const Image& image) {
    if (!image.data || !image.is_rgba8() || image.dimension != TextureDimension::D2 ||
        image.depth_or_layers != 1 || image.width == 0 || image.height == 0) {
        return std::nullopt;
    }
    // Keep the levels that are complete; a short buffer loses its tail, not the image.
    std::uint32_t levels = 0;
    std::size_t bytes = 0;
    // Example: a 4×4 image with three levels needs 64 + 16 + 4 = 84 bytes; with 82 bytes the loop
    // stops at two levels and 80 bytes.
    while (levels < std::max<std::uint32_t>(image.mip_level_count, 1)) {
        const std::size_t next = bytes + rgba8_level_size(image.width, image.height, levels);
        if (next > image.data->size()) {
            break;
        }
        bytes = next;
        ++levels;
    }
    if (levels == 0) {
        return std::nullopt;
    }
    Image out = image;
    out.mip_level_count = levels;
    // Cuts the buffer at the last complete level, so its length agrees with the lowered level
    // count.
    out.data = std::vector<std::uint8_t>(image.data->begin(),
                                         image.data->begin() + static_cast<std::ptrdiff_t>(bytes));
    return out;
}

Handle<Image> LoadedImages::render_image(const asset::Handle<Image>& image,
                                         const asset::Assets<Image>& images, RenderWorld& world) {
    auto [at, is_new] = entries_.try_emplace(image.id());
    Entry& entry = at->second;
    if (is_new) {
        entry.image = world.images.add(make_white_image());
        sources_[key_of(entry.image)] = image.id();
        fill(image.id(), entry, images, world);
    } else if (world.images.get(entry.image) == nullptr) {
        // NOTE: someone removed the render image by hand; it is made again.
        sources_.erase(key_of(entry.image));
        // The old reverse key is erased before this because it is computed from the handle
        // overwritten here. Holders of the old handle have to ask again.
        entry.image = world.images.add(make_white_image());
        sources_[key_of(entry.image)] = image.id();
        entry.is_filled = false;
        fill(image.id(), entry, images, world);
    }
    return entry.image;
}

std::optional<Handle<Image>> LoadedImages::find(asset::AssetId<Image> id) const {
    auto at = entries_.find(id);
    return at != entries_.end() ? std::optional<Handle<Image>>(at->second.image) : std::nullopt;
}

// The key includes the generation, so a handle with the same index but another generation does not
// match.
std::optional<asset::AssetId<Image>> LoadedImages::source_of(Handle<Image> image) const {
    auto at = sources_.find(key_of(image));
    return at != sources_.end() ? std::optional<asset::AssetId<Image>>(at->second) : std::nullopt;
}

void LoadedImages::follow(const asset::AssetEvent<Image>& event, const asset::Assets<Image>& images,
                          RenderWorld& world) {
    auto at = entries_.find(event.id);
    // Assets nobody asked for end here, as does a second freeing event after the first has erased
    // the entry.
    if (at == entries_.end()) {
        return;
    }
    switch (event.kind) {
        case asset::AssetEventKind::Added:
            // `render_image` may already have copied the pixels before this event is read; a
            // second copy would be wasted.
            if (!at->second.is_filled) {
                fill(event.id, at->second, images, world);
            }
            break;
        case asset::AssetEventKind::Modified:
            // Cleared first, so that if the asset is not in the store now, a later Added event
            // still fills the entry.
            at->second.is_filled = false;
            fill(event.id, at->second, images, world);
            break;
        case asset::AssetEventKind::Removed:
        case asset::AssetEventKind::Unused:
            world.images.remove(at->second.image);
            // Has to precede erasing the entry, which holds the handle the key is made from.
            sources_.erase(key_of(at->second.image));
            entries_.erase(at);
            break;
        case asset::AssetEventKind::LoadedWithDependencies:
            break;
    }
}

void LoadedImages::fill(asset::AssetId<Image> id, Entry& entry, const asset::Assets<Image>& images,
                        RenderWorld& world) {
    const Image* source = images.get(id);
    // Not loaded yet: the placeholder stays and `is_filled` remains false, which lets the Added
    // event try again.
    if (source == nullptr) {
        return;
    }
    std::optional<Image> copy = to_render_image(*source);
    if (!copy) {
        log::warn("render", "image {} is not an 8-bit RGBA 2D image with pixels; drawn white",
                  id.value);
        // A refused asset counts as filled too, so it is tried again only after a Modified event.
        copy = make_white_image();
    }
    if (Image* target = world.images.get_mut(entry.image)) {
        *target = std::move(*copy);
    } else {
        entry.image = world.images.add(std::move(*copy));
    }
    entry.is_filled = true;
}

void init_loaded_images(App& app) {
    if (app.world().has_resource<LoadedImages>()) {
        return;
    }
    app.init_resource<LoadedImages>().add_systems(
        PreUpdate, system(follow_loaded_images)
                       .run_if(resource_exists<asset::Assets<Image>>())
                       .after(asset::AssetSystems::WriteEvents));
}

void follow_loaded_images(MessageReader<asset::AssetEvent<Image>> events,
                          Res<asset::Assets<Image>> images, ResMut<LoadedImages> loaded,
                          OptResMut<RenderWorld> world) {
    // With no entries there is nothing to update: `render_image` reads the store itself when it
    // makes one.
    if (!world || loaded.get().size() == 0) {
        events.clear();
        return;
    }
    for (const asset::AssetEvent<Image>& event : events.read()) {
        loaded.bypass_change_detection().follow(event, *images, world.bypass_change_detection());
    }
}

}  // namespace vornhall::render
