/*
 * Turns asset paths named by the visuals into images the interface can draw, and remembers the
 * outcome for each path. A typed lookup finds the look for an id, takes its optional path and
 * passes it through the shared cache. The loader resolves a path against the manifest, requests
 * the texture and keeps an entry that starts as waiting and ends as ready or missing. Nothing runs
 * in the background here: an entry moves on only when its path is asked for again, so callers must
 * keep asking while the answer is waiting.
 */
#include "client/toolkit/icon_cache.hpp"

#include <optional>
#include <utility>
#include <variant>

#include "engine/asset/assets.hpp"
#include "engine/asset/server.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/render_world.hpp"

#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/format/manifest.hpp"
#include "content/visuals/lookups.hpp"

namespace vornhall::toolkit {

namespace {

ImageAnswer image_of_path(Icons& icons, const IconSource* source,
                          const std::optional<std::string>& path);

}  // namespace

// --- Loader ---

ImageAnswer ManifestIconLoader::load(std::string_view path) {
    // The map compares with a transparent less, so this search builds no string from the view.
    // Settling on every hit is what carries a waiting entry forward, since no other code revisits
    // it.
    if (auto it = entries_.find(path); it != entries_.end()) {
        settle(it->second);
        return {it->second.state, it->second.image};
    }
    const auto* handle = world_->get_resource<wc3::ManifestHandle>();
    const auto* manifests = world_->get_resource<asset::Assets<wc3::ManifestAsset>>();
    const auto* server = world_->get_resource<asset::AssetServer>();
    // Nothing is stored on this exit, so the next call for the same path starts over and can
    // succeed once the resources exist.
    if (handle == nullptr || manifests == nullptr || server == nullptr) {
        return {};
    }
    const wc3::ManifestAsset* manifest = manifests->get(handle->handle);
    if (manifest == nullptr) {
        // Only a failed manifest is final. Any other load state leaves the map untouched, because
        // a remembered Missing would hide the icon even after the manifest arrived.
        if (!server->load_state(handle->handle).is_failed()) {
            return {};
        }
        entries_.emplace(std::string(path), Entry{ArtState::Missing, {}, {}});
        return {ArtState::Missing, {}};
    }
    const wc3::ManifestFile* file = wc3::find_file(*manifest, path);
    // A listed file of another kind counts as missing too, so a path to a model or a sound is
    // never requested as an image.
    if (file == nullptr || !std::holds_alternative<wc3::file_kind::Texture>(file->kind)) {
        entries_.emplace(std::string(path), Entry{ArtState::Missing, {}, {}});
        return {ArtState::Missing, {}};
    }
    // The reference stays valid because map nodes do not move on later insertions. Settling at
    // once lets a texture that is already loaded answer Ready in this same call instead of the
    // next one.
    Entry& entry =
        entries_
            .emplace(std::string(path),
                     Entry{ArtState::Waiting, server->load<render::Image>(file->path), {}})
            .first->second;
    settle(entry);
    return {entry.state, entry.image};
}

void ManifestIconLoader::settle(Entry& entry) {
    // Ready and Missing are final, so repeated calls cost one comparison and never fetch the
    // render image again.
    if (entry.state != ArtState::Waiting) {
        return;
    }
    const auto* textures = world_->get_resource<asset::Assets<render::Image>>();
    if (textures != nullptr && textures->contains(entry.texture.id())) {
        auto* loaded = world_->get_resource<render::LoadedImages>();
        auto* render_world = world_->get_resource<render::RenderWorld>();
        if (loaded == nullptr || render_world == nullptr) {
            // NOTE: a run without a renderer can never show the image.
            entry.state = ArtState::Missing;
            return;
        }
        entry.image = loaded->render_image(entry.texture, *textures, *render_world);
        entry.state = ArtState::Ready;
        return;
    }
    const auto* server = world_->get_resource<asset::AssetServer>();
    if (server != nullptr && server->load_state(entry.texture).is_failed()) {
        entry.state = ArtState::Missing;
        // A missing entry never reads its texture again, so the handle is let go here, while a
        // ready entry keeps its own.
        entry.texture = {};
    }
}

IconSource manifest_icon_source(ecs::World& world) {
    // Each call makes a separate loader with an empty map, so entries are shared only through
    // copies of the same source.
    return IconSource{std::make_shared<ManifestIconLoader>(world)};
}

// --- Typed lookups ---

ImageAnswer class_icon_image(Icons& icons, const IconSource* source,
                             const content::visuals::Visuals& visuals, content::ClassId id) {
    const content::visuals::ClassVisuals* look = content::visuals::class_visuals(visuals, id);
    return look != nullptr ? image_of_path(icons, source, look->icon)
                           : ImageAnswer{ArtState::Missing, {}};
}

namespace {

// Looks up the portrait without touching the sharpening record, so that polling for settled
// portraits can share it with the lookup that registers them.
ImageAnswer portrait_answer(Icons& icons, const IconSource* source,
                            const content::visuals::Visuals& visuals, content::ClassId id) {
    const content::visuals::ClassVisuals* look = content::visuals::class_visuals(visuals, id);
    return look != nullptr ? image_of_path(icons, source, look->portrait)
                           : ImageAnswer{ArtState::Missing, {}};
}

}  // namespace

ImageAnswer class_portrait_image(Icons& icons, const IconSource* source,
                                 const content::visuals::Visuals& visuals, content::ClassId id,
                                 SharpImages* sharp) {
    const ImageAnswer answer = portrait_answer(icons, source, visuals, id);
    // A waiting or missing answer carries no image to register, hence the state test before the
    // handle is used.
    if (sharp != nullptr && answer.state == ArtState::Ready &&
        !sharp->sources.contains(answer.image)) {
        wc3::register_sharp_image(*sharp, answer.image);
    }
    return answer;
}

SharpImages* sharp_of(ecs::OptResMut<SharpImages>& sharp) noexcept {
    return sharp ? &sharp.bypass_change_detection() : nullptr;
}

bool has_any_portrait_settled(Icons& icons, const IconSource* source,
                              const content::visuals::Visuals& visuals,
                              std::span<const content::ClassId> waiting) {
    for (const content::ClassId id : waiting) {
        // Missing counts as settled, so a caller does not wait forever for art that will not come.
        // With answers Waiting, Missing, Waiting the loop returns true at the second and does not
        // ask for the third; an empty span gives false.
        if (portrait_answer(icons, source, visuals, id).state != ArtState::Waiting) {
            return true;
        }
    }
    return false;
}

ImageAnswer aura_icon_image(Icons& icons, const IconSource* source,
                            const content::visuals::Visuals& visuals, content::AuraId id) {
    const content::visuals::AuraVisuals* look = content::visuals::aura_visuals(visuals, id);
    return look != nullptr ? image_of_path(icons, source, look->icon)
                           : ImageAnswer{ArtState::Missing, {}};
}

ImageAnswer spell_icon_image(Icons& icons, const IconSource* source,
                             const content::visuals::Visuals& visuals, content::SpellId id) {
    const content::visuals::SpellLook* look = content::visuals::spell_visuals(visuals, id);
    return look != nullptr ? image_of_path(icons, source, look->icon)
                           : ImageAnswer{ArtState::Missing, {}};
}

// --- Shown images ---

bool shows_image(const SharpImages* sharp, render::Handle<render::Image> shown,
                 render::Handle<render::Image> wanted) {
    if (shown == wanted) {
        return true;
    }
    // The test runs one way: the shown image is traced back to its source, the wanted one is not.
    // Callers therefore pass the source image as wanted, never a sharpened copy.
    return sharp != nullptr && wc3::sharp_source_of(*sharp, shown) == wanted;
}

namespace {

ImageAnswer image_of_path(Icons& icons, const IconSource* source,
                          const std::optional<std::string>& path) {
    if (!path) {
        return {ArtState::Missing, {}};
    }
    return load_cached_image(icons, source, *path);
}

}  // namespace
}  // namespace vornhall::toolkit
