#pragma once
// Manifest files: magic "KYRI", version 8 only, followed by one `ManifestAsset` in the compact
// binary layout. The writer builds the same files the asset converter writes.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "client/wc3/format/asset_file.hpp"
#include "client/wc3/format/manifest.hpp"

namespace vornhall::wc3 {

/// The largest manifest file read or fetched, in bytes: a manifest is read whole, so it has a
/// cap of its own far below that of other assets (the game's own is a few hundred KiB).
inline constexpr std::size_t max_manifest_bytes = std::size_t{16} << 20;

/// Reads a whole manifest file of at most `max_manifest_bytes`. Pure: touches no files and
/// logs nothing.
[[nodiscard]] std::expected<ManifestAsset, AssetFormatError> read_manifest_file(
    std::span<const std::uint8_t> file);

/// The payload of a manifest.
[[nodiscard]] std::vector<std::uint8_t> encode_manifest_payload(const ManifestAsset& manifest);

/// A whole manifest file.
[[nodiscard]] std::vector<std::uint8_t> write_manifest_file(const ManifestAsset& manifest);

}  // namespace vornhall::wc3
