#include "engine/tests/support/ordinary_user.hpp"

#include <sys/fsuid.h>
#include <unistd.h>

namespace vornhall::test {
namespace {

constexpr uid_t nobody = 65534;

}  // namespace

AsOrdinaryUser::AsOrdinaryUser() {
    if (::geteuid() != 0) {
        return;
    }
    // NOTE: a file-system user id other than 0 drops the capabilities that bypass
    // permission bits; going back to 0 restores them.
    ::setfsgid(nobody);
    ::setfsuid(nobody);
    is_switched_ = true;
}

AsOrdinaryUser::~AsOrdinaryUser() {
    if (is_switched_) {
        ::setfsuid(0);
        ::setfsgid(0);
    }
}

void open_to_everyone(const std::filesystem::path& top, const std::filesystem::path& folder) {
    std::error_code ignored;
    for (std::filesystem::path at = folder;; at = at.parent_path()) {
        std::filesystem::permissions(at, std::filesystem::perms::all,
                                     std::filesystem::perm_options::replace, ignored);
        if (at == top || at == at.parent_path()) {
            return;
        }
    }
}

}  // namespace vornhall::test
