#pragma once
// What the tooltip of an aura shows: its name as the title and a body. A well-fed aura (the
// aura that eating a fish gives) whose every modifier is a plain stat reads as short stat
// lines ("+5% crit", "+200 health", then its description); any other aura reads as one
// sentence of its modifiers' phrases, what breaks it, and its own description.
//
//     if (std::optional<AuraDescription> text = describe_aura(pack, id)) {
//         show(text->title, text->body);   // "Polymorph", "Polymorphed and healed for 200 ..."
//     }
//
// An id from outside the pack (a server with other content, an old recording) gives no
// description; `describe_aura` with an `UnknownAuras` also warns once per such id.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/core/log_once.hpp"

#include "content/ids.hpp"
#include "content/pack/entries.hpp"
#include "content/pack/modifier.hpp"

namespace vornhall::content {
struct Pack;
}  // namespace vornhall::content

namespace vornhall::content::describe {

/// An aura's tooltip text.
struct AuraDescription {
    /// The aura's name.
    std::string title;
    /// Stat lines joined with "\n", or sentences joined with " "; may be empty.
    std::string body;
    bool operator==(const AuraDescription&) const = default;
};

/// The aura ids outside the pack that were asked for already, so each is warned about once.
struct UnknownAuras {
    log::Once<AuraId> warned;
};

/// Whether the aura is one that eating a fish gives: its id begins with "zizor.well_fed_".
[[nodiscard]] bool is_well_fed_aura(const AuraEntry& aura) noexcept;

/// The stat line of one modifier of a well-fed aura ("+5% crit", "−10% damage taken"); none
/// for a kind that has no stat line.
[[nodiscard]] std::optional<std::string> stat_line(const Modifier& modifier);

/// The description of `aura`, one of `pack`'s auras or a copy of one.
[[nodiscard]] AuraDescription describe_aura(const Pack& pack, const AuraEntry& aura);

/// The description of the pack's aura `id`; none when the pack has no such aura.
[[nodiscard]] std::optional<AuraDescription> describe_aura(const Pack& pack, AuraId id);

/// `describe_aura`, logging a warning the first time each id outside the pack is asked for.
[[nodiscard]] std::optional<AuraDescription> describe_aura(const Pack& pack, AuraId id,
                                                           UnknownAuras& unknown);

}  // namespace vornhall::content::describe
