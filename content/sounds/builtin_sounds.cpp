#include "content/sounds/builtin_sounds.hpp"

#include <cassert>

namespace vornhall::content::sounds {

std::string_view builtin_sounds_text() {
    const std::span<const EmbeddedFile> files = builtin_sounds_files();
    assert(files.size() == 1 && "the sounds text is embedded alone");
    return files.front().bytes;
}

}  // namespace vornhall::content::sounds
