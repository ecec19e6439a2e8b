// Reads arbitrary text as a build link against the built-in pack, and the first 21 bytes as a
// link's payload (so the reader's checks of class, spec, talents, bar and opener are reached
// without first guessing the base64). A link that reads must make a link again that reads
// back as the same hero with the same resolved build.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "client/play/shared/build_link_content.hpp"
#include "client/play/chat/fuzz/fuzz_pack.hpp"
#include "protocol/build_link.hpp"

namespace {

bool same_hero(const vornhall::protocol::HeroChoice& a, const vornhall::protocol::HeroChoice& b) {
    return a.class_id == b.class_id && a.loadout == b.loadout &&
           a.build.has_value() == b.build.has_value() &&
           (!a.build || (a.build->spec == b.build->spec && a.build->talents == b.build->talents &&
                         a.build->utilities == b.build->utilities &&
                         a.build->opener == b.build->opener));
}

void check_link(std::string_view text, const vornhall::protocol::BuildLinkContent& links) {
    using namespace vornhall::protocol;
    const auto parsed = parse_build_link(text, links);
    if (!parsed) {
        (void)link_error_text(parsed.error());
        return;
    }
    (void)build_display_name(parsed->hero, links);
    const auto again = encode_build_link(parsed->hero, links);
    if (!again) {
        std::abort();
    }
    const auto back = parse_build_link(*again, links);
    if (!back || !same_hero(back->hero, parsed->hero) ||
        back->resolved.spellbook != parsed->resolved.spellbook ||
        back->resolved.opener != parsed->resolved.opener) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall;
    static const protocol::BuildLinkContent links =
        play::build_link_content(play::fuzz::builtin_pack());
    check_link(std::string_view(reinterpret_cast<const char*>(data), size), links);
    protocol::BuildLinkPayload payload{};
    std::copy_n(data, std::min(size, payload.size()), payload.begin());
    check_link(protocol::build_link_text(payload), links);
    return 0;
}
