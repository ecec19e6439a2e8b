#pragma once
// Build links as the chat shows and sends them: a chat text split into plain runs, readable
// links (shown as "[Build: Fire Mage]" labels in the class colour) and links that don't read;
// the labels of a draft and the link texts they stand for; the builds waiting to be linked or
// imported.
// The link codec itself is `protocol::encode_build_link` / `parse_build_link` over
// `build_link_content` of the game's pack.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ui/color.hpp"

#include "content/pack/pack.hpp"
#include "protocol/build_link.hpp"

namespace vornhall::play {

namespace scoreboard {
struct ClassColors;
}  // namespace scoreboard

/// A build waiting to be added to the chat draft as a link (resource; none by default). The
/// last write before the chat takes it wins.
struct LinkToChat {
    std::optional<protocol::HeroChoice> build;
};

/// A hero waiting to be imported as the player's own hero of its class (resource; none by
/// default). The last write before the import takes it wins.
struct ImportBuild {
    std::optional<protocol::HeroChoice> build;
};

/// One label put into the chat draft and the link text that replaces it when the line is sent.
struct PendingLink {
    std::string label;
    std::string link;
    bool operator==(const PendingLink&) const = default;
};

/// The draft's labels in the order they were added (resource; empty by default).
struct PendingLinks {
    std::vector<PendingLink> links;
    bool operator==(const PendingLinks&) const = default;
};

/// A chat text span that shows a readable build link (component beside the span's text).
struct LinkSpan {
    protocol::HeroChoice build;
    /// Who posted the line; none for a whisper the player sent.
    std::optional<std::string> linked_by;
};

namespace chat_piece {
/// A run of the text that holds no link.
struct Text {
    std::string text;
    bool operator==(const Text&) const = default;
};
/// A link that reads: its build, its label and the class colour.
struct Link {
    protocol::HeroChoice build;
    std::string label;
    ui::Color colour;
};
/// A run shaped like a link that doesn't read.
struct Broken {
    bool operator==(const Broken&) const = default;
};
}  // namespace chat_piece

/// One piece of a chat text.
using ChatPiece = std::variant<chat_piece::Text, chat_piece::Link, chat_piece::Broken>;

/// What a link that doesn't read shows.
inline constexpr std::string_view broken_link_text = "[Broken build link]";

/// "[Build: {}]" with `name`.
[[nodiscard]] std::string build_label(std::string_view name);

/// The pieces of `text` in order: plain runs, links that read against `pack` and links that
/// don't (logged at debug level "a build link that doesn't read" with `why`). Colours come
/// from `colours` (the unknown-class grey without them). No pack reads no link.
[[nodiscard]] std::vector<ChatPiece> split_link_spans(
    std::string_view text, const std::shared_ptr<const content::Pack>& pack,
    const scoreboard::ClassColors* colours = nullptr);

/// The text a piece shows in a draft; a `Link` whose build still encodes appends its
/// (label, link text) pair to `pending`.
[[nodiscard]] std::string label_build_link(ChatPiece piece,
                                           const std::shared_ptr<const content::Pack>& pack,
                                           std::vector<PendingLink>& pending);

/// `text` with each pair's label replaced by its link: each pair replaces the first match
/// after the previous replacement; a label not found is skipped.
[[nodiscard]] std::string substitute_texts(const std::vector<PendingLink>& pairs,
                                           std::string_view text);

/// Clears `shown` and queues a despawn of every entity `entities` matches.
template <typename Query>
void despawn_query_matches(Query& entities, ecs::Commands& cmds, bool& shown) {
    shown = false;
    for (const ecs::Entity entity : entities) {
        cmds.entity(entity).despawn();
    }
}

}  // namespace vornhall::play
