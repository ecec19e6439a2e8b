/*
 * Gives callers the single embedded rules text and the single visuals text as views, which own
 * nothing and point at the embedded bytes, after asserting that each list holds one file.
 */
#include "content/builtin/builtin_texts.hpp"

#include <cassert>

namespace vornhall::content {

std::string_view builtin_rules_text() {
    const std::span<const EmbeddedFile> files = builtin_rules_files();
    assert(files.size() == 1 && "the rules text is embedded alone");
    return files.front().bytes;
}

std::string_view builtin_visuals_text() {
    const std::span<const EmbeddedFile> files = builtin_visuals_files();
    assert(files.size() == 1 && "the visuals text is embedded alone");
    return files.front().bytes;
}

}  // namespace vornhall::content
