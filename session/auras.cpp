/*
 * Looks up what an aura does and works out the effective modifiers of a unit's active auras at one
 * tick. `aura_modifiers` is the shared, bounds-checked lookup that the other two functions loop
 * over. Nothing is kept between calls.
 */
#include "session/auras.hpp"

#include <algorithm>
#include <cmath>

namespace vornhall::session {

// The span points into `table`, so it must not outlive the table or a change to that entry.
std::span<const Modifier> aura_modifiers(const AuraModifierTable& table, std::uint16_t aura) {
    if (aura >= table.auras.size()) {
        return {};
    }
    return table.auras[aura];
}

bool aura_has_control(const AuraModifierTable& table, std::uint16_t aura,
                      std::span<const ControlKind> kinds) {
    for (const Modifier& m : aura_modifiers(table, aura)) {
        if (const auto* control = std::get_if<modifier::Control>(&m)) {
            if (std::find(kinds.begin(), kinds.end(), control->kind) != kinds.end()) {
                return true;
            }
        }
    }
    return false;
}

void active_modifiers(std::span<const UnitAura> auras, const AuraModifierTable& table,
                      std::uint64_t tick, std::vector<Modifier>& out) {
    // Clearing keeps the capacity, so a caller that reuses `out` seldom allocates.
    out.clear();
    for (const UnitAura& entry : auras) {
        if (!(entry.start_tick <= tick && tick <= entry.end_tick)) {
            continue;
        }
        // A dose of 0 counts as 1; otherwise per-dose modifiers would vanish.
        const auto dose = static_cast<float>(std::max<std::uint8_t>(entry.dose, 1));
        for (const Modifier& m : aura_modifiers(table, entry.aura)) {
            if (const auto* per_dose = std::get_if<modifier::SpeedPerDose>(&m)) {
                out.emplace_back(modifier::Speed{per_dose->value * dose});
            } else if (const auto* haste = std::get_if<modifier::GlobalHaste>(&m)) {
                // Doses multiply: 0.1 with 3 doses gives 1.1^3 - 1 = 0.331.
                out.emplace_back(modifier::GlobalHaste{std::pow(1.0f + haste->value, dose) - 1.0f});
            } else if (const auto* attack = std::get_if<modifier::AttackSpeedPerDose>(&m)) {
                out.emplace_back(modifier::AttackSpeed{attack->value * dose});
            } else if (const auto* fading = std::get_if<modifier::FadingSlow>(&m)) {
                // Ticks are unsigned, so each difference is taken only after a comparison, and a
                // length of at least 1 avoids dividing by zero. A slow of 0.5 over ticks 100 to
                // 200 is 0.25 at tick 150 and 0 at tick 200.
                const std::uint64_t span =
                    entry.end_tick > entry.start_tick ? entry.end_tick - entry.start_tick : 0;
                const std::uint64_t length = std::max<std::uint64_t>(span, 1);
                const std::uint64_t to_end = entry.end_tick > tick ? entry.end_tick - tick : 0;
                const std::uint64_t left = std::min(to_end, length);
                out.emplace_back(modifier::Slow{fading->value * static_cast<float>(left) /
                                                static_cast<float>(length)});
            } else {
                out.push_back(m);
            }
        }
    }
}

}  // namespace vornhall::session
