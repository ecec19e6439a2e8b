#pragma once
// Test support: a private temporary folder, removed with everything in it at the end.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vornhall::test {

/// A fresh, empty folder under the system's temporary folder, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The folder's path.
    [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

    /// The path of `name` inside the folder.
    [[nodiscard]] std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

    /// Names of the entries directly inside `folder` (the folder itself when empty), sorted.
    [[nodiscard]] std::vector<std::string> entries(const std::filesystem::path& folder = {}) const;

private:
    std::filesystem::path path_;
};

/// The whole content of a file, or an empty text when it cannot be read.
[[nodiscard]] std::string read_file(const std::filesystem::path& path);

/// Creates or replaces a file with `bytes`.
void write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vornhall::test
