#include "client/play/shared/build_links.hpp"

#include <fmt/format.h>

#include "engine/core/log.hpp"

#include "client/play/shared/build_link_content.hpp"
#include "client/play/shared/scoreboard_links.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::play {

std::string build_label(std::string_view name) { return fmt::format("[Build: {}]", name); }

std::vector<ChatPiece> split_link_spans(std::string_view text,
                                        const std::shared_ptr<const content::Pack>& pack,
                                        const scoreboard::ClassColors* colours) {
    std::vector<ChatPiece> pieces;
    const std::vector<protocol::TextPiece> split = protocol::split_build_links(text);
    if (split.empty()) {
        return pieces;
    }
    const protocol::BuildLinkContent links = build_link_content(pack);
    pieces.reserve(split.size());
    for (const protocol::TextPiece& piece : split) {
        if (!piece.is_link) {
            pieces.emplace_back(chat_piece::Text{std::string(piece.text)});
            continue;
        }
        std::expected<protocol::ParsedBuildLink, protocol::LinkError> parsed =
            pack ? protocol::parse_build_link(piece.text, links)
                 : std::unexpected(protocol::LinkError{});
        const content::ClassEntry* entry =
            parsed ? content::find_class(*pack, parsed->hero.class_id) : nullptr;
        if (entry == nullptr) {
            log::debug("chat", "a build link that doesn't read: why={}",
                       parsed ? "no such class" : protocol::link_error_text(parsed.error()));
            pieces.emplace_back(chat_piece::Broken{});
            continue;
        }
        protocol::HeroChoice hero = std::move(parsed->hero);
        std::string name = entry->name;
        if (hero.build && hero.build->spec < entry->specs.size()) {
            name = fmt::format("{} {}", entry->specs[hero.build->spec].name, entry->name);
        }
        pieces.emplace_back(chat_piece::Link{std::move(hero), build_label(name),
                                             scoreboard::class_color(colours, entry->id)});
    }
    return pieces;
}

std::string label_build_link(ChatPiece piece, const std::shared_ptr<const content::Pack>& pack,
                             std::vector<PendingLink>& pending) {
    if (auto* text = std::get_if<chat_piece::Text>(&piece)) {
        return std::move(text->text);
    }
    auto* link = std::get_if<chat_piece::Link>(&piece);
    if (link == nullptr) {
        return std::string(broken_link_text);
    }
    if (pack) {
        std::expected<std::string, protocol::LinkError> encoded =
            protocol::encode_build_link(link->build, build_link_content(pack));
        if (encoded) {
            pending.push_back(PendingLink{link->label, std::move(*encoded)});
        }
    }
    return std::move(link->label);
}

std::string substitute_texts(const std::vector<PendingLink>& pairs, std::string_view text) {
    std::string out;
    std::size_t cursor = 0;
    for (const PendingLink& pair : pairs) {
        const std::size_t found = text.find(pair.label, cursor);
        if (found == std::string_view::npos) {
            continue;
        }
        out.append(text.substr(cursor, found - cursor));
        out.append(pair.link);
        cursor = found + pair.label.size();
    }
    out.append(text.substr(cursor));
    return out;
}

}  // namespace vornhall::play
