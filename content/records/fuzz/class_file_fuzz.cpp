// Reads arbitrary bytes as a class file and as a match rules text, and checks that every
// accepted text is written in a form that reads back to the same text again.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "content/records/class_file.hpp"
#include "content/records/fuzz/round_trip.hpp"
#include "content/records/reading.hpp"
#include "content/records/rules.hpp"

namespace {

using namespace vornhall;
using content::fuzz::check_round_trip;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_round_trip(content::read_class_file(text));
    check_round_trip(content::read_rules_file(text));
    (void)ron::read_document<content::ClassFile>(text, ron::ReaderOptions{.max_depth = 6});
    return 0;
}
