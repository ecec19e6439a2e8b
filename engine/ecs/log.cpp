#include "engine/ecs/log.hpp"

#include <cstdio>
#include <cstdlib>

#include "engine/core/log.hpp"

namespace vornhall::ecs::detail {

void log_warn(std::string_view text) { log::warn("ecs", "{}", text); }

void log_error(std::string_view text) { log::error("ecs", "{}", text); }

void fatal(std::string_view text) {
    log::logger("ecs")->critical("{}", text);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::abort();
}

}  // namespace vornhall::ecs::detail
