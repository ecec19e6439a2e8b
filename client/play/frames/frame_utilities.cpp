/*
 * Each run turns the current unit view into what the frames' utility cells show: the spell icon,
 * the cooldown sweep and the countdown text. Cell, sweep and time label are separate widgets with
 * no link between them. Each finds its utility again by subject and slot, and they agree because
 * one run uses a single view, pack and tick for all three.
 */
#include "client/play/frames/frame_utilities.hpp"

#include <algorithm>
#include <string>

#include "client/online/net_state.hpp"
#include "client/toolkit/cooldown_sweep.hpp"
#include "client/toolkit/tooltip.hpp"
#include "content/ticks.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using transform::Visibility;

namespace {

const content::Pack* pack_of(const OptRes<Content>& content) noexcept {
    // Null stands both for a missing resource and for a pack not yet set; the pointer is borrowed
    // from the resource.
    return content && content->pack ? content->pack.get() : nullptr;
}
const protocol::UtilityState* utility_of(const FrameView& view, FrameSubject subject,
                                         std::size_t slot) noexcept;
bool hides_utilities(const online::NetState& net) noexcept;

}  // namespace

// Empty when the slot holds no utility or the pack check rejects its spell. The fraction is the
// share of the cooldown still to run: 75 ticks left of a 300 tick cooldown give 0.25, and a ready
// tick already past gives 0.
std::optional<UtilityTiming> frame_utility_state(const FrameView& view,
                                                 const content::Pack& pack,
                                                 FrameSubject subject, std::size_t slot,
                                                 double now, UnknownContent* unknown) {
    const protocol::UtilityState* utility = utility_of(view, subject, slot);
    if (utility == nullptr) {
        return std::nullopt;
    }
    const content::SpellEntry* spell = checked_spell(pack, utility->spell, unknown);
    if (spell == nullptr) {
        return std::nullopt;
    }
    // NOTE: the wire tells a recharging utility by its ready tick; without one it is ready.
    const double remaining =
        utility->ready_at
            ? std::max((static_cast<double>(*utility->ready_at) - now) / content::ticks_per_second,
                       0.0)
            : 0.0;
    // The floor keeps the division below defined for a spell with a cooldown of zero. The fraction
    // has no upper cap here, so a wait longer than the spell's own cooldown gives more than 1.
    const double cooldown =
        std::max(static_cast<double>(spell->cooldown) / content::ticks_per_second, 0.001);
    return UtilityTiming{static_cast<float>(remaining), static_cast<float>(remaining / cooldown)};
}

void update_frame_utilities(NonSend<online::NetState> net, Res<Target> target, Res<Focus> focus,
                            IconArt art, UtilityWidgets widgets) {
    const std::optional<TimedView> timed =
        timed_view(*net, target->unit, focus->unit, pack_of(art.content));
    if (!timed) {
        // Without a timed view the widgets keep what they last showed.
        return;
    }
    const FrameView& view = timed->view;
    const content::Pack& pack = *timed->pack;
    UnknownContent* unknowns = &art.unknown.bypass_change_detection();
    // NOTE: the image cache is a memo nobody watches.
    Icons& cache = art.icons.bypass_change_detection();
    const bool is_hidden = hides_utilities(*net);
    for (auto [cell, visibility, image] : widgets.cells) {
        const protocol::UtilityState* utility = utility_of(view, cell.subject, cell.slot);
        const bool is_shown = view.own.has_value() && !is_hidden && utility != nullptr &&
                              checked_spell(pack, utility->spell, unknowns) != nullptr;
        visibility.set_if_neq(
            Visibility{is_shown ? Visibility::Mode::Inherited : Visibility::Mode::Hidden});
        if (!is_shown || !art.visuals) {
            continue;
        }
        const ImageAnswer icon =
            spell_icon_image(cache, as_pointer(art.source), *art.visuals, utility->spell);
        // While the icon is not ready the cell keeps its earlier image, and a later run asks
        // again.
        if (icon.state == ArtState::Ready &&
            !shows_image(as_pointer(art.sharp), image.get().image, icon.image)) {
            image->image = icon.image;
        }
    }
    for (auto [sweep, gradient] : widgets.sweeps) {
        const std::optional<UtilityTiming> timing =
            frame_utility_state(view, pack, sweep.subject, sweep.slot, timed->now, unknowns);
        // An empty timing counts as ready, so the sweep of a utility that has gone is replaced
        // rather than left standing.
        const float fraction = timing ? timing->fraction : 0.0f;
        if (!is_cooldown_sweep(gradient.get().gradients, fraction, sweep_look::dark_tint)) {
            write_cooldown_sweep(gradient->gradients, fraction, sweep_look::dark_tint);
        }
    }
    for (auto [time, text] : widgets.times) {
        const std::optional<UtilityTiming> timing =
            frame_utility_state(view, pack, time.subject, time.slot, timed->now, unknowns);
        std::string wanted = format_countdown(timing ? timing->remaining : 0.0f);
        if (text.get().value != wanted) {
            text->value = std::move(wanted);
        }
    }
}

namespace {

// The result points into the view's unit, so it must not outlive that unit's utility list. A slot
// past the end gives null, which lets frames have more cells than the unit has utilities.
const protocol::UtilityState* utility_of(const FrameView& view, FrameSubject subject,
                                         std::size_t slot) noexcept {
    const protocol::UnitState* unit = view.unit_of(subject);
    return unit != nullptr && slot < unit->utilities.size() ? &unit->utilities[slot] : nullptr;
}

/// Whether the player's world hides every frame's utilities: the world entry marks the match
/// as a practice.
bool hides_utilities(const online::NetState& net) noexcept {
    return net.session && net.session->match.world && net.session->match.world->practice;
}

}  // namespace

}  // namespace vornhall::play
