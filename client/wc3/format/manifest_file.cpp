/*
 * Looks up manifest entries and converts a manifest to and from its file bytes. Reading checks the
 * size, then splits off the payload, then decodes it, and a failure in one step returns before the
 * next one runs. Writing joins the encoded payload with the same magic and version the reader asks
 * for.
 */
#include "client/wc3/format/manifest_file.hpp"

#include <array>
#include <utility>

#include "client/wc3/format/binary_read.hpp"
#include "client/wc3/format/binary_write.hpp"
#include "client/wc3/format/manifest_layout.hpp"

namespace vornhall::wc3 {

namespace {

constexpr std::string_view manifest_kind = "manifest";
// Holds just the version that `write_manifest_file` stamps, so reader and writer move together
// when the constant changes.
constexpr std::array<std::uint32_t, 1> manifest_versions{ASSET_FORMAT_VERSION};

}  // namespace

const ManifestFile* find_file(const ManifestAsset& manifest, std::string_view source_path) {
    return find_by_name_key(manifest.files, source_path);
}

const SoundRow* find_sound(const ManifestAsset& manifest, std::string_view label) {
    return find_by_name_key(manifest.sounds, label);
}

const SpellSounds* find_spell_sounds(const ManifestAsset& manifest, std::string_view spell) {
    return find_by_name_key(manifest.spell_sounds, spell);
}

const std::string* find_aura_sound(const ManifestAsset& manifest, std::string_view aura) {
    return find_by_name_key(manifest.aura_sounds, aura);
}

const SwingSounds* find_swing_sounds(const ManifestAsset& manifest, std::string_view name) {
    return find_by_name_key(manifest.swing_sounds, name);
}

std::expected<ManifestAsset, AssetFormatError> read_manifest_file(
    std::span<const std::uint8_t> file) {
    // Tested first so that an oversized file is refused before any of it is parsed. The cap itself
    // is allowed: 16 << 20 is 16777216 bytes, and one byte more fails.
    if (file.size() > max_manifest_bytes) {
        return std::unexpected(AssetFormatError{
            AssetFormatError::CorruptPayload{manifest_kind, "the manifest is too large"}});
    }
    const auto payload = split_asset_file(file, MANIFEST_MAGIC, manifest_kind, manifest_versions);
    if (!payload) {
        return std::unexpected(payload.error());
    }
    auto manifest = decode_payload<ManifestAsset>(payload->bytes);
    if (!manifest) {
        // Rewraps the decoder's error with a copy of its text, so callers get one error type from
        // every step.
        return std::unexpected(AssetFormatError{
            AssetFormatError::CorruptPayload{manifest_kind, std::string(manifest.error().text)}});
    }
    return std::move(*manifest);
}

std::vector<std::uint8_t> encode_manifest_payload(const ManifestAsset& manifest) {
    return encode_payload(manifest);
}

std::vector<std::uint8_t> write_manifest_file(const ManifestAsset& manifest) {
    return join_asset_file(MANIFEST_MAGIC, ASSET_FORMAT_VERSION, encode_manifest_payload(manifest));
}

}  // namespace vornhall::wc3
