/*
 * Splits asset path text into a source name and a normalised path, and tests paths and their file
 * names. AssetPath::parse accepts any text, so is_plain_relative_path is the separate check to run
 * before a path is joined to a folder.
 */
#include "engine/asset/path.hpp"

#include <algorithm>

namespace vornhall::asset {

AssetPath AssetPath::parse(std::string_view text) {
    AssetPath out;
    if (std::size_t scheme = text.find("://"); scheme != std::string_view::npos) {
        out.source = std::string(text.substr(0, scheme));
        text.remove_prefix(scheme + 3);
    }
    out.path = std::string(text);
    // Runs before the "./" loop so that ".\icons\a.png" first becomes "./icons/a.png" and then
    // "icons/a.png".
    std::replace(out.path.begin(), out.path.end(), '\\', '/');
    while (out.path.starts_with("./")) {
        out.path.erase(0, 2);
    }
    return out;
}

std::string AssetPath::to_string() const { return source.empty() ? path : source + "://" + path; }

std::vector<std::string_view> file_extensions(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::vector<std::string_view> out;
    for (std::size_t dot = name.find('.'); dot != std::string_view::npos;
         dot = name.find('.', dot + 1)) {
        if (dot + 1 < name.size()) {
            // The views point into the caller's text, which must outlive them. A trailing dot, as
            // in "name.", adds nothing.
            out.push_back(name.substr(dot + 1));
        }
    }
    return out;
}

bool is_plain_relative_path(std::string_view path) {
    if (path.empty() || path.front() == '/') {
        return false;
    }
    std::size_t start = 0;
    // The <= lets a trailing slash be seen: for "a/" start reaches 2, the size, and the empty last
    // part fails.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\0') != part.npos) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace vornhall::asset
