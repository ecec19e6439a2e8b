#pragma once
// What every scenery piece is built with: the build's `PieceContext` (the manifest, the
// image bridge, the arena whose lightmaps are looked up, the lighting level, the purpose and
// the wet flag), the purpose markers (`mark_piece`), a piece's baked lightmap
// (`piece_lightmap`), the usual spawn of a solid piece (`spawn_lit_piece`), the surface
// material of blocks and walls, and the in-place retint of a material (`tint_material`).
//
// Every mesh, material and texture that a build adds is kept in the context's `SceneryKeep`;
// the build spawns it on one entity marked like the pieces, and `release_scenery_assets`
// removes the meshes and materials from the render world when that entity goes (the textures
// go when their last handle does).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/app/app.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/server.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"

#include "client/wc3/format/manifest.hpp"
#include "content/scenery/queries.hpp"
#include "content/scenery/surface.hpp"

namespace vornhall::play::scenery {

// --- Purpose and markers ---

/// Why a scenery is built.
enum class PiecePurpose : std::uint8_t {
    /// The scene of a match or of the town.
    Match = 0,
    /// The hidden warm-up stage on which the match's shaders are prepared.
    WarmUp = 1,
};

/// Marks a piece of a match's (or the town's) scenery; it goes when the world is left.
struct MatchScenery {
    bool operator==(const MatchScenery&) const = default;
};

/// Marks a scenery piece that the orbit camera may not pass through.
struct BlocksCamera {
    bool operator==(const BlocksCamera&) const = default;
};

/// The render layer of the warm-up stage.
inline constexpr int warm_up_layer = 7;

/// Queues the markers of `purpose` on `entity`. Match: despawned when `InWorld` ends, and
/// `MatchScenery`. WarmUp: despawned when `AppState` leaves Town, hidden, on render layer 7
/// (which its descendants inherit), and the stage's `Piece` in its initial state.
void mark_piece(PiecePurpose purpose, ecs::Entity entity, ecs::Commands& cmds);

// --- Kept assets ---

/// The meshes, materials and textures of one build (component of one entity of the build).
struct SceneryKeep {
    std::vector<render::Handle<render::Mesh>> meshes;
    std::vector<render::Handle<render::StandardMaterial>> materials;
    /// Strong handles of the loaded textures, so their render images stay.
    std::vector<asset::Handle<render::Image>> images;
};

/// Removes a departing `SceneryKeep`'s meshes and materials from the render world (observer).
void release_scenery_assets(ecs::Trigger<ecs::OnRemove<SceneryKeep>> trigger,
                            ecs::Query<const SceneryKeep&> keeps,
                            ecs::OptResMut<render::RenderWorld> world);

/// Adds `release_scenery_assets`.
struct SceneryAssetsPlugin {
    void build(ecs::App& app) const;
};

// --- The context ---

/// The asset access of a build: the manifest's path map, the asset server, the render world's
/// mesh, material and image stores and the bridge that puts loaded images into it.
struct SceneryAssets {
    const wc3::ManifestAsset& manifest;
    const asset::AssetServer& server;
    render::RenderWorld& world;
    const asset::Assets<render::Image>& images;
    render::LoadedImages& loaded;
    /// The ground layers' occlusion texture (a render image), when the caller has one.
    std::optional<render::Handle<render::Image>> ground_occlusion;
};

/// What every piece spawner of one build takes.
struct PieceContext {
    /// The material of every piece that received a lightmap, in spawn order.
    std::vector<render::Handle<render::StandardMaterial>> baked_surfaces;
    SceneryAssets* assets = nullptr;
    /// The arena's name; selects the lightmaps.
    std::string arena;
    /// The scenery's lighting level, given to every surface material as its lightmap exposure.
    float lightmap_exposure = 0.0f;
    PiecePurpose purpose = PiecePurpose::Match;
    /// Whether pieces look for baked lightmaps.
    bool bakes = true;
    /// The scenery's wet flag.
    bool wet = false;
    /// Every mesh, material and texture the build added.
    SceneryKeep keep;
};

/// The index of refraction that carries the wet flag to the lighting shader: 0.5 wet, 1.5 dry.
[[nodiscard]] constexpr float wet_ior(bool wet) noexcept { return wet ? 0.5f : 1.5f; }

/// Adds a mesh to the render world and keeps it with the build.
render::Handle<render::Mesh> add_mesh(PieceContext& context, render::Mesh mesh);
/// Adds a material to the render world and keeps it with the build.
render::Handle<render::StandardMaterial> add_material(PieceContext& context,
                                                      render::StandardMaterial material);
/// Loads the converted file at `file` as an image (with `sampler`, when given) and gives its
/// render image, white until it loads; the build keeps the image.
render::Handle<render::Image> load_image(PieceContext& context, std::string_view file,
                                         std::optional<render::Sampler> sampler = std::nullopt);
/// The manifest's texture entry of `path` (exact bytes), or null when the path is missing or
/// names another kind of file.
[[nodiscard]] const wc3::ManifestFile* find_texture(const PieceContext& context,
                                                    std::string_view path);

// --- Pieces ---

/// The piece's baked lightmap: the arena's "lightmaps/{arena}/{piece}" entry loaded linearly
/// filtered, clamped in v and, except for the ground, obstacle tops and the outskirts, repeating
/// in u; none without the entry (or when the context does not bake).
[[nodiscard]] std::optional<render::Handle<render::Image>> piece_lightmap(
    PieceContext& context, content::scenery::LightmapPiece piece);

/// Spawns a solid piece: the name, the mesh, the material and `BlocksCamera`, marked for the
/// context's purpose. When the piece has a lightmap the material shows it (whole image) and is
/// recorded in `baked_surfaces`. Gives the entity.
ecs::Entity spawn_lit_piece(PieceContext& context, ecs::Commands& cmds, std::string name,
                            render::Handle<render::Mesh> mesh,
                            render::Handle<render::StandardMaterial> material,
                            content::scenery::LightmapPiece piece);

/// Which face of a `Surface` a material is for.
enum class SurfaceFace : std::uint8_t { Side = 0, Top = 1 };

/// Adds the material of a surface's sides or top: its texture when the manifest lists it as an
/// image, the tint (sRGB), roughness 0.95, reflectance 0.1, the wet flag's index of refraction
/// and the context's lightmap exposure.
render::Handle<render::StandardMaterial> surface_material(PieceContext& context,
                                                          const content::scenery::Surface& surface,
                                                          SurfaceFace face);

/// Sets the material's base colour when it exists and its colour differs (compared as stored);
/// an equal colour leaves the material unmarked.
void tint_material(render::AssetStore<render::StandardMaterial>& materials,
                   render::Handle<render::StandardMaterial> material, glm::vec4 color);

}  // namespace vornhall::play::scenery
