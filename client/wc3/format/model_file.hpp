#pragma once
// Model files: magic "KYRM", version 8 (or the previous version 7, converted on reading),
// followed by one `ModelAsset` in the compact binary layout. The writers build the same files
// the asset converter writes; the client uses them for test fixtures and placeholder assets.

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "client/wc3/format/asset_file.hpp"
#include "client/wc3/format/model.hpp"

namespace vornhall::wc3 {

/// Reads a whole model file; a version-7 file comes back converted to the current record.
/// Pure: touches no files and logs nothing; indices are not checked here (see model_check.hpp).
[[nodiscard]] std::expected<ModelAsset, AssetFormatError> read_model_file(
    std::span<const std::uint8_t> file);

/// The payload of a current model.
[[nodiscard]] std::vector<std::uint8_t> encode_model_payload(const ModelAsset& model);
/// The payload of a version-7 model.
[[nodiscard]] std::vector<std::uint8_t> encode_model_v7_payload(const ModelAssetV7& model);

/// A whole version-8 model file.
[[nodiscard]] std::vector<std::uint8_t> write_model_file(const ModelAsset& model);
/// A whole version-7 model file.
[[nodiscard]] std::vector<std::uint8_t> write_model_v7_file(const ModelAssetV7& model);

}  // namespace vornhall::wc3
