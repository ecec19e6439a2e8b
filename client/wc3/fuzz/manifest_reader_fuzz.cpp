// Feeds arbitrary bytes to the manifest file reader. Whatever decodes must re-encode to a file
// that decodes to the same bytes again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "client/wc3/format/manifest_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall::wc3;
    auto manifest = read_manifest_file(std::span<const std::uint8_t>(data, size));
    if (!manifest) {
        (void)to_string(manifest.error());
        return 0;
    }
    const std::vector<std::uint8_t> file = write_manifest_file(*manifest);
    const auto again = read_manifest_file(file);
    if (!again || write_manifest_file(*again) != file) {
        std::abort();
    }
    return 0;
}
