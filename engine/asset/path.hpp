#pragma once
// Asset paths: "folder/name.ext" in the default source, "name://folder/name.ext" in the
// source registered as "name". Separators are '/'.

#include <string>
#include <string_view>
#include <vector>

namespace vornhall::asset {

/// A parsed asset path.
struct AssetPath {
    /// The source's name; empty for the default source.
    std::string source;
    /// The path inside the source, '/'-separated, without a leading "./".
    std::string path;

    /// Reads "source://path" or a plain path (backslashes become '/').
    [[nodiscard]] static AssetPath parse(std::string_view text);
    /// "source://path", or the plain path for the default source.
    [[nodiscard]] std::string to_string() const;
    bool operator==(const AssetPath&) const = default;
};

/// The extensions of a path's file name, longest first: "a/b.mip.png" gives "mip.png" and
/// "png"; a name without a dot gives none.
[[nodiscard]] std::vector<std::string_view> file_extensions(std::string_view path);

/// True when the path is a plain relative path: not empty, no root, no empty, "." or ".."
/// component. Sources refuse other paths as not found.
[[nodiscard]] bool is_plain_relative_path(std::string_view path);

}  // namespace vornhall::asset
