/*
 * Turns the session's snapshot data into what the unit frames' bars and texts display. The systems
 * resolve a frame's subject to a unit and its roster entry through a `FrameView`, pass these with
 * the content pack to plain functions that work out a number, colour or string, and write a widget
 * only when the value differs. Doomed overlays are children of the health fill and so measure a
 * share of current health, while shield overlays are children of the track and measure a share of
 * maximum health. Without a session the systems return early and the widgets keep their last
 * values.
 */
#include "client/play/frames/frame_bars.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "client/online/net_state.hpp"
#include "client/play/shared/scoreboard_links.hpp"
#include "content/pack/lookups.hpp"
#include "content/pack/modifier.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

// Held in 64 bits so that the helpers below compare and clamp before narrowing to 32.
constexpr std::uint64_t u32_max = std::numeric_limits<std::uint32_t>::max();

std::uint32_t saturate(std::uint64_t value) noexcept {
    return static_cast<std::uint32_t>(std::min(value, u32_max));
}
// Clamping `b` first keeps the 64-bit sum from wrapping, whatever the caller passes; the sum is
// then cut to 32 bits.
std::uint32_t add_sat(std::uint32_t a, std::uint64_t b) noexcept {
    return saturate(static_cast<std::uint64_t>(a) + std::min(b, u32_max));
}
// With both factors clamped to 32 bits the product is below 2^64, so it cannot wrap before
// `saturate` cuts it.
std::uint32_t mul_sat(std::uint64_t a, std::uint64_t b) noexcept {
    a = std::min(a, u32_max);
    b = std::min(b, u32_max);
    return saturate(a * b);
}

/// The aura's tick interval: its first modifier with one among the periodic kinds.
std::optional<std::uint32_t> tick_interval(const content::AuraEntry& aura);
/// The step count of its first `Grows` modifier, 0 without one.
std::uint8_t grow_steps(const content::AuraEntry& aura);

/// The unit the subject shows in the newest snapshot, the view it was found in.
struct Shown {
    // Null when the view has no unit for the subject; callers test this before using `entry`.
    const protocol::UnitState* unit = nullptr;
    // Can be null even when `unit` is set, so names, colours and pools each need a fallback.
    const protocol::RosterEntry* entry = nullptr;
};
Shown shown_unit(const FrameView& view, FrameSubject subject);

// Falls back to a default-constructed colour when the pack, the roster entry, its class or the
// class's pack entry is absent. `health_color` tests `has_class` first, so it does not depend on
// that fallback.
ui::Color class_color_of(const content::Pack* pack, const scoreboard::ClassColors* colors,
                         const protocol::RosterEntry* entry, UnknownContent* unknown) {
    if (pack == nullptr || entry == nullptr || !entry->class_id) {
        return ui::Color{};
    }
    const content::ClassEntry* found = checked_class(*pack, *entry->class_id, unknown);
    return found != nullptr ? scoreboard::class_color(colors, found->id) : ui::Color{};
}

// Looks the class up without `unknown`, so this test records nothing; a class the pack lacks
// simply sends `health_color` to the side colour.
bool has_class(const content::Pack* pack, const protocol::RosterEntry* entry) {
    return pack != nullptr && entry != nullptr && entry->class_id &&
           content::find_class(*pack, *entry->class_id) != nullptr;
}

ui::Color health_color(const FrameView& view, FrameSubject subject, const content::Pack* pack,
                       const scoreboard::ClassColors* colors, const protocol::RosterEntry* entry,
                       UnknownContent* unknown) {
    // Only these two kinds of frame use class colours; the others go straight to the side colour.
    const bool is_side_frame =
        subject.kind == FrameKind::Party || subject.kind == FrameKind::Zizor;
    if (is_side_frame && view.roster != nullptr && has_class(pack, entry)) {
        return class_color_of(pack, colors, entry, unknown);
    }
    return side_health_color(view, entry);
}

