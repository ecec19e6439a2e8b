/*
 * Hands out the bytes of the single embedded fish file, asserting that no other lies beside it.
 */
#include "content/fishing/builtin_fish.hpp"

#include <cassert>

namespace vornhall::content::fishing {

std::string_view builtin_fish_text() {
    const std::span<const EmbeddedFile> files = builtin_fish_files();
    assert(files.size() == 1 && "the fish text is embedded alone");
    return files.front().bytes;
}

}  // namespace vornhall::content::fishing
