/*
 * Turns pointer presses on unit frames into targeting, inspecting and spectating, and keeps frame
 * visibility and outline texts in step. A primary press passes through two stages: press_frame
 * stores the subject in PressedFrame, and apply_frame_press later takes it, resolves it to a unit
 * and writes Target. press_pet_bar skips that stage and writes Target itself.
 */
#include "client/play/frames/frame_presses.hpp"

#include <algorithm>
#include <vector>

#include "client/online/net_state.hpp"
#include "client/play/shared/frame_view.hpp"
#include "client/wc3/sound/sound.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using transform::Visibility;

namespace {

// Goes through set_if_neq because it is called for every root on each run, mostly with an
// unchanged answer.
void show(Mut<Visibility>& visibility, bool is_shown) {
    visibility.set_if_neq(Visibility{is_shown ? Visibility::Mode::Inherited
                                              : Visibility::Mode::Hidden});
}

}  // namespace

// Stores the subject, not a unit, so resolving waits for apply_frame_press. PressedFrame holds one
// subject, so of two primary presses before that run the later one counts.
void press_frame(Trigger<ui::Pointer<ui::Press>> press, Query<const FrameRoot&> roots,
                 ResMut<PressedFrame> pressed, ResMut<Inspecting> inspecting,
                 OptRes<Sounds> sounds, MessageWriter<wc3::SoundCue> cues) {
    auto root = roots.get(press.target());
    if (!root) {
        return;
    }
    // Stopped before the button is looked at, so a press with any other button ends here too,
    // without a sound.
    press.propagate(false);
    const ui::PointerButton button = press->event.button;
    if (button == ui::PointerButton::Primary) {
        pressed.set_if_neq(PressedFrame{root->subject});
    } else if (button == ui::PointerButton::Secondary) {
        inspecting->frame_request = root->subject;
    } else {
        return;
    }
    if (std::optional<wc3::SoundCue> cue = sounds ? click_cue(*sounds) : std::nullopt) {
        cues.write(std::move(*cue));
    }
}

void press_pet_bar(Trigger<ui::Pointer<ui::Press>> press, Query<const PetBar&> bars,
                   NonSend<online::NetState> net, ResMut<Target> target, Res<Focus> focus) {
    auto bar = bars.get(press.target());
    if (!bar) {
        return;
    }
    // Done ahead of the button and session checks, so even a press that targets nothing here does
    // not travel on to a FrameRoot above the bar.
    press.propagate(false);
    const session::GameSession* session = session_of(*net);
    if (press->event.button != ui::PointerButton::Primary || session == nullptr) {
        return;
    }
    const FrameView view = frame_view(session, target->unit, focus->unit);
    const std::optional<std::uint16_t> owner = view.resolve(bar->subject);
    if (!owner || view.roster == nullptr || view.roster->empty()) {
        return;
    }
    if (const protocol::RosterEntry* pet = view.pet_of(*owner)) {
        target.set_if_neq(Target{pet->unit});
    }
}

void apply_frame_press(NonSend<online::NetState> net, Res<Focus> focus, ResMut<Target> target,
                       ResMut<PressedFrame> pressed, OptResMut<Spectating> spectating,
                       OptRes<Orbit> orbit, OptRes<CalloutWheel> wheel) {
    if (!pressed.get().subject) {
        return;
    }
    // Copied out before the reset below empties the resource.
    const FrameSubject subject = *pressed.get().subject;
    // Cleared before the checks that may return, so a press made while the camera turns or the
    // wheel is busy is dropped rather than applied once they finish.
    pressed.set_if_neq(PressedFrame{});
    const session::GameSession* session = session_of(*net);
    const bool is_turning = orbit && orbit->right_drag.has_value();
    const bool is_wheel_busy = wheel && !wheel->is_idle();
    if (is_turning || is_wheel_busy || session == nullptr) {
        return;
    }
    // Built before Target is written, so the subject resolves against the target that was current
    // until now.
    const FrameView view = frame_view(session, target->unit, focus->unit);
    const std::optional<std::uint16_t> unit = view.resolve(subject);
    if (!unit) {
        return;
    }
    target.set_if_neq(Target{unit});
    // Targeting is already done at this point. What follows applies to a Party frame while died_at
    // is set and the unit has a record.
    if (subject.kind != FrameKind::Party || !spectating || !spectating.get().died_at ||
        view.unit(*unit) == nullptr) {
        return;
    }
    // NOTE: the death view may watch exactly the living teammates it lists itself.
    const std::vector<std::uint16_t> watchable = living_teammates(*session);
    if (std::find(watchable.begin(), watchable.end(), *unit) != watchable.end() &&
        spectating.get().watched != unit) {
        spectating->watched = unit;
    }
}

void show_frames_with_units(NonSend<online::NetState> net, Res<Target> target, Res<Focus> focus,
                            Query<const FrameRoot&, Visibility&> roots) {
    const session::GameSession* session = session_of(*net);
    // Built even without a session, because the loop must still run to hide the roots; returning
    // early would leave old frames on screen.
    const FrameView view = frame_view(session, target->unit, focus->unit);
    for (auto [root, visibility] : roots) {
        if (session == nullptr) {
            show(visibility, false);
            continue;
        }
        const std::optional<std::uint16_t> unit = view.resolve(root.subject);
        bool is_shown = unit && view.unit(*unit) != nullptr;
        // NOTE: an enemy out of sight (stealthed) keeps its frame.
        if (!is_shown && unit && root.subject.kind == FrameKind::Zizor) {
            // Needs a roster entry to vouch for the unseen unit, or no snapshot at all yet. Other
            // kinds hide as soon as their unit has no record.
            is_shown = view.entry(*unit) != nullptr || view.newest == nullptr;
        }
        show(visibility, is_shown);
    }
}

// Without<OutlineOf> keeps the two queries apart, since one writes the Text that the other reads.
// It also means an outline cannot copy another outline: the lookup fails and the node is skipped.
void mirror_outlines(Query<const OutlineOf&, ui::Text&, ui::TextFont&> outlines,
                     Query<const ui::Text&, const ui::TextFont&, Without<OutlineOf>> sources) {
    for (auto [outline, text, font] : outlines) {
        auto source = sources.get(outline.source);
        if (!source) {
            continue;
        }
        const auto& [source_text, source_font] = *source;
        // Text and size are compared separately, so a change in one does not rewrite the other.
        if (text.get().value != source_text.value) {
            text->value = source_text.value;
        }
        if (font.get().font_size != source_font.font_size) {
            font->font_size = source_font.font_size;
        }
    }
}

}  // namespace vornhall::play
