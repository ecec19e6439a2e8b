#pragma once
// What the effect grouping hands to the sentence of one effect kind; used only by the files
// of the effect descriptions.

#include <optional>
#include <string_view>

#include "content/describe/effects.hpp"

namespace vornhall::content::describe::detail {

/// Everything the sentence of one run needs.
struct EffectWords {
    const Pack& pack;
    const AuraLookup& auras;
    const SpellEntry& spell;
    /// The spell's resource as shown ("Energy").
    std::string_view resource;
    EffectRun run;
    const EffectSubject& subject;
    const TargetPhrase& target;
    /// Set when the target phrase covers the target and the enemies around it.
    bool is_merged = false;
    std::string_view suffix;
};

/// The sentence of the run's kind; none for an aura with nothing to say.
[[nodiscard]] std::optional<EffectSentence> describe_effect_kind(const EffectWords& words);

}  // namespace vornhall::content::describe::detail
