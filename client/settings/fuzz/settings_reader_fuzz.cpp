// Reads arbitrary bytes as a settings file; whatever reads must write a text that reads
// back to the same settings.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/settings/settings_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    vornhall::ron::Result<vornhall::settings::Settings> settings =
        vornhall::settings::read_settings(text);
    if (!settings) {
        return 0;
    }
    const std::string written = vornhall::settings::write_settings(*settings);
    vornhall::ron::Result<vornhall::settings::Settings> again =
        vornhall::settings::read_settings(written);
    if (!again || vornhall::settings::write_settings(*again) != written) {
        std::abort();
    }
    return 0;
}
