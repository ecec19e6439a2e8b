// The looks auras lay on the units' own models: a skin blended in, a glowing weapon, a
// glowing body. Each system keeps its component on every unit entity in step with the first
// aura of the newest snapshot that has such a look, and ramps its level up while the look is
// wanted and down after it, a full fade taking 0.6 s.

#include <algorithm>
#include <optional>

#include "client/online/net_state.hpp"
#include "client/play/effects/effects_internal.hpp"
#include "client/wc3/effects/body_glow_look.hpp"
#include "content/visuals/lookups.hpp"
#include "protocol/snapshot.hpp"
#include "session/session.hpp"

namespace vornhall::play::fx {

using namespace ecs;

namespace {

/// Seconds of a full fade in or out.
constexpr float fade_seconds = 0.6f;

/// The unit table of the newest snapshot, or none before the first or without a session.

/// The look of the first aura of `unit` whose visuals have one (`pick` returns a pointer to
/// it, or null); none for a unit missing from the snapshot.
template <class Look, class Pick>
const Look* wanted_look(const protocol::Snapshot& snapshot, std::uint16_t unit,
                        const content::visuals::Visuals& visuals, Pick pick);

/// Moves every unit's look component one step: `level` reaches into it, `apply` copies the
/// wanted look's fields, `make` builds a new component at a level.
/// The seconds the looks fade by in this frame: the game clock's step, or a whole fade in the
/// frame the moment shown was left.
float look_seconds(const LookClock& clock);

template <class Component, class Look, class Pick, class Level, class Apply, class Make>
void keep_looks(const online::NetState& net, const content::visuals::Visuals& visuals,
                const UnitEntities& units, float dt, Query<Component&>& shown,
                const Query<Entity>& alive, Commands& cmds, Pick pick, Level level, Apply apply,
                Make make);


}  // namespace

void blend_aura_skins(NonSend<online::NetState> net, Res<content::visuals::Visuals> visuals,
                      Res<UnitEntities> units, LookClock clock, Query<wc3::SkinBlend&> skins,
                      Query<Entity> alive, Commands cmds) {
    keep_looks<wc3::SkinBlend, std::string>(
        *net, *visuals, *units, look_seconds(clock), skins, alive, cmds,
        [](const content::visuals::AuraVisuals& v) { return v.skin ? &*v.skin : nullptr; },
        [](wc3::SkinBlend& skin) -> float& { return skin.weight; },
        [](wc3::SkinBlend& skin, const std::string& texture) {
            // NOTE: the text is replaced only when it differs; the weight goes on rising.
            if (skin.texture != texture) {
                skin.texture = texture;
            }
        },
        [](const std::string& texture, float level) { return wc3::SkinBlend{texture, level}; });
}

void request_weapon_glows(NonSend<online::NetState> net, Res<content::visuals::Visuals> visuals,
                          Res<UnitEntities> units, LookClock clock, Query<wc3::WeaponGlow&> glows,
                          Query<Entity> alive, Commands cmds) {
    using Color = content::visuals::Color;
    keep_looks<wc3::WeaponGlow, Color>(
        *net, *visuals, *units, look_seconds(clock), glows, alive, cmds,
        [](const content::visuals::AuraVisuals& v) {
            return v.weapon_glow ? &*v.weapon_glow : nullptr;
        },
        [](wc3::WeaponGlow& glow) -> float& { return glow.fade; },
        [](wc3::WeaponGlow& glow, const Color& color) {
            glow.color = {color[0], color[1], color[2]};
        },
        [](const Color& color, float level) {
            return wc3::WeaponGlow{{color[0], color[1], color[2]}, level};
        });
}

void request_body_glows(NonSend<online::NetState> net, Res<content::visuals::Visuals> visuals,
                        Res<UnitEntities> units, LookClock clock, Query<wc3::BodyGlow&> glows,
                        Query<Entity> alive, Commands cmds) {
    using Look = content::visuals::BodyGlow;
    keep_looks<wc3::BodyGlow, Look>(
        *net, *visuals, *units, look_seconds(clock), glows, alive, cmds,
        [](const content::visuals::AuraVisuals& v) {
            return v.body_glow ? &*v.body_glow : nullptr;
        },
        [](wc3::BodyGlow& glow) -> float& { return glow.fade; },
        [](wc3::BodyGlow& glow, const Look& look) {
            wc3::BodyGlow wanted = wc3::body_glow_of(look);
            wanted.fade = glow.fade;
            // NOTE: written only on a change, so a steady glow leaves its build key alone.
            if (wanted != glow) {
                glow = wanted;
            }
        },
        [](const Look& look, float level) {
            wc3::BodyGlow glow = wc3::body_glow_of(look);
            glow.fade = level;
            return glow;
        });
}

namespace {

float look_seconds(const LookClock& clock) {
    // NOTE: a jump in a paused replay leaves the looks of the moment left at the level they
    // had, as the game's clock stands: they stand at once at the new moment's instead.
    if (is_moment_left(clock.moment ? &clock.moment.get() : nullptr)) {
        return fade_seconds;
    }
    return clock.time->delta_secs();
}

template <class Look, class Pick>
const Look* wanted_look(const protocol::Snapshot& snapshot, std::uint16_t unit,
                        const content::visuals::Visuals& visuals, Pick pick) {
    const protocol::UnitState* state = protocol::find_snapshot_unit(snapshot, unit);
    if (state == nullptr) {
        return nullptr;
    }
    for (const protocol::UnitAura& aura : state->auras) {
        if (const content::visuals::AuraVisuals* look =
                content::visuals::aura_visuals(visuals, aura.aura)) {
            if (const Look* found = pick(*look)) {
                return found;
            }
        }
    }
    return nullptr;
}

template <class Component, class Look, class Pick, class Level, class Apply, class Make>
void keep_looks(const online::NetState& net, const content::visuals::Visuals& visuals,
                const UnitEntities& units, float dt, Query<Component&>& shown,
                const Query<Entity>& alive, Commands& cmds, Pick pick, Level level, Apply apply,
                Make make) {
    const session::GameSession* session = session_of(net);
    const protocol::Snapshot* snapshot =
        session != nullptr ? session::newest_snapshot(*session) : nullptr;
    if (snapshot == nullptr || units.units.empty()) {
        return;
    }
    const float step = dt / fade_seconds;
    for (const auto& [unit, entity] : units.units) {
        const Look* look = wanted_look<Look>(*snapshot, unit, visuals, pick);
        if (auto current = shown.get(entity)) {
            Mut<Component>& component = *current;
            if (look != nullptr) {
                apply(*component, *look);
                float& value = level(*component);
                value = std::min(value + step, 1.0f);
            } else {
                float& value = level(*component);
                value -= step;
                if (value <= 0.0f) {
                    cmds.entity(entity).template remove<Component>();
                }
            }
        } else if (look != nullptr && alive.contains(entity)) {
            // NOTE: a unit entity that is gone gets no insertion, which would only fail.
            cmds.entity(entity).insert(make(*look, std::min(step, 1.0f)));
        }
    }
}

}  // namespace

}  // namespace vornhall::play::fx
