#pragma once
// The frame shared by the converted asset files: an eight-byte header (four-letter magic, then a
// little-endian 32-bit format version) followed by one record in the compact binary layout that
// must use every byte; and the error value of the file readers.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vornhall::wc3 {

/// Magic of a model file.
inline constexpr std::array<std::uint8_t, 4> MODEL_MAGIC{'K', 'Y', 'R', 'M'};
/// Magic of a manifest file.
inline constexpr std::array<std::uint8_t, 4> MANIFEST_MAGIC{'K', 'Y', 'R', 'I'};
/// The current format version, the one the version message names.
inline constexpr std::uint32_t ASSET_FORMAT_VERSION = 8;
/// Bytes of the file header.
inline constexpr std::size_t asset_header_size = 8;
/// The command that rebuilds the converted assets, named in the version message: the asset
/// tool run from the program's folder.
inline constexpr std::string_view asset_converter_command =
    "vornhall-convert-assets --out dist/assets";
/// What follows "failed to load the asset manifest ({})" in the same line: how a developer
/// makes the development asset pack.
inline constexpr std::string_view asset_pack_hint =
    "; build the development asset pack with `cmake --build build/release --target asset_pack`";

/// Failure of the asset file readers.
struct AssetFormatError {
    /// The file is shorter than the header or its magic is not the kind's.
    struct WrongMagic {
        std::string_view kind;            ///< "model" or "manifest"
        std::vector<std::uint8_t> magic;  ///< all bytes of a short file, else the first four
        bool operator==(const WrongMagic&) const = default;
    };
    /// The magic is right and the version is not one the reader accepts.
    struct WrongVersion {
        std::uint32_t found = 0;
        bool operator==(const WrongVersion&) const = default;
    };
    /// The payload is not one record of the kind, or bytes are left after it.
    struct CorruptPayload {
        std::string_view kind;
        std::string detail;  ///< the payload reader's fixed text
        bool operator==(const CorruptPayload&) const = default;
    };
    std::variant<WrongMagic, WrongVersion, CorruptPayload> value;
    bool operator==(const AssetFormatError&) const = default;
};

/// The one-line display text of an asset file error (no final period).
[[nodiscard]] std::string to_string(const AssetFormatError& error);

/// A file's payload and the version its header names.
struct AssetPayload {
    std::uint32_t version = 0;
    std::span<const std::uint8_t> bytes;
};

/// Checks the header of an asset file of `kind` and gives its payload; accepted versions only.
[[nodiscard]] std::expected<AssetPayload, AssetFormatError> split_asset_file(
    std::span<const std::uint8_t> file, std::array<std::uint8_t, 4> magic, std::string_view kind,
    std::span<const std::uint32_t> accepted_versions);

/// Header bytes of an asset file followed by `payload`.
[[nodiscard]] std::vector<std::uint8_t> join_asset_file(std::array<std::uint8_t, 4> magic,
                                                        std::uint32_t version,
                                                        std::span<const std::uint8_t> payload);

}  // namespace vornhall::wc3
