#pragma once
// Loaded images in the render world. Materials and the interface draw images of
// `RenderWorld::images`, while loaded images live in `asset::Assets<Image>`; `LoadedImages`
// gives each loaded image asked for a render image of its own, at once: plain white until
// the asset is in its store, its pixels once it is, copied again into the same render image
// when the asset is modified, and removed from the render world when the asset is freed.
//
//   render::Handle<render::Image> texture = loaded->render_image(icon, *images, *world);
//
// The caller keeps a strong handle of the asset for as long as it uses the render image.
// `init_loaded_images(app)` adds the resource and `follow_loaded_images`, which follows the
// image store's changes in PreUpdate right after they are written (needs `AssetPlugin` for
// the store and a `RenderWorld`; without either it does nothing).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/app/app.hpp"
#include "engine/asset/assets.hpp"
#include "engine/render/render_world.hpp"

namespace vornhall::render {

/// A loaded 8-bit RGBA 2D image as the renderer takes it, with its complete levels only;
/// none for other formats and images without pixels.
[[nodiscard]] std::optional<Image> to_render_image(const Image& image);

/// The render images of loaded images (resource).
class LoadedImages {
public:
    /// The render image showing `image`, made on the first call: white until the asset is
    /// in `images`, then its pixels. An asset the renderer cannot take stays white (warned).
    Handle<Image> render_image(const asset::Handle<Image>& image,
                               const asset::Assets<Image>& images, RenderWorld& world);
    /// The render image of an asset asked for before and not freed since.
    [[nodiscard]] std::optional<Handle<Image>> find(asset::AssetId<Image> id) const;
    /// The loaded image a render image made here shows; none for any other render image.
    [[nodiscard]] std::optional<asset::AssetId<Image>> source_of(Handle<Image> image) const;
    /// Follows one change of the image store: a loaded or modified asset is copied into its
    /// render image, a freed one's render image is removed.
    void follow(const asset::AssetEvent<Image>& event, const asset::Assets<Image>& images,
                RenderWorld& world);
    /// How many loaded images have a render image.
    [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }

private:
    struct Entry {
        Handle<Image> image;
        /// The asset's pixels (or the white of a refused one) are in, not the waiting white.
        bool is_filled = false;
    };
    void fill(asset::AssetId<Image> id, Entry& entry, const asset::Assets<Image>& images,
              RenderWorld& world);

    [[nodiscard]] static std::uint64_t key_of(Handle<Image> image) noexcept {
        return (std::uint64_t{image.generation} << 32) | image.index;
    }

    std::unordered_map<asset::AssetId<Image>, Entry> entries_;
    /// The loaded image of each render image in `entries_`, by `key_of`.
    std::unordered_map<std::uint64_t, asset::AssetId<Image>> sources_;
};

/// Adds `LoadedImages` and `follow_loaded_images`; once per app (later calls do nothing).
void init_loaded_images(ecs::App& app);

/// PreUpdate, after the asset events are written: applies the image store's changes to the
/// render images of `LoadedImages`.
void follow_loaded_images(ecs::MessageReader<asset::AssetEvent<Image>> events,
                          ecs::Res<asset::Assets<Image>> images, ecs::ResMut<LoadedImages> loaded,
                          ecs::OptResMut<RenderWorld> world);

}  // namespace vornhall::render
