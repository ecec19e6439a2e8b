#include "engine/ecs/log.hpp"

#include "engine/core/log.hpp"
#include "engine/core/panic.hpp"

namespace vornhall::ecs::detail {

void log_warn(std::string_view text) { log::warn("ecs", "{}", text); }

void log_error(std::string_view text) { log::error("ecs", "{}", text); }

void fatal(std::string_view text, std::source_location where) {
    log::logger("ecs")->critical("{}", text);
    // NOTE: the panic hook reports the stop (standard error, and the crash report once the
    // client's log is open), then the process aborts.
    panic(text, where);
}

}  // namespace vornhall::ecs::detail
