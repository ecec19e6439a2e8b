#pragma once
// Test support: a limit on the size of the files this process writes, so that a write fails
// even for root (who may write into any folder); put back when it ends.

#include <csignal>

#include <sys/resource.h>

namespace vornhall::test {

/// While it lives, writing past `bytes` into any file fails (with EFBIG, the signal that
/// would stop the process ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &old_limit_) != 0) {
            return;
        }
        rlimit small = old_limit_;
        small.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        if (ok_) {
            ::setrlimit(RLIMIT_FSIZE, &old_limit_);
        }
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    /// Whether the limit is in force.
    [[nodiscard]] bool is_set() const noexcept { return ok_; }

private:
    rlimit old_limit_{};
    void (*old_handler_)(int) = SIG_DFL;
    bool ok_ = false;
};

}  // namespace vornhall::test
