#pragma once
// Small questions the client asks of a resolved hero build: which spells may sit in the
// opener slot, how the action bar is laid out after the build changed, which spell stands
// where a swapped one stood, and whether a spell deals damage or healing.

#include <optional>
#include <span>
#include <vector>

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

}  // namespace vornhall::content
