#pragma once
// The content pack assembly: turns the rules text, the eight arena map texts, the class files
// and the fish text into one checked `Pack`, or into the first `ContentError` found. Names get
// their ids in a fixed order and the checks run in a fixed order, so the same broken content
// always reports the same error; nothing of a failed build is kept.
//
//     PackSources sources{rules_text, map_files, class_files, fish_text};
//     std::expected<Pack, ContentError> pack = build_pack(sources);
//     if (!pack) {
//         log_error("the built-in content is invalid: {}", fmt_content_error(pack.error()));
//     }

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "engine/core/embedded.hpp"

#include "content/error.hpp"
#include "content/pack/pack.hpp"
#include "content/pack/values.hpp"
#include "content/records/rules.hpp"

namespace vornhall::content {

/// The texts a pack is built from. Map files are in arena map order; class files, each a file
/// name and its text, in class order (the order gives the `ClassId`s).
struct PackSources {
    std::string_view rules;
    std::span<const EmbeddedFile> maps;
    std::span<const EmbeddedFile> classes;
    std::string_view fish;
};

/// The pack built from `sources`, or the first failure in the order of the build's steps.
[[nodiscard]] std::expected<Pack, ContentError> build_pack(const PackSources& sources);

/// The pack of the built-in texts: the rules text, the eight arena maps, the ten class files
/// and the fish text.
[[nodiscard]] std::expected<Pack, ContentError> assemble_builtin_content();

/// The content fingerprint: 64-bit FNV-1a over the rules text, 0xFF, the fish text, 0xFF,
/// each map text and 0xFF, then each class file's name, 0xFF, its text and 0xFF.
[[nodiscard]] std::uint64_t content_fingerprint(const PackSources& sources) noexcept;

/// The rules error of a field whose seconds failed to convert: "rules", "{field}: {message}".
[[nodiscard]] ContentError wrap_check_error(std::string_view field, std::string_view message);

/// The rules as the pack keeps them, or the first "rules" error of their checks.
[[nodiscard]] std::expected<Rules, ContentError> check_rules(const RulesFile& rules);

}  // namespace vornhall::content
