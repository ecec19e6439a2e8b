// Reads arbitrary text as the visuals text: reading may fail but never crash, hang or read
// out of bounds, and a text that reads survives writing in both layouts and reading back:
// the record written again gives the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/visuals/visuals_file.hpp"

namespace {

using namespace vornhall;
using namespace vornhall::content::visuals;

// NOTE: texts are compared rather than records, since a NaN read back never equals itself.
void expect_round_trip(const VisualsFile& file, const ron::WriterOptions& options) {
    const std::string written = ron::write_document(file, options);
    auto again = read_visuals_file(written);
    if (!again || ron::write_document(*again, options) != written) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto file = read_visuals_file(text);
    if (!file) {
        if (file.error().kind != content::ContentErrorKind::Parse ||
            file.error().subject != "visuals") {
            std::abort();
        }
        return 0;
    }
    expect_round_trip(*file, ron::WriterOptions{});
    expect_round_trip(*file, ron::WriterOptions{.pretty = true});
    return 0;
}