// Compares through `get()` and takes the writable path only on a difference, so an unchanged bar
// is not written and does not count as changed.
void write_width(Mut<ui::Node>& node, float percent) {
    const ui::Val width = ui::percent(percent);
    if (node.get().width != width) {
        node->width = width;
    }
}

void write_color(Mut<ui::BackgroundColor>& background, ui::Color color) {
    background.set_if_neq(ui::BackgroundColor{color});
}

/// Points a fill at `unit`; a new unit makes the bar jump instead of easing.
void follow_unit(Mut<Smooth>& smooth, Mut<FillUnit>& shown, std::uint16_t unit) {
    if (shown.get().unit != unit) {
        shown->unit = unit;
        // The flag is raised only if it is still down, again to avoid a needless write. Callers
        // run this before `write_width`, so the jump is already requested when the new unit's
        // width lands.
        if (!smooth.get().snap) {
            smooth->snap = true;
        }
    }
}

// A unit without a roster entry is named by its id: unit 7 gives "Unit 7", or "Focus: Unit 7" on
// the focus frame.
std::string wanted_name(const FrameView& view, FrameKind kind, std::uint16_t unit) {
    const protocol::RosterEntry* entry = view.entry(unit);
    const std::string base = entry != nullptr ? entry->name : fmt::format("Unit {}", unit);
    switch (kind) {
        case FrameKind::TargetOfTarget:
            return fmt::format("\u203a {}", base);
        case FrameKind::Focus:
            return fmt::format("Focus: {}", base);
        default:
            return base;
    }
}

// Empty unless pack, class and spec are all known. `second` indexes the class's `specs`, so it is
// checked against their count before use.
std::string spec_text(const content::Pack* pack, const protocol::RosterEntry* entry) {
    if (pack == nullptr || entry == nullptr || !entry->class_id || !entry->second) {
        return {};
    }
    const content::ClassEntry* found = content::find_class(*pack, *entry->class_id);
    if (found == nullptr || *entry->second >= found->specs.size()) {
        return {};
    }
    return found->specs[*entry->second].name;
}

// Rounds to the nearest whole number, held between `floor` and the 32-bit maximum: with a floor of
// 0, 0.4 gives 0 and 99.5 gives 100.
std::uint32_t whole(float value, std::uint32_t floor) {
    const double rounded = std::round(static_cast<double>(value));
    // Written as a negated comparison so that NaN, which compares false with everything, also ends
    // up at `floor`.
    if (!(rounded > floor)) {
        return floor;
    }
    // The upper bound is tested before the cast because converting an out-of-range double to an
    // integer is undefined.
    return rounded >= static_cast<double>(u32_max) ? static_cast<std::uint32_t>(u32_max)
                                                   : static_cast<std::uint32_t>(rounded);
}

}  // namespace

// --- Doomed health ---

std::uint32_t growth_multiplier(const PeriodicTicks& aura, std::uint64_t k) {
    // `k` must be at least 1, as `k - 1` would wrap at 0. With applied and period_start 100,
    // expiry 220, interval 30 and 4 grow steps, ticks 1 to 4 get the multipliers 1, 2, 3 and 4.
    const std::uint32_t m = aura.grows;
    if (m == 0) {
        return 1;
    }
    // This is the start of the k-th period, one interval before the moment `remaining_periodic`
    // counts as tick `k`. That is why the first tick of an aura whose period starts on application
    // has the multiplier 1.
    const std::uint32_t due = add_sat(aura.period_start, mul_sat(k - 1, aura.interval));
    const std::uint32_t since = due > aura.applied ? due - aura.applied : 0;
    // At least 1, so an aura whose expiry is not after its application does not divide by zero.
    const std::uint32_t span =
        std::max<std::uint32_t>(aura.expiry > aura.applied ? aura.expiry - aura.applied : 0, 1);
    // Every operation here is non-decreasing in `k`, saturation included. The halving search in
    // `remaining_periodic` relies on that, so keep it when changing the formula.
    const std::uint32_t step = mul_sat(since, m) / span;
    return std::min(step, m - 1) + 1;
}

