#pragma once
// Path rules: which placeholder stands for an asset path. The rules are one ordered table
// (`path_rules`); the first rule whose test fits a path decides, and a rule may still find no
// placeholder when the path lacks the word it picks by (a doodad named nothing it knows). A
// path that no rule places is reported by name, never given a silent stand-in.
//
// Paths are compared in lower case; words are the runs of letters of the file name.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "client/art/figure.hpp"
#include "client/art/props.hpp"
#include "client/art/sounds.hpp"
#include "client/art/textures.hpp"

namespace vornhall::art {

/// A figure of the named variant.
struct FigurePlaceholder {
    FigureVariant variant;
};
/// A prop of a kind.
struct PropPlaceholder {
    PropKind kind;
};
/// A texture drawn from a recipe.
struct TexturePlaceholder {
    TextureRecipe recipe;
};
/// A generated sound.
struct SoundPlaceholder {
    SoundKind kind;
};
/// What stands for one asset path.
using Placeholder =
    std::variant<FigurePlaceholder, PropPlaceholder, TexturePlaceholder, SoundPlaceholder>;

/// What an asset path asks for.
enum class AssetKind : std::uint8_t { Model, Texture, Sound };

/// The kind an asset path names: by its extension (".mdx", ".mdl" and ".kyrm" models; ".blp",
/// ".dds", ".tga" and ".png" textures; ".wav", ".ogg", ".mp3" and ".flac" sounds), and
/// "lightmaps/…" keys, which have none, as textures. Nothing for any other path.
[[nodiscard]] std::optional<AssetKind> asset_kind(std::string_view path);

/// One rule of the table.
struct PathRule {
    std::string_view name;                           ///< shown in reports
    AssetKind kind = AssetKind::Model;               ///< the paths it is for
    bool (*fits)(std::string_view lower) = nullptr;  ///< the path, lower-cased
    std::optional<Placeholder> (*place)(std::string_view lower) = nullptr;
};

/// The rules, in the order they are tried.
[[nodiscard]] std::span<const PathRule> path_rules();

/// The placeholder of a path, or nothing when no rule places it.
[[nodiscard]] std::optional<Placeholder> place(std::string_view path);

/// The generated sound that stands for a sound row's label, by the words it holds
/// ("MetalHeavySliceFlesh" a thump, "Bloodlust" one chosen by the label).
[[nodiscard]] SoundKind label_sound(std::string_view label);

/// The figure variant of this name among every variant, or nothing.
[[nodiscard]] std::optional<FigureVariant> find_figure_variant(std::string_view name);

/// The skin texture path of a figure variant: "placeholder/textures/figure_{name}.png".
[[nodiscard]] std::string figure_skin_path(std::string_view variant);

}  // namespace vornhall::art
