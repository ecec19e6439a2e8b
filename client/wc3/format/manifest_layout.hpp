/*
 * Describes each manifest record as a tuple of member pointers, chosen by overload on
 * `std::type_identity`, so no record object is needed to ask for its fields. Each overload sits in
 * the namespace of its record, where argument-dependent lookup finds it.
 */
#pragma once
// Field order of the manifest records: this list is the manifest file format.

#include <cstddef>
#include <tuple>
#include <type_traits>

#include "client/wc3/format/binary_layout.hpp"
#include "client/wc3/format/manifest.hpp"

namespace vornhall::wc3 {

namespace file_kind {
// The empty tuple means this kind has no fields of its own; among the four kinds only Texture
// lists any.
constexpr auto wire_fields(std::type_identity<file_kind::Model>) { return std::tuple{}; }
constexpr auto wire_fields(std::type_identity<file_kind::Texture>) {
    return std::tuple{&file_kind::Texture::width, &file_kind::Texture::height};
}
constexpr auto wire_fields(std::type_identity<file_kind::Other>) { return std::tuple{}; }
constexpr auto wire_fields(std::type_identity<file_kind::Sound>) { return std::tuple{}; }
}  // namespace file_kind
constexpr auto wire_fields(std::type_identity<ManifestFile>) {
    return std::tuple{&ManifestFile::path, &ManifestFile::kind, &ManifestFile::size};
}
// Five of these members are floats, so swapping two of them would still compile but put stored
// values into the wrong members.
constexpr auto wire_fields(std::type_identity<SoundRow>) {
    return std::tuple{&SoundRow::sound_files,    &SoundRow::volume,     &SoundRow::pitch,
                      &SoundRow::pitch_variance, &SoundRow::positional, &SoundRow::min_distance,
                      &SoundRow::max_distance};
}
constexpr auto wire_fields(std::type_identity<SpellSounds>) {
    return std::tuple{&SpellSounds::cast, &SpellSounds::goes_off, &SpellSounds::lands,
                      &SpellSounds::channel};
}
constexpr auto wire_fields(std::type_identity<SwingSounds>) {
    return std::tuple{&SwingSounds::hit, &SwingSounds::crit};
}
// `name` must stay listed although nobody reads it: without it, its bytes would be taken for the
// start of `files`.
constexpr auto wire_fields(std::type_identity<ManifestAsset>) {
    return std::tuple{&ManifestAsset::name,        &ManifestAsset::files,
                      &ManifestAsset::sounds,      &ManifestAsset::spell_sounds,
                      &ManifestAsset::aura_sounds, &ManifestAsset::swing_sounds};
}

}  // namespace vornhall::wc3
