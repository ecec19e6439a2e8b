#pragma once
// Test support: file permission checks made as an ordinary user, so that a file with its
// read permission taken away really can't be read when the tests run as root.

#include <filesystem>

namespace vornhall::test {

/// While it lives, this thread's file accesses are checked as the user and group "nobody"
/// (65534) when the process runs as root; otherwise it changes nothing. Only the thread
/// that made it is affected.
class AsOrdinaryUser {
public:
    AsOrdinaryUser();
    ~AsOrdinaryUser();
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    bool is_switched_ = false;
};

/// Gives `folder` and every folder above it up to and including `top` the permissions
/// rwxrwxrwx, so that an ordinary user can reach, create and rename files in it.
void open_to_everyone(const std::filesystem::path& top, const std::filesystem::path& folder);

}  // namespace vornhall::test
