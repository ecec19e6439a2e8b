#include "net/runtime.hpp"

#include <pthread.h>

namespace vornhall::net {

NetRuntime::NetRuntime(std::string thread_name)
    : context_(1), work_(boost::asio::make_work_guard(context_)) {
    worker_ = std::thread([this, name = std::move(thread_name)] {
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        context_.run();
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
