#pragma once
// The loader behind the interface image cache (`Icons`, `load_cached_image`): an asset path
// becomes a render-world image once the asset manifest lists it and the texture has loaded.
// Also the typed lookups of the icons and portraits the visuals name, and the test that tells
// whether an image node already shows a wanted image (or its sharpened copy).
//
//     ImageAnswer icon = spell_icon_image(*icons, as_pointer(source), *visuals, spell);
//     if (icon.state == ArtState::Ready && !shows_image(as_pointer(sharp), node.image, icon.image))
//     {
//         node->image = icon.image;
//     }

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/asset/handle.hpp"
#include "engine/render/image.hpp"

#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"
#include "content/ids.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::toolkit {

// --- Loader ---

/// Loads interface images through the asset manifest and the asset server of one world.
///
/// Per path it answers `Waiting` while the manifest has not loaded (nothing is requested) or
/// the texture is still loading; `Ready` with the texture's render-world image once it has
/// loaded; `Missing` for good when the manifest failed to load, does not list the path byte
/// for byte as a texture, the texture failed to load, or the world has no renderer to show
/// it. The asset server is asked once per path; the strong handle is kept for the run, so a
/// ready image stays loaded and a path in flight is never requested twice.
///
/// It reads the world's resources on every call, so it must live in that world (its
/// `IconSource`): the world outlives it.
class ManifestIconLoader final : public IconLoader {
public:
    explicit ManifestIconLoader(ecs::World& world) : world_(&world) {}

    [[nodiscard]] ImageAnswer load(std::string_view path) override;

private:
    struct Entry {
        ArtState state = ArtState::Waiting;
        asset::Handle<render::Image> texture;
        render::Handle<render::Image> image;
    };
    /// Moves a requested entry on once its texture has loaded or failed.
    void settle(Entry& entry);

    ecs::World* world_;
    std::map<std::string, Entry, std::less<>> entries_;
};

/// The image cache's loader for `world` (the frames plugin inserts it as `IconSource`).
[[nodiscard]] IconSource manifest_icon_source(ecs::World& world);

// --- Typed lookups ---

/// The class's "icon" through the cache; `Missing` when the class has no look or no icon.
[[nodiscard]] ImageAnswer class_icon_image(Icons& icons, const IconSource* source,
                                           const content::visuals::Visuals& visuals,
                                           content::ClassId id);
/// The class's "portrait" through the cache; `Missing` when it has no look or no portrait.
/// A ready portrait is registered with `sharp` (when given) for sharpening, so the interface
/// nodes that show it get a copy made at their size; `sharp` is written only when the image
/// is new to it.
[[nodiscard]] ImageAnswer class_portrait_image(Icons& icons, const IconSource* source,
                                               const content::visuals::Visuals& visuals,
                                               content::ClassId id, SharpImages* sharp);
/// `sharp` to hand `class_portrait_image`: the resource when present, without marking it
/// changed (the sharpening looks at its sources every frame).
[[nodiscard]] SharpImages* sharp_of(ecs::OptResMut<SharpImages>& sharp) noexcept;
/// Whether the portrait of any of `waiting` (classes whose portraits were on their way) has
/// come or is now known to be missing. Pass the cache without marking it changed: asking about
/// art on its way is no change of it.
[[nodiscard]] bool has_any_portrait_settled(Icons& icons, const IconSource* source,
                                            const content::visuals::Visuals& visuals,
                                            std::span<const content::ClassId> waiting);
/// The aura's "icon" through the cache; `Missing` when the aura has no look or no icon.
[[nodiscard]] ImageAnswer aura_icon_image(Icons& icons, const IconSource* source,
                                          const content::visuals::Visuals& visuals,
                                          content::AuraId id);
/// The spell's "icon" through the cache; `Missing` when the spell has no look or no icon.
[[nodiscard]] ImageAnswer spell_icon_image(Icons& icons, const IconSource* source,
                                           const content::visuals::Visuals& visuals,
                                           content::SpellId id);

// --- Shown images ---

/// Whether a node showing `shown` already shows `wanted`: the same image, or the sharpened
/// copy that `sharp` records as made from it. Systems that set images every frame set one
/// only when this is false, so a sharpened copy is not replaced by its source.
[[nodiscard]] bool shows_image(const SharpImages* sharp, render::Handle<render::Image> shown,
                               render::Handle<render::Image> wanted);

}  // namespace vornhall::toolkit
