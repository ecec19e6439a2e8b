#pragma once
// Files compiled into the program (built-in content texts, shaders, fonts).
// A library lists its own files with the `vornhall_embed` CMake helper, which
// defines a function returning them; this header only gives the row type.

#include <optional>
#include <span>
#include <string_view>

namespace vornhall {

/// One embedded file: its path relative to the folder it was embedded from, and its bytes.
struct EmbeddedFile {
    std::string_view path;
    std::string_view bytes;
};

/// The bytes of the file with exactly this path in `files`, if listed.
[[nodiscard]] constexpr std::optional<std::string_view> find_embedded(
    std::span<const EmbeddedFile> files, std::string_view path) noexcept {
    for (const EmbeddedFile& file : files) {
        if (file.path == path) {
            return file.bytes;
        }
    }
    return std::nullopt;
}

}  // namespace vornhall
