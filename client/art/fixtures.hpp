#pragma once
// Small named asset sets for tests, drawn by the same code as the development pack and
// written through the same model and manifest writers, so a format change reaches every test
// at once. Write a set to a folder with `write_pack`, or serve its `files` directly.
//
//     AssetPack pack = minimal_pack();
//     ASSERT_TRUE(write_pack(pack, folder));       // folder/manifest.bin, models/…, textures/…
//     const wc3::ManifestFile* box = wc3::find_file(pack.manifest, minimal_model_path);

#include <string>
#include <string_view>

#include "client/art/pack.hpp"
#include "client/wc3/model.hpp"

namespace vornhall::art {

/// Source path of the minimal model in `minimal_pack`.
inline constexpr std::string_view minimal_model_path = "fixtures/box.mdx";
/// Source path of the minimal model's texture in `minimal_pack`.
inline constexpr std::string_view minimal_texture_path = "fixtures/box.png";
/// Source path of the figure in `figure_pack`: the warrior's figure.
inline constexpr std::string_view figure_model_path = "placeholder/units/warrior.mdx";

/// The smallest useful model: one bone, one textured box 64 units on a side (one metre), and
/// a looping "Stand" of one second. Its texture slot names `minimal_texture_path`.
[[nodiscard]] wc3::ModelAsset minimal_model(std::string name = std::string(minimal_model_path));

/// A manifest listing the minimal model and its texture, with both files.
[[nodiscard]] AssetPack minimal_pack();

/// The files of `minimal_pack`, but "manifest.bin" has a damaged payload: loading it fails
/// with the corrupt-payload error.
[[nodiscard]] AssetPack broken_manifest_pack();

/// A manifest listing a class figure at `figure_model_path` with its textures, made through
/// the path rules like the development pack.
[[nodiscard]] AssetPack figure_pack();

}  // namespace vornhall::art
