// Splits arbitrary chat text into pieces against the built-in pack and labels every piece as a
// draft would. Every readable link must encode again into a link that reads back as the same
// build, and every label pair must name the label it was made for.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "client/play/shared/build_link_content.hpp"
#include "client/play/shared/build_links.hpp"
#include "client/play/chat/fuzz/fuzz_pack.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall;
    static const std::shared_ptr<const content::Pack> pack = play::fuzz::builtin_pack();
    static const protocol::BuildLinkContent links = play::build_link_content(pack);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<play::PendingLink> pending;
    for (play::ChatPiece& piece : play::split_link_spans(text, pack)) {
        if (const auto* link = std::get_if<play::chat_piece::Link>(&piece)) {
            const auto again = protocol::encode_build_link(link->build, links);
            if (!again) {
                std::abort();
            }
            const auto back = protocol::parse_build_link(*again, links);
            if (!back || back->hero.class_id != link->build.class_id ||
                back->hero.loadout != link->build.loadout ||
                back->hero.build.has_value() != link->build.build.has_value() ||
                (back->hero.build && (back->hero.build->spec != link->build.build->spec ||
                                      back->hero.build->talents != link->build.build->talents))) {
                std::abort();
            }
        }
        const std::size_t before = pending.size();
        const std::string shown = play::label_build_link(std::move(piece), pack, pending);
        if (pending.size() > before && pending.back().label != shown) {
            std::abort();
        }
    }
    (void)play::substitute_texts(pending, text);
    return 0;
}
