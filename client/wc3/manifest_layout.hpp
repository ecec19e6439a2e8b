/*
 * Specializes Layout for the manifest's record types, giving each a compile-time tuple of pointers
 * to members. Generic code can thereby walk a record's fields in tuple order without knowing the
 * record. No function here reads or writes data, so reordering, adding or dropping an entry
 * changes the format by itself.
 */
#pragma once
// Field order of the manifest records: this list is the manifest file format.

#include <tuple>

#include "client/wc3/binary_layout.hpp"
#include "client/wc3/manifest.hpp"

namespace vornhall::wc3 {

template <>
struct Layout<file_kind::Model> {
    // The empty tuple still gives this kind a layout; it just lists no fields of its own.
    static constexpr auto fields = std::tuple{};
};
template <>
struct Layout<file_kind::Texture> {
    static constexpr auto fields =
        std::tuple{&file_kind::Texture::width, &file_kind::Texture::height};
};
template <>
struct Layout<file_kind::Other> {
    static constexpr auto fields = std::tuple{};
};
template <>
struct Layout<file_kind::Sound> {
    static constexpr auto fields = std::tuple{};
};
template <>
struct Layout<ManifestFile> {
    // The order here is independent of the declaration order in the struct: path first, then kind,
    // then size.
    static constexpr auto fields =
        std::tuple{&ManifestFile::path, &ManifestFile::kind, &ManifestFile::size};
};
template <>
struct Layout<SoundRow> {
    static constexpr auto fields =
        std::tuple{&SoundRow::sound_files,    &SoundRow::volume,     &SoundRow::pitch,
                   &SoundRow::pitch_variance, &SoundRow::positional, &SoundRow::min_distance,
                   &SoundRow::max_distance};
};
template <>
struct Layout<SpellSounds> {
    static constexpr auto fields = std::tuple{&SpellSounds::cast, &SpellSounds::goes_off,
                                              &SpellSounds::lands, &SpellSounds::channel};
};
template <>
struct Layout<SwingSounds> {
    static constexpr auto fields = std::tuple{&SwingSounds::hit, &SwingSounds::crit};
};
template <>
struct Layout<ManifestAsset> {
    static constexpr auto fields = std::tuple{
        &ManifestAsset::name,         &ManifestAsset::files,       &ManifestAsset::sounds,
        &ManifestAsset::spell_sounds, &ManifestAsset::aura_sounds, &ManifestAsset::swing_sounds};
};

}  // namespace vornhall::wc3
