#pragma once
// Small questions the client asks of a resolved hero build: which spells may sit in the
// opener slot, how the action bar is laid out after the build changed, which spell stands
// where a swapped one stood, whether a spell deals damage or healing, and a spell's tooltip
// as the build's talents changed it.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "content/describe/spell.hpp"
#include "content/ids.hpp"
#include "content/pack/pack.hpp"
#include "content/talents/hero_build.hpp"

namespace vornhall::content {

/// The current opener first (if any), then every spellbook spell cast from stealth.
[[nodiscard]] std::vector<SpellId> opener_choices(const ResolvedBuild& resolved);

/// The action bar after a build change: saved slots kept where their spell (or its swap
/// partner) is still in the spellbook, empty slots filled from `preferred`, then from the
/// spellbook. At most 8 spells, fewer when the candidates run out.
[[nodiscard]] std::vector<SpellId> arrange_loadout(const ResolvedBuild& resolved,
                                                   std::span<const std::optional<SpellId>> saved,
                                                   std::span<const SpellId> preferred);

/// Through the spec's swaps, the spellbook spell that stands where `spell` stood.
[[nodiscard]] std::optional<SpellId> swap_partner(const ResolvedBuild& resolved, SpellId spell);

/// Whether the build's copy of `spell` deals damage or healing (directly, or through an
/// aura or area that does). `content` is the pack the build was made of.
[[nodiscard]] bool spell_aura_modifier_test(const ResolvedBuild& resolved, const Pack& content,
                                            SpellId spell);

/// The tooltip of the build's copy of `spell`, every aura it mentions read from the build's
/// copies, so talent changes show. `content` is the pack the build was made of. Fails with
/// "spell {} isn't one of the build's spells" for an id outside the build (a bad request or
/// recording), which the caller logs.
[[nodiscard]] std::expected<describe::SpellDescription, std::string> describe_build_spell(
    const Pack& content, const ResolvedBuild& resolved, SpellId spell);

}  // namespace vornhall::content
