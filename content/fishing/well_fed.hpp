#pragma once
// Well Fed: a landed fish is eaten at once and gives its eater an aura with the fish's
// stats. The content pack builder runs the Well Fed step once, after the rules' utility
// auras are in: every fish gets an aura copied from its rarity's template
// ("zizor.well_fed_common" ... "zizor.well_fed_legendary"), and the pack keeps a map
// from those auras back to their fish. The step ends with the pack-wide aura side and
// form checks (aura_sides.hpp).
//
// The step reaches the pack only through `WellFedPack`, which the pack builder implements
// over the pack it is filling:
//
//     class BuildingPack final : public fishing::WellFedPack { ... };
//     BuildingPack target{pack};
//     if (auto done = fishing::fish_well_fed_auras(target, fish_text); !done) {
//         return std::unexpected(done.error());     // invalid built-in content
//     }

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/error.hpp"
#include "content/fishing/aura_sides.hpp"
#include "content/fishing/fish_file.hpp"
#include "content/ids.hpp"
#include "content/records/modifiers.hpp"

namespace vornhall::content::fishing {

/// The pseudo-class that the rules' utility auras and the fish auras belong to.
inline constexpr std::string_view well_fed_class = "zizor";

// --- The pack's well-fed map ---

/// What the pack records of a Well Fed aura: the rarity, and the fish's name for a fish's
/// own aura (none for a rarity's template).
struct WellFedEntry {
    Rarity rarity = Rarity::Common;
    std::optional<std::string> fish_name;

    bool operator==(const WellFedEntry&) const = default;
};

/// The pack's map from Well Fed auras (templates and fish auras) to their entries.
using WellFedMap = std::unordered_map<AuraId, WellFedEntry>;

/// The rarity (0 Common to 4 Legendary) recorded for `aura`; `no_rarity` when none is.
[[nodiscard]] std::uint8_t well_fed_fish_rarity(const WellFedMap& map, AuraId aura);
/// The fish name recorded for `aura`; none for the templates and for other auras.
[[nodiscard]] std::optional<std::string_view> well_fed_fish_name(const WellFedMap& map,
                                                                 AuraId aura);

// --- What the step needs of the pack ---

/// A fish's Well Fed aura as the step asks the pack to add it: a copy of the template with
/// these three fields replaced and every other field the template's.
struct FishAura {
    /// The global name, "zizor.well_fed_{fish id}".
    std::string id;
    /// "Ate {fish name with its article}."
    std::string description;
    /// One modifier per stat the fish gives, in ascending stat order; each has passed
    /// `WellFedPack::check_modifier` under `well_fed_class`.
    std::vector<ModifierDef> modifiers;
};

/// The content pack being built, as the Well Fed step reads and changes it.
class WellFedPack {
public:
    virtual ~WellFedPack() = default;

    /// The aura whose global name is exactly `name`; none otherwise.
    [[nodiscard]] virtual std::optional<AuraId> find_aura_by_name(std::string_view name) const = 0;
    /// The number of aura names registered: the id the next aura gets.
    [[nodiscard]] virtual std::size_t aura_name_count() const = 0;
    /// Checks `modifier`'s numbers and resolves its names under `class_name`, as every
    /// aura's modifiers are checked; the check's message when it fails.
    [[nodiscard]] virtual std::expected<void, std::string> check_modifier(
        std::string_view class_name, const ModifierDef& modifier) const = 0;
    /// Registers `name` for `id`; gives the id the name had before, if any.
    [[nodiscard]] virtual std::optional<AuraId> put_aura_name(std::string name, AuraId id) = 0;
    /// Appends to the aura list a whole copy of the aura `from` with `aura`'s id,
    /// description and modifiers (compiled under `well_fed_class`) in place of its own. It
    /// lands at the id its name was just registered under: the step puts the name first.
    virtual void append_aura_copy(AuraId from, FishAura aura) = 0;
    /// Records `aura` in the pack's well-fed map.
    virtual void record_well_fed(AuraId aura, WellFedEntry entry) = 0;
    /// Every aura, area and spell of the pack as the side and form checks read them.
    [[nodiscard]] virtual PackSides sides() const = 0;
};

// --- The step and its names ---

/// The global name of a rarity's template: "zizor.well_fed_common" ... "zizor.well_fed_legendary".
[[nodiscard]] std::string well_fed_aura_name(Rarity rarity);

/// A fish name with its article for an aura's description: "The Crater King" unchanged,
/// "an Ochre Perch" before a capital vowel, "a Brown Mudfin" otherwise (and for "").
[[nodiscard]] std::string with_article(std::string_view name);

/// The Well Fed step over the built-in fish text.
[[nodiscard]] std::expected<void, ContentError> fish_well_fed_auras(WellFedPack& pack);

/// The Well Fed step over `fish_text`: reads it (its error is returned unchanged), records
/// the templates the pack has, adds one aura per fish whose rarity has a template, then
/// runs the side and form checks over the whole pack. The first failure ends the step;
/// auras already added stay in the pack, which the builder then drops.
[[nodiscard]] std::expected<void, ContentError> fish_well_fed_auras(WellFedPack& pack,
                                                                    std::string_view fish_text);

}  // namespace vornhall::content::fishing
