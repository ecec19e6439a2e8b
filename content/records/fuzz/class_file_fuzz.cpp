// Reads arbitrary bytes as a class file and as a match rules text, and checks that every
// accepted text is written in a form that reads back to the same text again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/records/class_file.hpp"
#include "content/records/reading.hpp"
#include "content/records/rules.hpp"

namespace {

using namespace vornhall;

// NOTE: the written texts are compared rather than the values, since a NaN read from the
// text never equals itself.
template <typename T>
void check_round_trip(const ron::Result<T>& read) {
    if (!read) {
        return;
    }
    const std::string written = ron::write_document(*read);
    const ron::Result<T> again = content::read_content_text<T>(written);
    if (!again || ron::write_document(*again) != written) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_round_trip(content::read_class_file(text));
    check_round_trip(content::read_rules_file(text));
    (void)ron::read_document<content::ClassFile>(text, ron::ReaderOptions{.max_depth = 6});
    return 0;
}
