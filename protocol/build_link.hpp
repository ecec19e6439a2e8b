// Build links: a hero's whole build with its action bar as a short text that players paste in
// chat, "{build:" + 28 base64url characters + "}". The 21 bytes behind the characters hold
// positions in the content's lists and a 16-bit fragment of the content fingerprint, so a
// link only reads where the content is the same.
//
// Reading and making a link needs the content pack's hero builds; they come in through
// `BuildLinkContent`, which the content module fills from the pack. Finding and splitting
// links in chat text needs nothing but the text.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/ids.hpp"
#include "protocol/client_messages.hpp"

namespace vornhall::protocol {

// --- Link text ---

/// The marker that opens a link.
inline constexpr std::string_view build_link_marker = "{build:";
/// The length of a link's text in bytes: the marker, 28 characters and "}".
inline constexpr std::size_t build_link_size = 36;
/// The format version, the payload's first byte.
inline constexpr std::uint8_t build_link_version = 2;
/// The spec, opener and "no build" marker byte.
inline constexpr std::uint8_t build_link_none = 255;

/// The bytes a link carries.
using BuildLinkPayload = std::array<std::uint8_t, 21>;

/// Why a link can't be read or made: the six kinds of a build error, then the link's own two.
struct LinkError {
    enum class Kind : std::uint8_t {
        NoClass,       ///< "no such class"
        NoSpec,        ///< "no such spec"
        NoTalent,      ///< "no such talent in row {}" with `detail`
        BadBar,        ///< "that bar isn't one the build can take"
        BadUtilities,  ///< `detail`: the utilities accepted so far (not shown)
        BadOpener,     ///< "the opener slot takes one of the build's spells from stealth"
        NotALink,      ///< "it isn't a build link"
        OtherVersion,  ///< "it's from another version of the game"
    };
    Kind kind = Kind::NotALink;
    std::uint8_t detail = 0;
    friend bool operator==(const LinkError&, const LinkError&) = default;
};

/// The player-facing text of a link error.
[[nodiscard]] std::string link_error_text(const LinkError& error);

/// The link text of a payload.
[[nodiscard]] std::string build_link_text(const BuildLinkPayload& payload);

/// The payload of a link text, which must be the link alone: marker, exactly 21 bytes of
/// base64url without padding, "}", and the format version; else `NotALink`.
[[nodiscard]] std::expected<BuildLinkPayload, LinkError> build_link_payload(std::string_view text);

/// Where a link sits in a text, as byte offsets [start, end).
struct TextSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

/// The well-formed links in a text, in order. Only the alphabet is checked here; a link
/// found may still fail to read.
[[nodiscard]] std::vector<TextSpan> find_build_links(std::string_view text);

/// A piece of a chat text: plain text or one link.
struct TextPiece {
    std::string_view text;  ///< points into the split text
    bool is_link = false;
    friend bool operator==(const TextPiece&, const TextPiece&) = default;
};

/// The whole text as plain and link pieces in order; empty plain pieces are left out.
[[nodiscard]] std::vector<TextPiece> split_build_links(std::string_view text);

// --- Reading and making links ---

/// A hero as the player set it up: its class, its build (absent for a class without specs)
/// and its action bar.
struct HeroChoice {
    std::vector<content::SpellId> loadout;  ///< the action bar, eight spells
    std::optional<HeroBuild> build;         ///< its class must be `class_id`
    content::ClassId class_id = 0;
    bool operator==(const HeroChoice&) const = default;
};

/// What a link reads of a resolved hero build.
struct BuildSpells {
    std::vector<content::SpellId> spellbook;  ///< the hero's spells
    std::optional<content::SpellId> opener;   ///< the spell in the opener slot
};

/// What links need of the content pack and its hero builds. The content module fills it from
/// the pack; every function reports the pack's build errors as the matching `LinkError`.
struct BuildLinkContent {
    std::uint64_t content_hash = 0;  ///< the pack's content fingerprint
    std::size_t class_count = 0;     ///< the number of classes in the pack
    /// Checks a whole hero (class, build and bar) and resolves its build.
    std::function<std::expected<BuildSpells, LinkError>(const HeroChoice&)> resolve_hero;
    /// Applies a build's choices to the pack.
    std::function<std::expected<BuildSpells, LinkError>(const HeroBuild&)> apply_build;
    /// The base build of a class shown without a build; called with valid positions only.
    std::function<BuildSpells(content::ClassId)> class_loadout;
    /// The display name of a class, absent when there is no such class.
    std::function<std::optional<std::string>(content::ClassId)> class_name;
    /// The display name of a class's spec, absent when there is no such spec.
    std::function<std::optional<std::string>(content::ClassId, std::uint8_t)> spec_name;
};

/// A link read back: the hero and its resolved build.
struct ParsedBuildLink {
    HeroChoice hero;
    BuildSpells resolved;
};

/// The link of a hero, or why the hero can't be linked (build error kinds only).
[[nodiscard]] std::expected<std::string, LinkError> encode_build_link(
    const HeroChoice& hero, const BuildLinkContent& content);

/// The hero of a link text (the link alone), checked against the local content.
[[nodiscard]] std::expected<ParsedBuildLink, LinkError> parse_build_link(
    std::string_view text, const BuildLinkContent& content);

/// The spells at `positions` of a resolved build's spellbook; a position past its end is
/// `BadBar`.
[[nodiscard]] std::expected<std::vector<content::SpellId>, LinkError> bar_from_positions(
    std::span<const std::uint8_t> positions, const BuildSpells& resolved);

/// "{spec} {class}" for a hero with a build whose spec exists, else the class's name, else
/// empty.
[[nodiscard]] std::string build_display_name(const HeroChoice& hero,
                                             const BuildLinkContent& content);

}  // namespace vornhall::protocol
