#include "client/base/downloads.hpp"

#include <system_error>

#include <pthread.h>

#include "engine/core/log.hpp"

namespace vornhall::base {

namespace {

/// The strands the tasks take in turn: more than the tasks that usually run at once.
constexpr std::size_t strand_count = 16;

}  // namespace

DownloadsRuntime::DownloadsRuntime(unsigned workers) : work_(context_.get_executor()) {
    strands_.reserve(strand_count);
    for (std::size_t i = 0; i < strand_count; ++i) {
        strands_.push_back(boost::asio::make_strand(context_));
    }
    try {
        for (unsigned i = 0; i < workers; ++i) {
            workers_.emplace_back([this] {
                ::pthread_setname_np(::pthread_self(), "downloads");
                net::run_context(context_, "downloads");
            });
        }
    } catch (...) {
        stop_workers();
        throw;
    }
}

DownloadsRuntime::~DownloadsRuntime() {
    stop_workers();
    blocking_.join();
}

void DownloadsRuntime::stop_workers() {
    work_.reset();
    context_.stop();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

DownloadsRuntime* downloads_runtime() {
    // NOTE: destroyed when the process ends: unfinished downloads are abandoned then.
    static const std::unique_ptr<DownloadsRuntime> runtime =
        []() -> std::unique_ptr<DownloadsRuntime> {
        try {
            return std::make_unique<DownloadsRuntime>(2);
        } catch (const std::exception& error) {
            log::error("client", "no runtime for downloads: {}", error.what());
            return nullptr;
        }
    }();
    return runtime.get();
}

}  // namespace vornhall::base
