// Reads arbitrary bytes as a match history file; whatever reads must write a text that reads
// back to the same history and is written the same again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <string>
#include <string_view>

#include "client/play/scoreboard/history.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall::play::scoreboard;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::expected<Kept, std::string> kept = read_kept_history(text);
    if (!kept) {
        return 0;
    }
    const std::string written = write_kept_history(*kept);
    std::expected<Kept, std::string> again = read_kept_history(written);
    if (!again || *again != *kept || write_kept_history(*again) != written) {
        std::abort();
    }
    return 0;
}
