/*
 * Turns a hero into a chat link and back through a fixed 21-byte payload, and finds such links
 * inside longer texts. Making a link resolves the hero first and then stores each spell as its
 * position in the resolved spellbook. Reading goes the other way in a strict order: text form and
 * version, content fragment, build, opener, bar, and last a check of the whole hero. The positions
 * mean something only against the same spellbook order, so the fragment is compared before any of
 * them is used. Nothing is kept between calls; all knowledge of the game comes in through
 * `BuildLinkContent`, and the first failure is returned as a `LinkError`.
 */
#include "protocol/build_link.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/base64.hpp"

namespace vornhall::protocol {
namespace {

// Payload layout.
constexpr std::size_t at_version = 0;
// Takes two bytes, low byte first, which is why the class follows at 3. In the same way the
// talents fill bytes 5 to 9, the utilities 10 and 11, and the bar 13 to 20. Moving any offset
// changes the format for reader and writer alike.
constexpr std::size_t at_content = 1;
constexpr std::size_t at_class = 3;
constexpr std::size_t at_spec = 4;
constexpr std::size_t at_talents = 5;
constexpr std::size_t at_utilities = 10;
constexpr std::size_t at_opener = 12;
constexpr std::size_t at_bar = 13;
constexpr std::size_t bar_size = 8;
// 21 bytes are 168 bits, and at 6 bits a character that is exactly 28 characters with no padding.
// With the 7-byte marker and the closing brace this makes the 36 bytes of `build_link_size`.
constexpr std::size_t encoded_size = 28;

constexpr LinkError error(LinkError::Kind kind) noexcept { return LinkError{kind, 0}; }

// Compares ranges directly instead of using isalnum, whose answer depends on the locale. The
// padding sign "=" is not accepted.
bool is_base64url(char c) noexcept {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// Keeps the low 16 bits only, so different contents can share a fragment by chance. A match
// therefore doesn't replace the later checks of the build and the bar.
std::uint16_t content_fragment(std::uint64_t content_hash) noexcept {
    return static_cast<std::uint16_t>(content_hash & 0xFFFFU);
}

/// The position of `spell` in `spellbook` if it fits a payload byte.
std::optional<std::uint8_t> byte_position(std::span<const content::SpellId> spellbook,
                                          content::SpellId spell) {
    // If the spellbook held a spell twice, the first position would be taken; it reads back as the
    // same spell.
    const auto found = std::find(spellbook.begin(), spellbook.end(), spell);
    const auto position = static_cast<std::size_t>(found - spellbook.begin());
    if (found == spellbook.end() || position > 255) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(position);
}

/// Byte 12: 255 unless the build names an opener other than the one it would have anyway.
std::expected<std::uint8_t, LinkError> opener_byte(const HeroBuild& build,
                                                   const BuildLinkContent& content) {
    if (!build.opener) {
        return build_link_none;
    }
    // The opener is looked up in the spellbook of the build without its opener, because that is
    // the one `read_build` has at hand when it meets this byte. Using the full build's spellbook
    // here could shift the position.
    HeroBuild without = build;
    without.opener.reset();
    const auto base = content.apply_build(without);
    if (!base) {
        return std::unexpected(base.error());
    }
    // Naming the opener the build has anyway is the same as naming none, so both choices give the
    // same link text.
    if (base->opener == build.opener) {
        return build_link_none;
    }
    const auto position = byte_position(base->spellbook, *build.opener);
    if (!position) {
        return std::unexpected(error(LinkError::Kind::BadOpener));
    }
    return *position;
}

/// Steps 5 and 6 of reading: the build of the payload and its resolved spells.
std::expected<ParsedBuildLink, LinkError> read_build(const BuildLinkPayload& payload,
                                                     const BuildLinkContent& content) {
    ParsedBuildLink parsed;
    parsed.hero.class_id = payload[at_class];
    if (payload[at_spec] == build_link_none) {
        // `class_loadout` may be called with valid positions only, so the class is checked here.
        // With a spec, `apply_build` reports a bad class itself. This branch returns before the
        // talents, utilities and opener bytes are looked at.
        if (payload[at_class] >= content.class_count) {
            return std::unexpected(error(LinkError::Kind::NoClass));
        }
        parsed.resolved = content.class_loadout(payload[at_class]);
        return parsed;
    }
    HeroBuild build;
    build.class_id = payload[at_class];
    build.spec = payload[at_spec];
    std::copy_n(payload.begin() + at_talents, build.talents.size(), build.talents.begin());
    std::copy_n(payload.begin() + at_utilities, build.utilities.size(), build.utilities.begin());
    auto resolved = content.apply_build(build);
    if (!resolved) {
        return std::unexpected(resolved.error());
    }
    // The opener is a position in the spellbook just resolved, so the build is applied twice:
    // first without the opener to get that list, then with it so that `resolved` reflects the
    // choice. A position of 30 in a spellbook of 30 spells is refused, as the last valid one is
    // 29.
    if (payload[at_opener] != build_link_none) {
        const std::size_t position = payload[at_opener];
        if (position >= resolved->spellbook.size()) {
            return std::unexpected(error(LinkError::Kind::BadOpener));
        }
        build.opener = resolved->spellbook[position];
        resolved = content.apply_build(build);
        if (!resolved) {
            return std::unexpected(resolved.error());
        }
    }
    parsed.hero.build = build;
    parsed.resolved = std::move(*resolved);
    return parsed;
}

}  // namespace

std::string link_error_text(const LinkError& error) {
    switch (error.kind) {
        case LinkError::Kind::NoClass:
            return "no such class";
        case LinkError::Kind::NoSpec:
            return "no such spec";
        case LinkError::Kind::NoTalent:
            return fmt::format("no such talent in row {}", error.detail);
        case LinkError::Kind::BadBar:
            return "that bar isn't one the build can take";
        case LinkError::Kind::BadUtilities:
            return "the utilities aren't two different ones the class can use";
        case LinkError::Kind::BadOpener:
            return "the opener slot takes one of the build's spells from stealth";
        case LinkError::Kind::NotALink:
            return "it isn't a build link";
        case LinkError::Kind::OtherVersion:
            return "it's from another version of the game";
    }
    // Reached only by a kind outside the enumeration; the switch covers each named one.
    return "it isn't a build link";
}

std::string build_link_text(const BuildLinkPayload& payload) {
    std::string text(build_link_marker);
    text += encode_base64url(std::span<const std::uint8_t>(payload));
    text += '}';
    return text;
}

std::expected<BuildLinkPayload, LinkError> build_link_payload(std::string_view text) {
    const LinkError not_a_link = error(LinkError::Kind::NotALink);
    // The length test also keeps the subtraction below from wrapping. The shortest text to pass is
    // "{build:}", whose inner part is empty and fails the size check after decoding.
    if (text.size() < build_link_marker.size() + 1 || !text.starts_with(build_link_marker) ||
        !text.ends_with('}')) {
        return std::unexpected(not_a_link);
    }
    const std::string_view inner =
        text.substr(build_link_marker.size(), text.size() - build_link_marker.size() - 1);
    const auto bytes = decode_base64url(inner);
    // The size must be exact before the copy, as the payload array has room for 21 bytes and no
    // more.
    if (!bytes || bytes->size() != BuildLinkPayload{}.size()) {
        return std::unexpected(not_a_link);
    }
    BuildLinkPayload payload{};
    std::copy(bytes->begin(), bytes->end(), payload.begin());
    if (payload[at_version] != build_link_version) {
        return std::unexpected(not_a_link);
    }
    return payload;
}

std::vector<TextSpan> find_build_links(std::string_view text) {
    std::vector<TextSpan> spans;
    std::size_t from = 0;
    while (true) {
        const std::size_t d = text.find(build_link_marker, from);
        if (d == std::string_view::npos) {
            return spans;
        }
        const std::size_t body = d + build_link_marker.size();
        // The length test must come first: it guarantees that the 28 characters and the closing
        // brace lie inside the text. For a marker at 5 the body starts at 12, the brace must be at
        // 40 and the span is [5, 41).
        const bool is_link =
            text.size() - d >= build_link_size &&
            std::all_of(text.begin() + static_cast<std::ptrdiff_t>(body),
                        text.begin() + static_cast<std::ptrdiff_t>(body + encoded_size),
                        is_base64url) &&
            text[body + encoded_size] == '}';
        if (is_link) {
            spans.push_back(TextSpan{d, d + build_link_size});
            from = d + build_link_size;
        } else {
            // Resumes right after the marker, not 36 bytes on, so a real link inside a broken one
            // is still found. In "{build:{build:..." the first marker fails on the second brace
            // and the search goes on from 7.
            from = body;
        }
    }
}

// Relies on the spans being in order and not overlapping. For "hi ", a link and "!", the span is
// [3, 39) and the pieces are [0, 3), [3, 39) and [39, 40). Joined together, the pieces give the
// text again; an empty text gives no pieces.
std::vector<TextPiece> split_build_links(std::string_view text) {
    std::vector<TextPiece> pieces;
    std::size_t plain_from = 0;
    for (const TextSpan& span : find_build_links(text)) {
        if (span.start > plain_from) {
            pieces.push_back(TextPiece{text.substr(plain_from, span.start - plain_from), false});
        }
        pieces.push_back(TextPiece{text.substr(span.start, span.end - span.start), true});
        plain_from = span.end;
    }
    if (plain_from < text.size()) {
        pieces.push_back(TextPiece{text.substr(plain_from), false});
    }
    return pieces;
}

std::expected<std::string, LinkError> encode_build_link(const HeroChoice& hero,
                                                        const BuildLinkContent& content) {
    // The whole hero is checked before anything is written, so a hero that can't be played gets
    // the pack's own error.
    const auto resolved = content.resolve_hero(hero);
    if (!resolved) {
        return std::unexpected(resolved.error());
    }
    BuildLinkPayload payload{};
    payload[at_version] = build_link_version;
    const std::uint16_t fragment = content_fragment(content.content_hash);
    // Low byte first: a fragment of 0xBEEF is stored as EF, BE, and `parse_build_link` joins them
    // as 0xEF | 0xBE00.
    payload[at_content] = static_cast<std::uint8_t>(fragment & 0xFFU);
    payload[at_content + 1] = static_cast<std::uint8_t>(fragment >> 8U);
    payload[at_class] = hero.class_id;
    payload[at_spec] = hero.build ? hero.build->spec : build_link_none;
    payload[at_opener] = build_link_none;
    if (hero.build) {
        std::copy(hero.build->talents.begin(), hero.build->talents.end(),
                  payload.begin() + at_talents);
        std::copy(hero.build->utilities.begin(), hero.build->utilities.end(),
                  payload.begin() + at_utilities);
        const auto opener = opener_byte(*hero.build, content);
        if (!opener) {
            return std::unexpected(opener.error());
        }
        payload[at_opener] = *opener;
    } else {
        // Without a build these bytes are fixed at 0 and 1 and the talents stay 0, so equal heroes
        // give equal texts. `read_build` doesn't look at them when the spec byte is 255.
        payload[at_utilities] = 0;
        payload[at_utilities + 1] = 1;
    }
    // NOTE: the hero check already demands eight spells; a link has no room for any other
    // count, so it is refused here too rather than cut or padded.
    if (hero.loadout.size() != bar_size) {
        return std::unexpected(error(LinkError::Kind::BadBar));
    }
    for (std::size_t slot = 0; slot < bar_size; ++slot) {
        const auto position = byte_position(resolved->spellbook, hero.loadout[slot]);
        if (!position) {
            return std::unexpected(error(LinkError::Kind::BadBar));
        }
        payload[at_bar + slot] = *position;
    }
    return build_link_text(payload);
}

std::expected<ParsedBuildLink, LinkError> parse_build_link(std::string_view text,
                                                           const BuildLinkContent& content) {
    const auto payload = build_link_payload(text);
    if (!payload) {
        return std::unexpected(payload.error());
    }
    const std::uint16_t fragment =
        static_cast<std::uint16_t>((*payload)[at_content] | ((*payload)[at_content + 1] << 8U));
    // Comes before the build is read, because with other content the same positions could name
    // other spells and yield a valid but wrong hero.
    if (fragment != content_fragment(content.content_hash)) {
        return std::unexpected(error(LinkError::Kind::OtherVersion));
    }
    auto parsed = read_build(*payload, content);
    if (!parsed) {
        return std::unexpected(parsed.error());
    }
    auto bar = bar_from_positions(std::span(*payload).subspan(at_bar, bar_size), parsed->resolved);
    if (!bar) {
        return std::unexpected(bar.error());
    }
    parsed->hero.loadout = std::move(*bar);
    // The steps so far checked the build and the range of the bar's positions; only this call
    // judges class, build and bar together. Its result replaces the earlier one.
    auto resolved = content.resolve_hero(parsed->hero);
    if (!resolved) {
        return std::unexpected(resolved.error());
    }
    parsed->resolved = std::move(*resolved);
    return parsed;
}

std::expected<std::vector<content::SpellId>, LinkError> bar_from_positions(
    std::span<const std::uint8_t> positions, const BuildSpells& resolved) {
    std::vector<content::SpellId> bar;
    bar.reserve(positions.size());
    for (const std::uint8_t position : positions) {
        // Only the range is checked. Repeated positions pass here, and judging the bar as a whole
        // is left to `resolve_hero`.
        if (position >= resolved.spellbook.size()) {
            return std::unexpected(error(LinkError::Kind::BadBar));
        }
        bar.push_back(resolved.spellbook[position]);
    }
    return bar;
}

std::string build_display_name(const HeroChoice& hero, const BuildLinkContent& content) {
    // The class is looked up first, so an unknown class gives an empty name even when the hero has
    // a build.
    const auto class_name = content.class_name(hero.class_id);
    if (!class_name) {
        return {};
    }
    if (hero.build) {
        if (const auto spec_name = content.spec_name(hero.class_id, hero.build->spec)) {
            return fmt::format("{} {}", *spec_name, *class_name);
        }
    }
    return *class_name;
}

}  // namespace vornhall::protocol
