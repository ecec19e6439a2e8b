#pragma once
// The tests of an aura look's larger parts (a body glow, a form's shape, an orbit) and the
// stages that resolve the text's talents, traps and areas against the content pack into
// their run-time maps. Each fails with the first rule broken, as look_checks.hpp describes;
// the stages pass over entries of a kit the pack leaves out and demand no entry for any
// talent, trap or area of the pack.

#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>

#include "content/error.hpp"
#include "content/ids.hpp"
#include "content/pack/pack.hpp"
#include "content/text_hash.hpp"
#include "content/visuals/aura_visuals.hpp"
#include "content/visuals/ground_visuals.hpp"
#include "content/visuals/look_checks.hpp"
#include "content/visuals/name_map.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::content::visuals {

/// The trap and area looks of the trap-and-area stage.
struct GroundLooks {
    std::unordered_map<TrapId, TrapLook> traps;
    std::unordered_map<AreaId, AreaLook> areas;
};

// --- An aura's parts ---

/// A body glow's strength in (0, 3], its trunk in [0, 1] and its colour up to 1.
[[nodiscard]] Tested check_body_glow(const BodyGlow& glow, std::string_view context);

/// A shape only on a form aura with a model (the aura `aura` of `pack`), with a positive
/// scale and a sequence name that is not blank.
[[nodiscard]] Tested check_shape(const Shape& shape, const Pack& pack, AuraId aura,
                                 std::string_view context);

/// An orbit's positive radius, height and period, its texture and its region within the
/// texture.
[[nodiscard]] Tested check_orbit(const Orbit& orbit, std::string_view context);

// --- Stages ---

/// The talent icons by the talent's id, each key the id of a talent of some spec of the
/// pack ("visuals for talent {}").
[[nodiscard]] std::expected<TextTable<std::string>, ContentError> resolve_talent_icons(
    NameMap<std::string> talents, const Pack& pack);

/// Every trap, then every area, resolved and tested into their run-time looks ("visuals for
/// trap {}", "visuals for area {}").
[[nodiscard]] std::expected<GroundLooks, ContentError> resolve_ground_looks(
    NameMap<TrapVisuals> traps, NameMap<AreaVisuals> areas, const Pack& pack);

}  // namespace vornhall::content::visuals
