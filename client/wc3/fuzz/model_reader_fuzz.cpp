// Feeds arbitrary bytes to the model file reader and its index check. Whatever decodes must
// re-encode to a file that decodes to the same bytes again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "client/wc3/format/model_check.hpp"
#include "client/wc3/format/model_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall::wc3;
    auto model = read_model_file(std::span<const std::uint8_t>(data, size));
    if (!model) {
        (void)to_string(model.error());
        return 0;
    }
    const std::vector<std::uint8_t> file = write_model_file(*model);
    const auto again = read_model_file(file);
    if (!again || write_model_file(*again) != file) {
        std::abort();
    }
    (void)check_model(*model);
    return 0;
}
