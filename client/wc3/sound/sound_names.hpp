#pragma once
// The names of sounds. A `SoundCue` names a row of the manifest's sound table: a Warcraft III
// sound-table row as the sounds text writes it ("MetalHeavySliceFlesh"), a sound file by its
// path in the form `to_asset_path` gives, or a model's own sound by `custom_sound_key`. These
// are pure text functions; they never fail.

#include <string>
#include <string_view>

namespace vornhall::wc3 {

/// Longest slug `slugify_name` writes, in characters.
inline constexpr std::size_t max_slug_length = 48;

/// A file path as a sound name: backslashes become slashes and ASCII capitals small letters;
/// every other byte (non-ASCII ones included) stays, so the length is the input's.
[[nodiscard]] std::string to_asset_path(std::string_view path);

/// The key of a model's own sound of `kind` ("blow", "goes_off:{}", "strike:{}"):
/// "custom/{sound_slug(model_path)}/{kind}".
[[nodiscard]] std::string custom_sound_key(std::string_view model_path, std::string_view kind);

/// A model path's slug: the file name's stem (up to its last "."), after "kyr-" for the
/// program's own converted models, through `slugify_name`. A path ending in a slash gives "".
[[nodiscard]] std::string sound_slug(std::string_view path);

/// Whether `path` is one of the program's own converted models: ignoring ASCII case and
/// slash direction, it starts "war3.w3mod/_custom.w3mod/kyr/" and its extension is "kyrm".
[[nodiscard]] bool is_custom_model_path(std::string_view path);

/// At most `max_slug_length` UTF-8 characters of `text`: ASCII letters in small letters,
/// digits and "-" as they are, every other character (non-ASCII ones included) as "_".
[[nodiscard]] std::string slugify_name(std::string_view text);

}  // namespace vornhall::wc3
