#include "engine/ecs/log.hpp"

#include <cstdio>
#include <cstdlib>

#include <spdlog/spdlog.h>

namespace vornhall::ecs::detail {

void log_warn(std::string_view text) { spdlog::warn("{}", text); }

void log_error(std::string_view text) { spdlog::error("{}", text); }

void fatal(std::string_view text) {
    spdlog::critical("{}", text);
    spdlog::shutdown();
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::abort();
}

}  // namespace vornhall::ecs::detail
