#pragma once
// The Warcraft III asset loaders: the manifest ("bin", asked for as a manifest), models ("bin",
// asked for as a model) and mip-mapped textures ("mip.png"). Each load reads the whole file and
// decodes it on the asset system's background pool, never on the main thread; loaders are
// stateless and may run any number of loads at once.
//
// The asset system calls `load_*` with its reader; `choose_loader` is the selection rule it
// applies (longest extension first, the requested asset type deciding between loaders of one
// extension). Registration with the asset system lives with the Warcraft III plugin.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/asset/png.hpp"
#include "engine/asset/source.hpp"

#include "client/wc3/format/asset_file.hpp"
#include "client/wc3/format/manifest.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/image/mips.hpp"

namespace vornhall::wc3 {

// --- Reading ---

/// The asset system's reader of one opened file.
using AssetReader = asset::Reader;
using asset::decode_png;
using asset::encode_png;
using asset::ImageLoaderSettings;

/// Failure of the texture loader.
struct TextureLoadError {
    /// The file could not be read.
    struct Io {
        std::string message;
        bool operator==(const Io&) const = default;
    };
    /// The image decoder refused the file.
    struct Decode {
        std::string message;
        bool operator==(const Decode&) const = default;
    };
    std::variant<Io, Decode> value;
    bool operator==(const TextureLoadError&) const = default;
};

/// Failure of the model and manifest loaders.
struct AssetLoadError {
    /// The file could not be read.
    struct Io {
        std::string message;
        bool operator==(const Io&) const = default;
    };
    /// The file is not a readable asset file of the kind.
    struct Decode {
        AssetFormatError error;
        bool operator==(const Decode&) const = default;
    };
    std::variant<Io, Decode> value;
    bool operator==(const AssetLoadError&) const = default;
};

/// "failed to read texture: {}" or the decoder's own text.
[[nodiscard]] std::string to_string(const TextureLoadError& error);
/// "failed to read asset: {}" or the asset file error's own text.
[[nodiscard]] std::string to_string(const AssetLoadError& error);

// --- Loaders ---

/// Decodes a PNG with the request's settings and gives it its mip chain.
[[nodiscard]] std::expected<Image, TextureLoadError> decode_mip_texture(
    std::span<const std::uint8_t> file, const ImageLoaderSettings& settings);
/// Reads and decodes a "mip.png" texture.
[[nodiscard]] std::expected<Image, TextureLoadError> load_mip_texture(
    AssetReader& reader, const ImageLoaderSettings& settings);

/// A model read from a file with the warnings of its index checks.
struct CheckedModel {
    ModelAsset model;
    std::vector<std::string> warnings;
};
/// Reads a model file and checks its indices (see `check_model`).
[[nodiscard]] std::expected<CheckedModel, AssetLoadError> decode_model_asset(
    std::span<const std::uint8_t> file);
/// Reads, decodes and checks a model; logs the check's warnings.
[[nodiscard]] std::expected<ModelAsset, AssetLoadError> load_model_asset(AssetReader& reader);

/// Reads a manifest file.
[[nodiscard]] std::expected<ManifestAsset, AssetLoadError> decode_manifest_asset(
    std::span<const std::uint8_t> file);
/// Reads and decodes the manifest.
[[nodiscard]] std::expected<ManifestAsset, AssetLoadError> load_manifest_asset(AssetReader& reader);

/// The 1x1 opaque white image of the team-colour textures (sRGB, render world only).
[[nodiscard]] Image make_white_image();

// --- Loader selection ---

/// The asset types the loaders produce.
enum class AssetType : std::uint8_t { Image, Model, Manifest };

/// One registered loader: its name, what it produces and the one extension it claims.
struct LoaderRegistration {
    std::string_view name;
    AssetType produces = AssetType::Image;
    std::string_view extension;  ///< without the leading dot; may have several parts ("mip.png")
};

/// The Warcraft III loaders in registration order: manifest, model, mip texture.
[[nodiscard]] std::span<const LoaderRegistration> wc3_loaders();

/// The loader for `path`: the longest extension of the file name that some loader claims wins;
/// among loaders of that extension the one producing `requested`, or the last registered when
/// no type is requested. Null when no loader fits.
[[nodiscard]] const LoaderRegistration* choose_loader(std::span<const LoaderRegistration> loaders,
                                                      std::string_view path,
                                                      std::optional<AssetType> requested);

}  // namespace vornhall::wc3