std::uint32_t remaining_periodic(const PeriodicTicks& aura, std::uint64_t now) {
    // The interval is a divisor below, so 0 has to leave here.
    if (aura.interval == 0 || aura.amount == 0) {
        return 0;
    }
    // Widened to 64 bits so that the rounding up below does not wrap at 32.
    const std::uint64_t interval = aura.interval;
    const std::uint64_t length =
        aura.expiry > aura.period_start ? aura.expiry - aura.period_start : 0;
    // Number of the last tick that falls no later than expiry. An expiry at or before the period
    // start gives 0, and since `next` is at least 1 the function then returns 0.
    const std::uint64_t last = length / interval;
    const std::uint64_t since = now > aura.period_start ? now - aura.period_start : 0;
    // Elapsed time divided by the interval, rounded up, so a tick due right now is included. With
    // a start of 100 and an interval of 30, `now` 160 gives tick 2 and `now` 161 gives tick 3; the
    // floor of 1 covers the start itself and earlier.
    const std::uint64_t next = std::max<std::uint64_t>((since + interval - 1) / interval, 1);
    if (next > last) {
        return 0;
    }
    if (aura.grows == 0) {
        return mul_sat(aura.amount, last - next + 1);
    }
    // NOTE: the multiplier never falls as k grows, so each of its at most m values holds for
    // one run of ticks, found by halving.
    std::uint32_t total = 0;
    std::uint64_t from = next;
    while (from <= last) {
        const std::uint32_t multiplier = growth_multiplier(aura, from);
        std::uint64_t low = from;
        std::uint64_t high = last;
        while (low < high) {
            // Rounds the midpoint up. With `high` one above `low`, rounding down would pick `low`
            // again and the loop would never end.
            const std::uint64_t middle = low + (high - low + 1) / 2;
            if (growth_multiplier(aura, middle) == multiplier) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        // `low` is now the last tick sharing this multiplier. For the example in
        // `growth_multiplier` with 10 health per tick, each run is one tick long, adding 10, 20,
        // 30 and 40 for 100 in all from tick 1, or 70 from tick 3.
        total = add_sat(total, mul_sat(mul_sat(aura.amount, multiplier), low - from + 1));
        from = low + 1;
    }
    return total;
}

float doomed_fraction(const content::Pack& pack, const protocol::UnitState& unit,
                      std::uint64_t now, UnknownContent* unknown) {
    // Also keeps the division at the end away from zero.
    if (unit.health == 0) {
        return 0.0f;
    }
    std::uint32_t total = 0;
    for (const protocol::UnitAura& on : unit.auras) {
        // `eighth` is the amount each tick takes, so auras without one are dropped before the pack
        // lookup.
        if (on.eighth == 0) {
            continue;
        }
        const content::AuraEntry* aura = checked_aura(pack, on.aura, unknown);
        if (aura == nullptr) {
            continue;
        }
        const std::optional<std::uint32_t> interval = tick_interval(*aura);
        if (!interval || *interval == 0) {
            continue;
        }
        // Filled by position, and several fields share one type: `start` becomes `applied`,
        // `fourth` becomes `period_start` and `end` becomes `expiry`. Reordering the fields of
        // `PeriodicTicks` would still compile but change the result.
        const PeriodicTicks ticks{on.eighth,  *interval, on.start, on.fourth,
                                  on.end,     grow_steps(*aura)};
        total = add_sat(total, remaining_periodic(ticks, now));
    }
    // Damage beyond current health is capped: 450 against 1500 health gives 0.3, 2000 against 1500
    // gives 1.
    return std::min(static_cast<float>(total) / static_cast<float>(unit.health), 1.0f);
}

// --- Resource pools ---

std::optional<ShownPool> unit_resource_pool(const content::Pack& pack, std::uint32_t class_word,
                                            const protocol::UnitState& unit,
                                            UnknownContent* unknown) {
    // Bit 0 says a class is present, bits 8 to 15 hold its id, bit 16 says a spec is present and
    // bits 24 to 31 hold its index. For example 0x02010501 is class 5 with spec 2.
    if ((class_word & 1u) == 0) {
        return std::nullopt;
    }
    const auto class_id = static_cast<content::ClassId>((class_word >> 8) & 0xffu);
    const content::ClassEntry* found = checked_class(pack, class_id, unknown);
    if (found == nullptr) {
        return std::nullopt;
    }
    std::optional<std::size_t> form_pool;
    for (const protocol::UnitAura& on : unit.auras) {
        const content::AuraEntry* aura = checked_aura(pack, on.aura, unknown);
        if (aura == nullptr || !aura->form) {
            continue;
        }
        const std::optional<content::ResourceKind> shows = aura->form->shows;
        // A form that shows the primary kind, or a kind the class has no further pool for, leaves
        // `form_pool` empty and so falls through to the primary pool.
        if (shows && *shows != found->resource.kind) {
            for (std::size_t i = 0; i < found->pools.size(); ++i) {
                if (found->pools[i].pool.kind == *shows) {
                    form_pool = i;
                    break;
                }
            }
        }
        // Stops at the first aura with a form, even if it selected no pool; later forms are not
        // consulted.
        break;
    }
    if (form_pool) {
        const content::CheckedPool& pool = found->pools[*form_pool].pool;
        // The unit's `pools` run parallel to the class's `pools`, so the same index serves both; a
        // unit that carries fewer amounts shows 0. Amounts are in tenths: 735 becomes 73.5.
        const float amount =
            *form_pool < unit.pools.size() ? static_cast<float>(unit.pools[*form_pool]) / 10.0f
                                           : 0.0f;
        return ShownPool{pool.kind, pool.max, pool.rates, amount};
    }
    ShownPool shown{found->resource.kind, found->resource.max, found->resource.rates,
                    static_cast<float>(unit.resource) / 10.0f};
    // The spec's maximum replaces only a primary Mana pool, and only when the spec defines one. A
    // form's pool has already returned above and keeps its own maximum.
    if ((class_word & (1u << 16)) != 0) {
        const std::size_t spec = (class_word >> 24) & 0xffu;
        if (spec < found->specs.size() && shown.kind == content::ResourceKind::Mana &&
            found->specs[spec].mana) {
            shown.max = *found->specs[spec].mana;
        }
    }
    return shown;
}

ui::Color resource_color(std::optional<content::ResourceKind> kind) noexcept {
    using content::ResourceKind;
    switch (kind.value_or(ResourceKind::Mana)) {
        case ResourceKind::Mana:
            return ui::srgba(0.2f, 0.4f, 0.95f);
        case ResourceKind::Rage:
            return ui::srgba(0.85f, 0.15f, 0.1f);
        case ResourceKind::Energy:
            return ui::srgba(0.95f, 0.82f, 0.15f);
        case ResourceKind::Focus:
            return ui::srgba(1.0f, 0.5f, 0.25f);
        case ResourceKind::RunicPower:
            return ui::srgba(0.0f, 0.82f, 1.0f);
    }
    // Reached only for a value outside the enumerators; it repeats the Mana colour.
    return ui::srgba(0.2f, 0.4f, 0.95f);
}

std::string health_text(FrameKind kind, std::uint16_t health, std::uint16_t max_health) {
    if (health == 0) {
        return "Dead";
    }
    const std::uint32_t top = std::max<std::uint32_t>(max_health, 1);
    if (kind == FrameKind::Player || kind == FrameKind::Target) {
        return fmt::format("{} / {}", health, top);
    }
    // Widened before multiplying, since 65535 * 100 does not fit 16 bits. The division rounds
    // down, so a living unit at 1 of 1000 reads "0%", not "Dead".
    return fmt::format("{}%", static_cast<std::uint32_t>(health) * 100 / top);
}

std::string resource_text(const ShownPool& pool) {
    // The test for 0 below applies after rounding, so 0.4 Rage shows no text.
    const std::uint32_t current = whole(pool.current, 0);
    using content::ResourceKind;
    if (pool.kind == ResourceKind::Mana || pool.kind == ResourceKind::RunicPower) {
        return fmt::format("{} / {}", current, whole(pool.max, 1));
    }
    return current == 0 ? std::string() : fmt::format("{}", current);
}

std::pair<float, float> shield_span(std::uint16_t health, std::uint16_t max_health,
                                    std::uint64_t absorb) noexcept {
    if (health == 0 || max_health == 0) {
        return {0.0f, 0.0f};
    }
    const float most = static_cast<float>(max_health);
    const float shield = std::min(static_cast<float>(absorb) / most, 1.0f);
    const float filled = static_cast<float>(health) / most;
    // The shield starts where health ends, but is pulled left when it would run past the end of
    // the bar. 400 of 1000 health with 200 absorb gives (40, 20); 800 with 300 gives (70, 30),
    // covering the top tenth of the health bar.
    float left = std::min(filled, 1.0f - shield);
    if (std::isnan(left)) {
        left = filled;
    }
    return {left * 100.0f, shield * 100.0f};
}

// --- Systems ---

void update_frame_texts(NonSend<online::NetState> net, Res<Target> target, Res<Focus> focus,
                        OptRes<Content> content, OptRes<scoreboard::ClassColors> colors,
                        ResMut<UnknownContent> unknown, FrameTextWidgets widgets) {
    const session::GameSession* session = session_of(*net);
    if (session == nullptr) {
        return;
    }
    const FrameView view = frame_view(session, target->unit, focus->unit);
    // May be null while no content is loaded; health then uses side colours, and resource bars go
    // empty in the Mana colour.
    const content::Pack* pack = content && content->pack ? content->pack.get() : nullptr;
    // NOTE: the warned ids are a memo nobody watches.
    UnknownContent* warned = &unknown.bypass_change_detection();
    const scoreboard::ClassColors* class_colors = as_pointer(colors);

    for (auto [health, node, background, smooth, shown] : widgets.healths) {
        const Shown found = shown_unit(view, health.subject);
        // A frame without a unit keeps its last fill and text; in this system only the spec text
        // is cleared.
        if (found.unit == nullptr) {
            continue;
        }
        follow_unit(smooth, shown, found.unit->id);
        write_width(node,
                    static_cast<float>(found.unit->health) * 100.0f /
                        static_cast<float>(std::max<std::uint16_t>(found.unit->max_health, 1)));
        write_color(background, health_color(view, health.subject, pack, class_colors,
                                              found.entry, warned));
    }
    for (auto [marker, text] : widgets.health_texts) {
        if (const Shown found = shown_unit(view, marker.subject); found.unit != nullptr) {
            text.set_if_neq(ui::Text{
                health_text(marker.subject.kind, found.unit->health, found.unit->max_health)});
        }
    }
    const auto pool_of = [&](const Shown& found) -> std::optional<ShownPool> {
        if (pack == nullptr) {
            return std::nullopt;
        }
        return unit_resource_pool(*pack, roster_class_word(found.entry), *found.unit, warned);
    };
    for (auto [resource, node, background, smooth, shown] : widgets.resources) {
        const Shown found = shown_unit(view, resource.subject);
        if (found.unit == nullptr) {
            continue;
        }
        follow_unit(smooth, shown, found.unit->id);
        const std::optional<ShownPool> pool = pool_of(found);
        float width = 0.0f;
        // A dead unit's bar is empty whatever its pool holds. The maximum is raised to at least 1
        // for the division, so 73.5 of 120 gives 61.25 percent.
        if (pool && found.unit->health != 0) {
            width = std::clamp(pool->current / std::max(pool->max, 1.0f), 0.0f, 1.0f) * 100.0f;
        }
        write_width(node, width);
        write_color(background,
                    resource_color(pool ? std::optional(pool->kind) : std::nullopt));
    }
    for (auto [marker, text] : widgets.resource_texts) {
        const Shown found = shown_unit(view, marker.subject);
        if (found.unit == nullptr) {
            continue;
        }
        const FrameKind kind = marker.subject.kind;
        const bool is_shown_kind = kind == FrameKind::Player || kind == FrameKind::Target ||
                                   kind == FrameKind::Party || kind == FrameKind::Zizor;
        const std::optional<ShownPool> pool = pool_of(found);
        std::string wanted;
        // Other kinds of frame, dead units and units without a known pool get an empty string,
        // which also clears text left by an earlier unit.
        if (pool && is_shown_kind && found.unit->health != 0) {
            wanted = resource_text(*pool);
        }
        text.set_if_neq(ui::Text{std::move(wanted)});
    }
    for (auto [name, text, wanted] : widgets.names) {
        const Shown found = shown_unit(view, name.subject);
        if (found.unit == nullptr) {
            continue;
        }
        std::string result = wanted_name(view, name.subject.kind, found.unit->id);
        // Compared with the stored `WantedName`, not with the displayed text, so a `Text` that
        // differs from the wanted name is left alone until the name itself changes.
        if (result != wanted.get().text) {
            text.set_if_neq(ui::Text{result});
            // Comes after the text write because it moves `result` away. The first field is reset
            // along with the new name.
            wanted.set_if_neq(WantedName{std::nullopt, std::move(result)});
        }
    }
    for (auto [spec, text] : widgets.specs) {
        const Shown found = shown_unit(view, spec.subject);
        text.set_if_neq(
            ui::Text{found.unit != nullptr ? spec_text(pack, found.entry) : std::string()});
    }
}

void update_frame_doomed(NonSend<online::NetState> net, Res<Target> target, Res<Focus> focus,
                         OptRes<Content> content, ResMut<UnknownContent> unknown,
                         Query<const FrameHealth&, const Children&> healths,
                         Query<ui::Node&, With<Doomed>> overlays) {
    const session::GameSession* session = session_of(*net);
    // The snapshot check matters because the newest snapshot's tick is read below as the current
    // time.
    if (session == nullptr || session->match.snapshots.empty() || !content || !content->pack) {
        return;
    }
    const FrameView view = frame_view(session, target->unit, focus->unit);
    for (auto [health, children] : healths) {
        const protocol::UnitState* unit = view.unit_of(health.subject);
        // A missing unit gives 0, which collapses the overlay instead of leaving the previous
        // unit's share on the bar.
        const float share =
            unit != nullptr ? doomed_fraction(*content->pack, *unit, view.newest->tick,
                                              &unknown.bypass_change_detection())
                            : 0.0f;
        for (Entity child : children) {
            // The query matches only `Doomed` entities, so the fill's other children are passed
            // over.
            if (auto node = overlays.get(child)) {
                write_width(*node, share * 100.0f);
            }
        }
    }
}

void update_frame_shields(NonSend<online::NetState> net, Res<Target> target, Res<Focus> focus,
                          Query<const FrameHealth&, const Parent&> healths,
                          Query<const Children&> parents,
                          Query<ui::Node&, With<Shielded>> overlays) {
    const session::GameSession* session = session_of(*net);
    if (session == nullptr) {
        return;
    }
    const FrameView view = frame_view(session, target->unit, focus->unit);
    for (auto [health, parent] : healths) {
        // Goes up to the parent because the shield is a sibling of the fill: its left edge and
        // width are percentages of the whole track.
        write_shield_overlays(parent.entity, unit_shield_span(view.unit_of(health.subject)),
                              parents, overlays);
    }
}

std::pair<float, float> unit_shield_span(const protocol::UnitState* unit) noexcept {
    if (unit == nullptr) {
        return {0.0f, 0.0f};
    }
    // Summed in 64 bits, so several large absorbs do not wrap before `shield_span` caps the total
    // at a full bar.
    std::uint64_t absorb = 0;
    for (const protocol::UnitAura& on : unit->auras) {
        absorb += on.sixth;
    }
    return shield_span(unit->health, unit->max_health, absorb);
}

void write_shield_overlays(Entity track, std::pair<float, float> span,
                           const Query<const Children&>& parents,
                           Query<ui::Node&, With<Shielded>>& overlays) {
    auto siblings = parents.get(track);
    if (!siblings) {
        return;
    }
    for (Entity sibling : *siblings) {
        if (auto node = overlays.get(sibling)) {
            const ui::Val left = ui::percent(span.first);
            // Left and width are compared separately, so a shield that only shrinks writes just
            // its width.
            if ((*node).get().left != left) {
                (*node)->left = left;
            }
            write_width(*node, span.second);
        }
    }
}

void update_resource_tracks(NonSend<online::NetState> net, Res<Target> target, Res<Focus> focus,
                            OptRes<Content> content, ResMut<UnknownContent> unknown,
                            Query<const FrameResourceTrack&, ui::BackgroundColor&> tracks) {
    const session::GameSession* session = session_of(*net);
    if (session == nullptr) {
        return;
    }
    const FrameView view = frame_view(session, target->unit, focus->unit);
    for (auto [track, background] : tracks) {
        const Shown found = shown_unit(view, track.subject);
        if (found.unit == nullptr) {
            continue;
        }
        // Stays empty without a pack or a known pool, which gives the darkened Mana colour. Using
        // the same pool lookup as the fill keeps both in one colour when a form switches the pool.
        std::optional<content::ResourceKind> kind;
        if (content && content->pack) {
            if (const std::optional<ShownPool> pool =
                    unit_resource_pool(*content->pack, roster_class_word(found.entry),
                                       *found.unit, &unknown.bypass_change_detection())) {
                kind = pool->kind;
            }
        }
        const ui::Color color = resource_color(kind);
        // Each channel drops to 22 percent at 0.9 opacity: Mana's (0.2, 0.4, 0.95) becomes (0.044,
        // 0.088, 0.209).
        write_color(background, ui::srgba(color.r * 0.22f, color.g * 0.22f, color.b * 0.22f, 0.9f));
    }
}

namespace {

std::optional<std::uint32_t> tick_interval(const content::AuraEntry& aura) {
    namespace m = content::checked_modifier;
    // The aura's modifier order decides, not the order of the tests below: the first modifier of
    // any listed kind supplies the interval, even if it is 0, which `doomed_fraction` then skips.
    for (const content::Modifier& modifier : aura.modifiers) {
        if (const auto* periodic = std::get_if<m::Periodic>(&modifier)) {
            return periodic->interval;
        }
        if (const auto* pulse = std::get_if<m::Pulse>(&modifier)) {
            return pulse->interval;
        }
        if (const auto* burn = std::get_if<m::ManaBurn>(&modifier)) {
            return burn->interval;
        }
        if (const auto* energize = std::get_if<m::Energize>(&modifier)) {
            return energize->interval;
        }
        if (const auto* mending = std::get_if<m::Mending>(&modifier)) {
            return mending->interval;
        }
        if (const auto* rally = std::get_if<m::Rally>(&modifier)) {
            return rally->interval;
        }
        if (const auto* orbs = std::get_if<m::OrbsReturn>(&modifier)) {
            return orbs->value;
        }
        if (const auto* fades = std::get_if<m::Fades>(&modifier)) {
            return fades->value;
        }
    }
    return std::nullopt;
}

std::uint8_t grow_steps(const content::AuraEntry& aura) {
    for (const content::Modifier& modifier : aura.modifiers) {
        if (const auto* grows = std::get_if<content::checked_modifier::Grows>(&modifier)) {
            return grows->value;
        }
    }
    // With 0 steps `growth_multiplier` stays at 1, and `remaining_periodic` takes its
    // single-product path.
    return 0;
}

Shown shown_unit(const FrameView& view, FrameSubject subject) {
    const protocol::UnitState* unit = view.unit_of(subject);
    return Shown{unit, unit != nullptr ? view.entry(unit->id) : nullptr};
}

}  // namespace
}  // namespace vornhall::play
