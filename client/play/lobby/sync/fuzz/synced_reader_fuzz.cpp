// Reads arbitrary bytes as an account's settings text, as the server may send anything;
// whatever reads must write a text that reads back to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/play/lobby/sync/synced_record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vornhall::ron::Result<vornhall::play::Synced> synced = vornhall::play::try_read_synced(text);
    if (!synced) {
        return 0;
    }
    const std::string written = vornhall::play::write_synced(*synced);
    vornhall::ron::Result<vornhall::play::Synced> again = vornhall::play::try_read_synced(written);
    // NOTE: texts are compared rather than records, as a NaN scale equals nothing.
    if (!again || vornhall::play::write_synced(*again) != written) {
        std::abort();
    }
    return 0;
}
