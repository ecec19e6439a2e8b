#pragma once
// The asset manifest: maps every source asset path to its converted file and carries the sound
// tables of the audio code. Read once per run from "manifest.bin" (magic "KYRI", version 8).
// Maps are ordered by key bytes; lookups are exact (no case folding, no path normalising).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vornhall::wc3 {

/// What a converted file is.
namespace file_kind {
/// A model file.
struct Model {
    bool operator==(const Model&) const = default;
};
/// An image file ("mip.png" for converted textures) of this size in pixels.
struct Texture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;  ///< may be 0; beams count it as 1
    bool operator==(const Texture&) const = default;
};
/// Another kind of file; consumers that test the kind treat it as missing.
struct Other {
    bool operator==(const Other&) const = default;
};
/// A sound file.
struct Sound {
    bool operator==(const Sound&) const = default;
};
}  // namespace file_kind
using FileKind =
    std::variant<file_kind::Model, file_kind::Texture, file_kind::Other, file_kind::Sound>;

/// One converted file.
struct ManifestFile {
    std::string path;  ///< asset path to request, relative to the asset source
    FileKind kind;
    std::uint64_t size = 0;  ///< bytes
    bool operator==(const ManifestFile&) const = default;
};

/// A sound row: files to pick from and how to play them.
struct SoundRow {
    std::vector<std::string> sound_files;  ///< keys of `files`
    float volume = 0.0F;
    float pitch = 0.0F;
    float pitch_variance = 0.0F;
    bool positional = false;
    float min_distance = 0.0F;  ///< source game units (divide by 64)
    float max_distance = 0.0F;  ///< source game units (divide by 64)
    bool operator==(const SoundRow&) const = default;
};

/// A spell's sound labels (keys of `sounds`).
struct SpellSounds {
    std::optional<std::string> cast;
    std::optional<std::string> goes_off;
    std::optional<std::string> lands;
    std::optional<std::string> channel;
    bool operator==(const SpellSounds&) const = default;
};

/// The sound labels of a form's or pet's swings.
struct SwingSounds {
    std::string hit;
    std::optional<std::string> crit;  ///< absent: the general critical-hit sound
    bool operator==(const SwingSounds&) const = default;
};

/// The asset manifest.
struct ManifestAsset {
    std::string name;  ///< written by the converter, read by nobody
    std::map<std::string, ManifestFile> files;
    std::map<std::string, SoundRow> sounds;
    std::map<std::string, SpellSounds> spell_sounds;
    std::map<std::string, std::string> aura_sounds;
    std::map<std::string, SwingSounds> swing_sounds;
    bool operator==(const ManifestAsset&) const = default;
};

/// The entry of a text-keyed ordered map whose key equals `key` byte for byte, or null: keys
/// compare as unsigned bytes (shorter first on a common prefix), with no case folding or other
/// normalising.
template <class T>
[[nodiscard]] const T* find_by_name_key(const std::map<std::string, T>& map,
                                        std::string_view key) {
    const auto found = map.find(std::string(key));
    return found == map.end() ? nullptr : &found->second;
}

/// The converted file of a source path, or null.
[[nodiscard]] const ManifestFile* find_file(const ManifestAsset& manifest,
                                            std::string_view source_path);
/// The sound row of a label, or null.
[[nodiscard]] const SoundRow* find_sound(const ManifestAsset& manifest, std::string_view label);
/// The sounds of a spell by name, or null.
[[nodiscard]] const SpellSounds* find_spell_sounds(const ManifestAsset& manifest,
                                                   std::string_view spell);
/// The landing-sound label of an aura by name, or null.
[[nodiscard]] const std::string* find_aura_sound(const ManifestAsset& manifest,
                                                 std::string_view aura);
/// The swing sounds of a form or pet by name, or null.
[[nodiscard]] const SwingSounds* find_swing_sounds(const ManifestAsset& manifest,
                                                   std::string_view name);

}  // namespace vornhall::wc3
