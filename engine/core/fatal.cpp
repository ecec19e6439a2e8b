#include "engine/core/fatal.hpp"

#include "engine/core/log.hpp"
#include "engine/core/panic.hpp"

namespace vornhall {

void fail_startup(std::string_view module, std::string_view text, std::source_location where) {
    log::logger(module)->critical("{}", text);
    // NOTE: the panic hook reports the stop (standard error, and the crash report once the
    // client's log is open), then the process aborts.
    panic(text, where);
}

}  // namespace vornhall
