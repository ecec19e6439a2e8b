/*
 * Registers what a scenery build makes with the render world and writes the handles down in the
 * shared `PieceContext`, so that one component can later give them back. A mesh and its material
 * are added first; `spawn_lit_piece` then looks up a lightmap, queues the entity with its markers
 * and writes the lightmap into the stored material. `release_scenery_assets` works from the kept
 * lists alone, so a mesh or material put into the stores without `add_mesh` or `add_material` is
 * not removed by it.
 */
#include "client/play/scenery/piece_context.hpp"

#include <utility>

#include "engine/app/state.hpp"
#include "engine/asset/png.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/states.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/warm_up_stage.hpp"

namespace vornhall::play::scenery {

using namespace vornhall::ecs;
using content::scenery::LightmapPiece;
using content::scenery::LightmapPieceKind;

// --- Purpose and markers ---

void mark_piece(PiecePurpose purpose, Entity entity, Commands& cmds) {
    if (purpose == PiecePurpose::Match) {
        // The early return matters: the hiding and the render layer below are for the warm-up
        // stage alone and would make a match's piece disappear.
        cmds.entity(entity).insert(DespawnOnExit<InWorld>{InWorld{}}, MatchScenery{});
        return;
    }
    cmds.entity(entity).insert(DespawnOnExit<AppState>{AppState::Town},
                               transform::Visibility{transform::Visibility::Mode::Hidden},
                               render::RenderLayers::layer(warm_up_layer), warm_up::Piece{});
}

// --- Kept assets ---

void release_scenery_assets(Trigger<OnRemove<SceneryKeep>> trigger, Query<const SceneryKeep&> keeps,
                            OptResMut<render::RenderWorld> world) {
    // The lists are read from the departing component itself, so this must run while that
    // component can still be queried. Without it, or with no render world, there is nothing to
    // work on and the observer returns.
    const auto keep = keeps.get(trigger.target());
    if (!keep || !world) {
        return;
    }
    for (const render::Handle<render::Mesh> mesh : keep->meshes) {
        world->meshes.remove(mesh);
    }
    for (const render::Handle<render::StandardMaterial> material : keep->materials) {
        world->materials.remove(material);
    }
}

void SceneryAssetsPlugin::build(App& app) const { app.add_observer(release_scenery_assets); }

// --- The context ---

render::Handle<render::Mesh> add_mesh(PieceContext& context, render::Mesh mesh) {
    const render::Handle<render::Mesh> handle = context.assets->world.meshes.add(std::move(mesh));
    context.keep.meshes.push_back(handle);
    return handle;
}

render::Handle<render::StandardMaterial> add_material(PieceContext& context,
                                                      render::StandardMaterial material) {
    const render::Handle<render::StandardMaterial> handle =
        context.assets->world.materials.add(std::move(material));
    context.keep.materials.push_back(handle);
    return handle;
}

render::Handle<render::Image> load_image(PieceContext& context, std::string_view file,
                                         std::optional<render::Sampler> sampler) {
    SceneryAssets& assets = *context.assets;
    // Giving a sampler means giving the settings in full, so the sRGB decoding is named here as
    // well; it applies to lightmaps too.
    asset::Handle<render::Image> image =
        sampler ? assets.server.load_with_settings<render::Image>(
                      file, asset::ImageLoaderSettings{.is_srgb = true, .sampler = sampler})
                : assets.server.load<render::Image>(file);
    // This has to come before the move below, which takes the handle out of `image`.
    const render::Handle<render::Image> shown =
        assets.loaded.render_image(image, assets.images, assets.world);
    context.keep.images.push_back(std::move(image));
    return shown;
}

const wc3::ManifestFile* find_texture(const PieceContext& context, std::string_view path) {
    const wc3::ManifestFile* file = wc3::find_by_name_key(context.assets->manifest.files, path);
    if (file == nullptr || !std::holds_alternative<wc3::file_kind::Texture>(file->kind)) {
        return nullptr;
    }
    return file;
}

// --- Pieces ---

std::optional<render::Handle<render::Image>> piece_lightmap(PieceContext& context,
                                                            LightmapPiece piece) {
    if (!context.bakes) {
        return std::nullopt;
    }
    const std::string path = content::scenery::lightmap_path(context.arena, piece);
    // NOTE: the entry's kind is not looked at: a lightmap is whatever file the key names.
    const wc3::ManifestFile* file = wc3::find_by_name_key(context.assets->manifest.files, path);
    if (file == nullptr) {
        return std::nullopt;
    }
    // These three kinds clamp in u, so filtering at one edge does not blend in texels from the
    // opposite edge. The other kinds wrap, so a u running past 1 carries on from 0 without a seam.
    const bool clamps_u = piece.kind == LightmapPieceKind::Ground ||
                          piece.kind == LightmapPieceKind::ObstacleTop ||
                          piece.kind == LightmapPieceKind::OutskirtsGround;
    const render::Sampler sampler{
        .mag_filter = render::FilterMode::Linear,
        .min_filter = render::FilterMode::Linear,
        .mipmap_filter = render::FilterMode::Linear,
        .address_u = clamps_u ? render::AddressMode::ClampToEdge : render::AddressMode::Repeat,
        .address_v = render::AddressMode::ClampToEdge,
        .anisotropy = 1.0f,
    };
    return load_image(context, file->path, sampler);
}

Entity spawn_lit_piece(PieceContext& context, Commands& cmds, std::string name,
                       render::Handle<render::Mesh> mesh,
                       render::Handle<render::StandardMaterial> material, LightmapPiece piece) {
    const std::optional<render::Handle<render::Image>> lightmap = piece_lightmap(context, piece);
    if (lightmap) {
        context.baked_surfaces.push_back(material);
    }
    const Entity entity = cmds.spawn(Name{std::move(name)}, render::Mesh3d{mesh},
                                     render::MeshMaterial3d{material}, BlocksCamera{})
                              .id();
    mark_piece(context.purpose, entity, cmds);
    if (lightmap) {
        // The lightmap goes into the stored material, not onto the entity. A lit piece therefore
        // needs a material of its own: two pieces sharing one handle would both show the lightmap
        // of whichever was spawned later.
        if (render::StandardMaterial* lit = context.assets->world.materials.get_mut(material)) {
            lit->lightmap = *lightmap;
            lit->lightmap_uv_rect = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
        }
    }
    return entity;
}

render::Handle<render::StandardMaterial> surface_material(PieceContext& context,
                                                          const content::scenery::Surface& surface,
                                                          SurfaceFace face) {
    render::StandardMaterial material;
    const std::optional<std::string>& texture =
        face == SurfaceFace::Side ? surface.side_texture : surface.top_texture;
    // A surface without a texture, or with a path that is not listed as a texture, is no error:
    // the material then shows the tint alone.
    if (texture) {
        if (const wc3::ManifestFile* file = find_texture(context, *texture)) {
            material.base_color_texture = load_image(context, file->path);
        }
    }
    material.base_color = render::srgb_color(surface.tint.r, surface.tint.g, surface.tint.b);
    material.perceptual_roughness = 0.95f;
    material.metallic = 0.0f;
    material.reflectance = 0.1f;
    material.ior = wet_ior(context.wet);
    material.lightmap_exposure = context.lightmap_exposure;
    return add_material(context, std::move(material));
}

void tint_material(render::AssetStore<render::StandardMaterial>& materials,
                   render::Handle<render::StandardMaterial> material, glm::vec4 color) {
    const render::StandardMaterial* current = materials.get(material);
    if (current == nullptr || current->base_color == color) {
        return;
    }
    // `get` has just found this handle, so the result is used without a second null check. Asking
    // for write access only here keeps an unchanged material from being marked.
    materials.get_mut(material)->base_color = color;
}

}  // namespace vornhall::play::scenery
