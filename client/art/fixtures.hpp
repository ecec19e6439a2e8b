#pragma once
// Small named asset sets for tests, drawn by the same code as the development pack and
// written through the same model and manifest writers, so a format change reaches every test
// at once. Write a set to a folder with `write_pack`, or serve its `files` directly.
//
//     AssetPack pack = minimal_pack();
//     ASSERT_TRUE(write_pack(pack, folder));       // folder/manifest.bin, models/…, textures/…
//     const wc3::ManifestFile* box = wc3::find_file(pack.manifest, minimal_model_path);

#include <cstdint>
#include <string>
#include <string_view>

#include "client/art/pack.hpp"
#include "client/wc3/format/model.hpp"

namespace vornhall::art {

/// Source path of the minimal model in `minimal_pack`.
inline constexpr std::string_view minimal_model_path = "fixtures/box.mdx";
/// Source path of the minimal model's texture in `minimal_pack`.
inline constexpr std::string_view minimal_texture_path = "fixtures/box.png";
/// Source path of the skinned model in `skinned_pack`.
inline constexpr std::string_view skinned_model_path = "fixtures/skinned.mdx";
/// Source path of the skinned model's file texture in `skinned_pack`.
inline constexpr std::string_view skinned_texture_path = "fixtures/skinned.png";
/// Source path of the emitter model in `emitter_pack`.
inline constexpr std::string_view emitter_model_path = "fixtures/emitters.mdx";
/// Source path of the figure in `figure_pack`: the warrior's figure.
inline constexpr std::string_view figure_model_path = "placeholder/units/warrior.mdx";
/// Source path of the unit model's texture in `scene_pack`.
inline constexpr std::string_view scene_texture_path = "fixtures/unit.png";
/// Paths of the match scene's own models, listed in `scene_pack`: the practice dummy, the
/// puff of a form change and a spirit's dissipation.
inline constexpr std::string_view golem_statue_path =
    "war3.w3mod/units/creeps/golemstatue/golemstatue.mdx";
inline constexpr std::string_view polymorph_puff_path =
    "war3.w3mod/abilities/spells/human/polymorph/polymorphdoneground.mdx";
inline constexpr std::string_view undead_dissipate_path =
    "war3.w3mod/objects/spawnmodels/undead/undeaddissipate/undeaddissipate.mdx";
/// A model path that `scene_pack` does not list: its request fails.
inline constexpr std::string_view missing_model_path = "war3.w3mod/units/fixtures/missing.mdx";
/// Milliseconds from an attack's start to the end of the 50 ms in which the unit model's
/// "Hand Right" moves fastest.
inline constexpr std::uint32_t scene_swing_fastest_at = 350;

/// Paths of `scenery_pack`: a terrain atlas with variations (512 × 256, 8 columns), one
/// without (256 × 256, 4 columns), a cliff texture, a sky image, and the ground and outskirts
/// lightmaps of the arena `scenery_arena`.
inline constexpr std::string_view scenery_wide_atlas_path = "fixtures/terrainart/grass.dds";
inline constexpr std::string_view scenery_narrow_atlas_path = "fixtures/terrainart/rock.dds";
inline constexpr std::string_view scenery_sky_path = "fixtures/sky.dds";
/// A cliff texture beside the atlases: mapped whole, never a tile per cell.
inline constexpr std::string_view scenery_cliff_path = "fixtures/terrainart/rock_cliff.dds";
inline constexpr std::string_view scenery_arena = "Scenery Fixture";
inline constexpr std::string_view scenery_ground_lightmap_path =
    "lightmaps/scenery-fixture/ground";
inline constexpr std::string_view scenery_outskirts_lightmap_path =
    "lightmaps/scenery-fixture/outskirts";

/// Frame 0 of `scenery_pack`'s pool water; frames "…01.dds" to "…44.dds" follow, except the
/// ones in `scenery_missing_water_frames`.
inline constexpr std::string_view scenery_water_path = "fixtures/water/water00.dds";
/// The water frames `scenery_pack` leaves out.
inline constexpr std::uint32_t scenery_missing_water_frames[] = {7, 30};
/// A gate model of `scenery_pack` with the sequences "Stand" and "Death" (opening).
inline constexpr std::string_view scenery_gate_path = "fixtures/gate.mdx";

/// A manifest listing the scenery's textures and lightmaps at the paths above, with their
/// files, the water frames and the gate model with its textures.
[[nodiscard]] AssetPack scenery_pack();

/// The smallest useful model: one bone, one textured box 64 units on a side (one metre), and
/// a looping "Stand" of one second. Its texture slot names `minimal_texture_path`.
[[nodiscard]] wc3::ModelAsset minimal_model(std::string name = std::string(minimal_model_path));

/// A manifest listing the minimal model and its texture, with both files.
[[nodiscard]] AssetPack minimal_pack();

/// The files of `minimal_pack`, but "manifest.bin" has a damaged payload: loading it fails
/// with the corrupt-payload error.
[[nodiscard]] AssetPack broken_manifest_pack();

/// A skinned model with two geosets, each with two texture-coordinate sets and baked
/// occlusion bytes (255 at the top of the column down to 64 at its foot; 160 on the ground
/// square):
/// - nodes Bone_Root → Bone_Mid → Bone_Tip (pivots at heights 0, 32 and 64), each turned by
///   a rotation track over the looping "Stand" (0 to 1000 ms);
/// - textures: 0 `skinned_texture_path`, 1 the team colour, 2 the team glow;
/// - geoset 0, a column 24 units wide from z 0 to 96 in three blocks, one per bone, showing
///   material 0: the team colour (opaque, set 0), a team glow (additive, set 0; the column
///   rises above 20, so this layer is not drawn) and the skin (blend, two-sided, set 1);
/// - geoset 1, a square 80 units wide flat at z 2 on Bone_Root, showing material 1: a team
///   glow (additive) and the skin (additive, unshaded), both set 0.
[[nodiscard]] wc3::ModelAsset skinned_model(std::string name = std::string(skinned_model_path));

/// A manifest listing the skinned model and its texture, with both files.
[[nodiscard]] AssetPack skinned_pack();

/// Source path of the animated model in `animated_pack`.
inline constexpr std::string_view animated_model_path = "fixtures/animated.mdx";
/// Source path of the second file texture the animated model's flip-book switches to.
inline constexpr std::string_view animated_flip_path = "fixtures/animated_flip.png";

/// `skinned_model` brought to life, with these sequences in this order on the timeline (100
/// ms apart): "Stand" (0 to 1000, looping, as in `skinned_model`), "Stand 2" (1000 ms,
/// looping), "Stand Ready" (1000, looping), "Walk" (1000, looping, moving 270 units a
/// second), "Walk Alternate" (1000, looping), "Attack" (800, once) and "Death" (1500, once).
/// Every sequence after Stand bends the three bones its own way (Bone_Mid 40° about Y at
/// the middle of Walk, the column lying down by the end of Death). Besides:
/// - one global sequence of 2000 ms;
/// - texture 3, `animated_flip_path`;
/// - geoset 0's animation: a colour track over Stand (white, red at 500, white);
/// - material 0's skin layer: a flip-book texture track over Stand (texture 0, texture 3 at
///   500 ms);
/// - material 1's skin layer: an alpha track over Stand (1, 0 at 500, 1) and texture
///   animation 0, whose rotation runs on the global sequence (a full turn in 2000 ms).
[[nodiscard]] wc3::ModelAsset animated_model(std::string name = std::string(animated_model_path));

/// `skinned_pack` with the animated model and its flip-book texture added.
[[nodiscard]] AssetPack animated_pack();

/// `skinned_model` with emitters on four more nodes:
/// - node 3 "Spark" (a particle emitter's node under Bone_Tip, flag 0x80000: model space),
///   node 4 "Motes" under Bone_Mid, node 5 "Embers" under Bone_Root, node 6 "Trail" (a ribbon
///   emitter's node under Bone_Tip);
/// - particle emitter 0 on Spark (blend, the file texture), 1 on Motes (additive, replaceable
///   id 1: the team colour, though its texture index names the file texture), 2 on Embers
///   (alpha key, the file texture);
/// - ribbon emitter 0 on Trail, showing material 2, which has no layers.
[[nodiscard]] wc3::ModelAsset emitter_model(std::string name = std::string(emitter_model_path));

/// `skinned_pack` with the emitter model added.
[[nodiscard]] AssetPack emitter_pack();

/// A manifest listing a class figure at `figure_model_path` with its textures, made through
/// the path rules like the development pack.
[[nodiscard]] AssetPack figure_pack();

/// A unit of the match scene: a box 64 units wide and 128 high on "Bone_Root", with the node
/// "Hand Right" under it, and the sequences, in this order on the timeline (100 ms apart):
/// "Stand" (1000 ms, looping), "Stand - 2" (2000, an idle fidget), "Stand Ready" (1000,
/// looping), "Stand Alternate" (1000, looping), "Walk" (1000, looping, moving 270 units a
/// second), "Attack - 1" and "Attack 2" (800 each: two attack variants), "Spell" (1000),
/// "Spell Channel" (1000, looping), "Morph" and "Morph Alternate" (600 each) and "Death"
/// (1500). In each attack the hand moves 8 units over its first 300 ms, 64 units in the 50 ms
/// up to `scene_swing_fastest_at`, and back over the rest, never faster than 16 units per
/// 100 ms outside those 50 ms; it rests elsewhere.
[[nodiscard]] wc3::ModelAsset scene_unit_model(std::string name);

/// A manifest listing `scene_unit_model` (with its texture) under the golem statue, the
/// polymorph puff, the undead dissipation and every class and pet model path of the built-in
/// content; `missing_model_path` is not listed.
[[nodiscard]] AssetPack scene_pack();

}  // namespace vornhall::art
