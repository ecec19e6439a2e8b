// The shader warm-up: the stage's pieces shown to the stage camera a few a frame, each for
// `piece_frames` frames, and the finish once nothing waits and the renderer has been quiet.

#include <algorithm>
#include <vector>

#include "engine/core/log.hpp"

#include "client/play/warm_up/warm_up_internal.hpp"

namespace vornhall::play::warm_up::detail {

using namespace vornhall::ecs;

namespace {

constexpr std::string_view log_module = "warm_up";

/// Whether `piece` and every one of its descendants is loaded.
[[nodiscard]] bool is_ready_to_show(const LoadProbe& probe, const Hierarchy& hierarchy,
                                    Entity piece) {
    if (!probe.entity_loaded(piece)) {
        return false;
    }
    return std::ranges::all_of(hierarchy.descendants(piece),
                               [&](Entity part) { return probe.entity_loaded(part); });
}

/// Strong handles of the models and images the stage's entities (layer 7 alone) use, each
/// once, sorted by asset id.
[[nodiscard]] std::vector<asset::UntypedHandle> stage_assets(
    const Query<const render::RenderLayers*, const render::InheritedRenderLayers*,
                const wc3::ModelInstance*, const render::MeshMaterial3d*>& layered,
    const LoadProbe& probe) {
    std::vector<asset::UntypedHandle> kept;
    const auto keep_image = [&](render::Handle<render::Image> image) {
        if (!image.is_valid() || probe.loaded == nullptr || probe.server == nullptr) {
            return;
        }
        const std::optional<asset::AssetId<render::Image>> source = probe.loaded->source_of(image);
        if (!source) {
            return;
        }
        // NOTE: the render world names a loaded image by id only; its strong handle comes
        // from the asset server, by the path it was loaded from.
        const std::optional<std::string> path =
            probe.server->path_of(asset::UntypedAssetId::of(*source));
        if (!path) {
            return;
        }
        if (std::optional<asset::Handle<render::Image>> strong =
                probe.server->get_handle<render::Image>(*path);
            strong && strong->id() == *source) {
            kept.push_back(strong->untyped());
        }
    };
    for (auto [own, inherited, instance, material] : layered) {
        const std::uint32_t mask =
            own != nullptr ? own->mask : (inherited != nullptr ? inherited->layers.mask : 1u);
        if (mask != stage_mask) {
            continue;
        }
        if (instance != nullptr && instance->model.is_strong()) {
            kept.push_back(instance->model.untyped());
        }
        if (material == nullptr || probe.world == nullptr) {
            continue;
        }
        if (const render::StandardMaterial* found =
                probe.world->materials.get(material->material)) {
            keep_image(found->base_color_texture);
            keep_image(found->lightmap);
        }
    }
    std::ranges::sort(kept);
    kept.erase(std::ranges::unique(kept).begin(), kept.end());
    return kept;
}

}  // namespace

void warm_up_shaders(ResMut<WarmUp> warm_up, Res<Settling> settling, Res<RealTime> time,
                     WarmUpLoading loading, WarmUpStage scene, Commands cmds) {
    if (!warm_up.get().stage) {
        return;
    }
    const LoadProbe probe{as_pointer(loading.images), as_pointer(loading.server),
                          as_pointer(loading.world), as_pointer(loading.loaded), scene.entities};
    std::uint32_t budget = pieces_per_frame(settling->smooth_frames, !scene.curtains.is_empty());
    bool is_busy = false;
    for (auto [entity, piece, visibility] : scene.pieces) {
        if (piece.get().shown) {
            // NOTE: a piece drawn for its frames has prepared what it can; drawn on, it would
            // only make every later frame of the warm-up slower.
            if (piece.get().frames_shown < piece_frames) {
                ++piece->frames_shown;
                if (piece.get().frames_shown == piece_frames) {
                    visibility.set_if_neq(
                        transform::Visibility{transform::Visibility::Mode::Hidden});
                } else {
                    is_busy = true;
                }
            }
            continue;
        }
        if (budget == 0 || !is_ready_to_show(probe, scene.hierarchy, entity)) {
            is_busy = true;
            continue;
        }
        piece->shown = true;
        visibility.set_if_neq(transform::Visibility{transform::Visibility::Mode::Inherited});
        --budget;
        is_busy = true;
    }
    if (is_busy || settling->quiet_frames < quiet_frames_needed) {
        return;
    }

    std::vector<asset::UntypedHandle> kept = stage_assets(scene.layered, probe);
    const std::size_t count = scene.pieces.count();
    for (auto [entity, piece, visibility] : scene.pieces) {
        cmds.entity(entity).despawn();
    }
    for (const Entity note : scene.notes) {
        cmds.entity(note).despawn();
    }
    const auto [camera, began] = *warm_up.get().stage;
    cmds.entity(camera).despawn();
    log::info(log_module,
              "warmed up the match's shaders in {:.1f} s ({} pieces, {} models and textures kept)",
              static_cast<float>(time->elapsed_secs()) - began, count, kept.size());
    *warm_up = WarmUp{.kept = std::move(kept), .rehearsed = {}, .stage = std::nullopt,
                      .rehearsals = 0, .warmed = true};
}

}  // namespace vornhall::play::warm_up::detail
