#include "net/runtime.hpp"

#include <exception>

#include <pthread.h>

#include "engine/core/log.hpp"

namespace vornhall::net {

void run_context(boost::asio::io_context& context, std::string_view name) {
    for (;;) {
        try {
            context.run();
            return;
        } catch (const std::exception& error) {
            // NOTE: Boost 1.74's Asio throws out of `run` when an allocation fails while it
            // hands an operation's end to its task, which then never resumes; the runtime and
            // its other tasks go on.
            try {
                log::error("net", "a task of the {} runtime was lost: {}", name, error.what());
            } catch (const std::exception&) {
                // NOTE: the line needs memory too; the runtime goes on without it.
            }
        }
    }
}

NetRuntime::NetRuntime(std::string thread_name)
    : context_(1), work_(boost::asio::make_work_guard(context_)) {
    worker_ = std::thread([this, name = std::move(thread_name)] {
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        run_context(context_, name);
    });
}

NetRuntime::~NetRuntime() {
    work_.reset();
    context_.stop();
    if (worker_.joinable()) {
        worker_.join();
    }
}

}  // namespace vornhall::net
