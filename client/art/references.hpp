#pragma once
// The asset paths that the built-in texts name. A text's references are the quoted texts in it
// whose extension names a model, texture or sound (see `asset_kind`); the development pack
// covers every one of them, and its coverage test fails by name on any it misses.
//
// A newly built-in text joins with one line in `builtin_reference_texts` (references.cpp).

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/embedded.hpp"

#include "client/art/rules.hpp"
#include "content/sounds/resolved_sounds.hpp"

namespace vornhall::art {

/// One built-in text: a name for reports ("class druid.ron") and its bytes.
struct ReferenceText {
    std::string name;
    std::string_view text;
};

/// One asset path a text names.
struct AssetReference {
    std::string path;
    AssetKind kind = AssetKind::Model;
    std::string text;  ///< the name of the text that names it first
    bool operator==(const AssetReference&) const = default;
};

/// The asset paths a RON text names, in order of first appearance, each once. Quoted texts are
/// unescaped; comments are skipped.
[[nodiscard]] std::vector<AssetReference> scan_references(const ReferenceText& text);

/// The built-in texts the development pack covers: the match rules, the class files, the arena
/// maps and their scenery, the fish, the sounds, the visuals and the texture-size list.
[[nodiscard]] std::vector<ReferenceText> builtin_reference_texts();

/// The references of every built-in text, each path once (the first text that names it).
[[nodiscard]] std::vector<AssetReference> builtin_references();

/// The sound rows a checked sounds record names by label: blows, strikes, pulses, pets'
/// swings, goes-off rows, the crit, the single interface and match rows and the callouts'
/// pings, each once, in ascending order.
[[nodiscard]] std::vector<std::string> sound_labels(const content::sounds::ResolvedSounds& sounds);

}  // namespace vornhall::art
