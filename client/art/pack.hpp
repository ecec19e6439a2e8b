#pragma once
// An asset pack: generated files under digest names ("models/{16 hex digits}-{stem}.bin",
// "textures/…-{stem}.mip.png", "sounds/…-{stem}.wav") and the "manifest.bin" that maps every
// source asset path to its file. The first 16 hexadecimal digits of a file's BLAKE3 digest
// lead its name, so the streamed asset source keeps the file and checks it on every read.
// Models are checked with `check_model` before they are written, like loaded ones.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset/image.hpp"

#include "client/wc3/format/manifest.hpp"
#include "client/wc3/format/model.hpp"

namespace vornhall::art {

/// A pack: its manifest and every file by its path inside the pack ("manifest.bin" included).
struct AssetPack {
    wc3::ManifestAsset manifest;
    std::map<std::string, std::vector<std::uint8_t>> files;
};

/// The name of the manifest file inside a pack.
inline constexpr std::string_view manifest_file_name = "manifest.bin";
/// What the pack's manifest writes as its name.
inline constexpr std::string_view pack_name = "vornhall development asset pack";

/// "{folder}/{16 hex digits of the BLAKE3 digest}-{stem}{extension}".
[[nodiscard]] std::string digest_file_name(std::string_view folder, std::string_view stem,
                                           std::string_view extension,
                                           std::span<const std::uint8_t> bytes);
/// A file stem made from a source path: its last part without extensions, lower case, every
/// byte other than a letter, digit, '-' or '_' turned into '_' ("model" when nothing is left).
[[nodiscard]] std::string source_stem(std::string_view source);

/// Collects generated files and lists them under their source paths.
class PackBuilder {
public:
    PackBuilder();

    /// Checks `model` and adds it under `source`. Fails with the check's first warning: a
    /// generated model must pass the same checks as a loaded one, untouched.
    [[nodiscard]] std::expected<void, std::string> add_model(const std::string& source,
                                                             wc3::ModelAsset model);
    /// Adds an image (encoded as PNG) under `source` as a texture of its size.
    void add_texture(const std::string& source, const asset::Image& image);
    /// Adds a sound file under `source`.
    void add_sound(const std::string& source, std::vector<std::uint8_t> wav);
    /// The pack's manifest, for the sound tables and rows.
    [[nodiscard]] wc3::ManifestAsset& manifest() { return pack_.manifest; }
    /// Whether `source` is listed already.
    [[nodiscard]] bool has(const std::string& source) const;

    /// The pack with "manifest.bin" written from the manifest.
    [[nodiscard]] AssetPack finish() &&;

private:
    void add_file(const std::string& source, std::string path, std::vector<std::uint8_t> bytes,
                  wc3::FileKind kind);
    AssetPack pack_;
};

/// Writes a pack into `folder` (made when missing): every file whose bytes differ, then removes
/// digest-named files of the pack's folders that the pack no longer has. Fails with the file
/// system's text.
[[nodiscard]] std::expected<void, std::string> write_pack(const AssetPack& pack,
                                                          const std::filesystem::path& folder);

}  // namespace vornhall::art
