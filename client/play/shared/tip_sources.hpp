#pragma once
// The tooltips' one `TipSources`: `PlayTipSources` answers what the content pack knows (spells,
// auras, classes, specs, talents, fish) itself, and forwards the rest to parts that their
// owners set: the game session (clock, cooldowns, dampening), the player's kit, the inspected
// hero and the key texts. A part nobody has set yet answers nothing.
//
//     // An owner sets its part once, through the resource; nobody replaces the whole sources.
//     world.resource<TipParts>().slots->session = std::make_shared<SessionTips>(...);

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/app/app.hpp"

#include "client/play/shared/prelude.hpp"
#include "client/toolkit/tooltip.hpp"
#include "content/describe/aura.hpp"
#include "content/describe/spell.hpp"

namespace vornhall::content {
struct Pack;
struct ResolvedBuild;
}  // namespace vornhall::content

namespace vornhall::play {

// --- Parts ---

/// What the game session tells the tooltips.
class SessionTipPart {
public:
    virtual ~SessionTipPart() = default;
    /// Server time in fractional ticks; none while the clock doesn't answer.
    [[nodiscard]] virtual std::optional<double> now_ticks() const = 0;
    /// The ready tick of a spell in the newest own state's cooldown list.
    [[nodiscard]] virtual std::optional<std::uint32_t> ready_tick(std::uint16_t spell) const = 0;
    /// The match start tick of the newest own state and the match's dampening rules.
    [[nodiscard]] virtual std::optional<std::pair<std::uint32_t, DampeningRules>> dampening()
        const = 0;
};

/// What the player's own build tells the tooltips.
class KitTipPart {
public:
    virtual ~KitTipPart() = default;
    /// A spell of the picked build (else the active build) with its talents applied.
    [[nodiscard]] virtual std::optional<SpellDescription> own_spell(std::uint16_t spell) const = 0;
    /// Charges and cooldown of a spell in the active build.
    [[nodiscard]] virtual SpellTiming own_timing(std::uint16_t spell) const = 0;
};

/// What the inspected hero's build tells the tooltips.
class InspectedTipPart {
public:
    virtual ~InspectedTipPart() = default;
    /// A spell as the inspected hero's build has it; none when nobody is inspected.
    [[nodiscard]] virtual std::optional<SpellDescription> inspected_spell(
        std::uint16_t spell) const = 0;
};

/// What the key settings tell the tooltips.
class KeyTextTipPart {
public:
    virtual ~KeyTextTipPart() = default;
    /// The display text of the key bound to an action.
    [[nodiscard]] virtual std::string binding_text(const tip::BoundAction& action) const = 0;
};

/// The parts of the tooltip sources, each set by its owner; an empty one answers nothing.
struct TipPartSlots {
    std::shared_ptr<const SessionTipPart> session;
    std::shared_ptr<const KitTipPart> kit;
    std::shared_ptr<const InspectedTipPart> inspected;
    std::shared_ptr<const KeyTextTipPart> key_texts;
};

/// Where owners set their part of the tooltip sources (resource); the `PlayTipSources` behind
/// `TipContext` reads the same slots on every question.
struct TipParts {
    std::shared_ptr<TipPartSlots> slots = std::make_shared<TipPartSlots>();
};

/// The kit whose spells the tooltips describe first (resource; none by default): the selected
/// hero's saved build while that hero is the one played. The roster is its only writer and
/// replaces it only when the kit changes.
struct PickedKit {
    std::shared_ptr<const content::ResolvedBuild> loadout;
};

// --- Sources ---

/// The tooltips' sources over the content pack and the parts. Main thread only: it remembers
/// which ids from outside the pack it has warned about.
class PlayTipSources final : public TipSources {
public:
    /// Sources over `pack` (none: every content answer is none) and the owners' `parts`.
    PlayTipSources(std::shared_ptr<const content::Pack> pack,
                   std::shared_ptr<const TipPartSlots> parts);

    [[nodiscard]] std::optional<double> now_ticks() const override;
    [[nodiscard]] std::optional<SpellDescription> own_spell(std::uint16_t spell) const override;
    [[nodiscard]] std::optional<std::uint32_t> ready_tick(std::uint16_t spell) const override;
    [[nodiscard]] SpellTiming own_timing(std::uint16_t spell) const override;
    [[nodiscard]] std::optional<SpellDescription> inspected_spell(
        std::uint16_t spell) const override;
    [[nodiscard]] std::optional<SpellDescription> spell(std::uint16_t spell) const override;
    [[nodiscard]] std::optional<NamedText> aura(std::uint16_t aura) const override;
    [[nodiscard]] std::optional<std::pair<std::string, std::uint8_t>> fish(
        std::uint16_t aura) const override;
    [[nodiscard]] std::optional<NamedText> class_text(std::uint8_t class_index) const override;
    [[nodiscard]] std::optional<NamedText> spec_text(std::uint8_t class_index,
                                                     std::uint8_t spec) const override;
    [[nodiscard]] std::optional<NamedText> talent(const tip::Talent& talent) const override;
    [[nodiscard]] std::optional<std::pair<std::uint32_t, DampeningRules>> dampening()
        const override;
    [[nodiscard]] std::string binding_text(const tip::BoundAction& action) const override;

private:
    std::shared_ptr<const content::Pack> pack_;
    std::shared_ptr<const TipPartSlots> parts_;
    mutable content::describe::UnknownAuras unknown_auras_;
    mutable content::describe::UnknownSpells unknown_spells_;
};

/// A content spell description as the tooltip lays it out.
[[nodiscard]] SpellDescription tip_spell_description(
    content::describe::SpellDescription description);

// --- Plugin ---

/// Adds `TipParts` and a `TipContext` holding `PlayTipSources` over the `Content` pack, unless
/// they are there already. Add it after the `Content` resource.
struct TipSourcesPlugin {
    void build(ecs::App& app) const;
};

}  // namespace vornhall::play
