/*
 * Gives a test its own uniquely named folder that goes away with the object, and helpers that
 * list, read and write files as raw bytes. Failing to create the folder throws, while cleanup
 * ignores file-system errors.
 */
#include "engine/tests/support/temp_dir.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <stdlib.h>

namespace vornhall::test {

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vornhall-test-XXXXXX").string();
    // `mkdtemp` replaces the X's in place, so `pattern` holds the real folder name only after this
    // call.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("couldn't create a temporary folder");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have taken permissions away from the folder; without owner access `remove_all`
    // could not list or delete its entries.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::entries(const std::filesystem::path& folder) const {
    std::vector<std::string> names;
    const std::filesystem::path where = folder.empty() ? path_ : folder;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(where)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order, so sorting lets tests compare against a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vornhall::test
