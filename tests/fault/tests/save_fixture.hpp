#pragma once
// Test support for the save-path tests: private config and cache folders, and the temporaries
// atomic saves leave.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"

namespace vornhall::test::fault {

/// A test whose config folder is `home/config/vornhall` and cache folder
/// `home/cache/vornhall`, with the console log off (each failing run logs; checks read a
/// captured log instead).
class PrivateUserFolders : public ::testing::Test {
public:
    PrivateUserFolders() {
        setenv("APPDATA", (home / "config").c_str(), 1);
        setenv("LOCALAPPDATA", (home / "cache").c_str(), 1);
        log::set_console_enabled(false);
    }
    ~PrivateUserFolders() override { log::set_console_enabled(true); }

    ScopedEnvironment environment{"APPDATA", "LOCALAPPDATA", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"};
    TempDir home;
};

/// The temporaries of atomic saves (".{name}.tmp-…") in the folder of `target`.
inline std::vector<std::filesystem::path> temporaries_beside(const std::filesystem::path& target) {
    std::vector<std::filesystem::path> found;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".") && name.find(".tmp-") != std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

/// The bytes of a text.
inline std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace vornhall::test::fault
