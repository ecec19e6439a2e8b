#pragma once
// The built-in content texts of the combat game: the match rules text, the class files and
// the visuals text, compiled into the program. The class files come in pack order, so a file's
// place in `builtin_class_files()` is its class's id; a new class file is added at the end of the
// list in content/CMakeLists.txt.

#include <span>
#include <string_view>

#include "engine/core/embedded.hpp"

namespace vornhall::content {

/// The embedded rules files; one, "rules.ron".
[[nodiscard]] std::span<const EmbeddedFile> builtin_rules_files();

/// The embedded class files in pack order, each as its file name and its text.
[[nodiscard]] std::span<const EmbeddedFile> builtin_class_files();

/// The bytes of the built-in match rules text.
[[nodiscard]] std::string_view builtin_rules_text();

/// The embedded visuals text; one, "visuals.ron".
[[nodiscard]] std::span<const EmbeddedFile> builtin_visuals_files();

/// The bytes of the built-in visuals text: how the built-in spells, auras, talents, classes,
/// pets, traps and areas look, read by `visuals::parse_visuals` against the built-in pack.
[[nodiscard]] std::string_view builtin_visuals_text();

}  // namespace vornhall::content
