// Reads arbitrary bytes as lists of effects and triggers and as a condition, and checks that
// every accepted text is written in a form that reads back to the same text again.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "content/records/conditions.hpp"
#include "content/records/effects.hpp"
#include "content/records/fuzz/round_trip.hpp"
#include "content/records/reading.hpp"
#include "content/records/triggers.hpp"

namespace {

using namespace vornhall;

template <typename T>
void check_round_trip(std::string_view text) {
    content::fuzz::check_round_trip(content::read_content_text<T>(text));
    (void)ron::read_document<T>(text, ron::ReaderOptions{.max_depth = 4});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_round_trip<std::vector<content::EffectDef>>(text);
    check_round_trip<std::vector<content::TriggerDef>>(text);
    check_round_trip<content::ConditionDef>(text);
    return 0;
}
