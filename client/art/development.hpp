#pragma once
// The development asset pack: a placeholder for every model, texture and sound path the
// built-in texts name, the pack's own base set (every figure variant, every prop, sample
// ground atlases, surfaces, sky, water frames, decals, portraits and icons), neutral lightmaps
// for the built-in arenas' ground, and the sound tables: a row for every generated sound and
// spell, aura and swing sounds for every built-in spell, aura, form and pet.
//
//     std::expected<AssetPack, std::vector<std::string>> pack = build_development_pack();
//     if (pack) { (void)write_pack(*pack, "dist/assets"); }

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "client/art/pack.hpp"
#include "client/art/sounds.hpp"

namespace vornhall::art {

/// How a spell is cast, for its sounds.
enum class SpellStyle : std::uint8_t { Instant, CastTime, Channel };

/// What a pack is made of.
struct PackRequest {
    /// Source asset paths, each placed by the path rules.
    std::vector<std::string> paths{};
    /// Spells by global name, with how they are cast.
    std::vector<std::pair<std::string, SpellStyle>> spells{};
    /// Auras by global name, with whether they harm.
    std::vector<std::pair<std::string, bool>> auras{};
    /// Forms and pets that swing, by global name.
    std::vector<std::string> swingers{};
    /// Sound row labels to give rows, each playing the sound `label_sound` picks.
    std::vector<std::string> labels{};
    /// Model paths that stand for a known figure variant, ahead of the path rules (a class's
    /// model shows that class's figure).
    std::map<std::string, std::string> figures{};
};

/// The label of a generated sound's row: "placeholder.{name}".
[[nodiscard]] std::string sound_label(SoundKind kind);
/// The source path of a generated sound: "placeholder/sound/{name}.wav".
[[nodiscard]] std::string sound_path(SoundKind kind);

/// The slug of an arena name in lightmap keys: each character gives one byte, an ASCII letter
/// in lower case, a digit as it is, anything else '-'.
[[nodiscard]] std::string arena_slug(std::string_view name);

/// Builds a pack. Fails with one line per path that no rule places, or whose model fails the
/// model checks.
[[nodiscard]] std::expected<AssetPack, std::vector<std::string>> build_pack(
    const PackRequest& request);

/// The request of the development pack, from the built-in texts and content.
[[nodiscard]] std::expected<PackRequest, std::string> development_request();

/// `build_pack` of `development_request`.
[[nodiscard]] std::expected<AssetPack, std::vector<std::string>> build_development_pack();

}  // namespace vornhall::art
