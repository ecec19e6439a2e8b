/*
 * Drives the changing layers of the unit frames: pet bars, the shade with its label, the target
 * ring, and the unit each cast bar follows. Each system builds a fresh FrameView and resolves
 * subjects through it, and changes nothing without a session. The shade carries state between runs
 * in FrameShade (opacity, flash and the target last flashed for), while the other outputs are
 * worked out anew. The ring and the flash share one test, so they agree on which frame holds the
 * target.
 */
#include "client/play/frames/frame_shades.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "client/online/net_state.hpp"
#include "client/play/shared/frame_view.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using transform::Visibility;

namespace {

void show(Mut<Visibility>& visibility, bool is_shown) {
    visibility.set_if_neq(Visibility{is_shown ? Visibility::Mode::Inherited
                                              : Visibility::Mode::Hidden});
}

/// The subject's pet in the newest snapshot: its roster entry and its record.
struct Pet {
    const protocol::RosterEntry* entry = nullptr;
    const protocol::UnitState* unit = nullptr;
};
// Returns both pointers or neither, so callers need to test only unit before using entry.
Pet pet_in_play(const FrameView& view, FrameSubject subject) {
    const std::optional<std::uint16_t> owner = view.resolve(subject);
    if (!owner || view.newest == nullptr || view.roster == nullptr || view.roster->empty()) {
        return {};
    }
    const protocol::RosterEntry* entry = view.pet_of(*owner);
    const protocol::UnitState* unit = entry != nullptr ? view.unit(entry->unit) : nullptr;
    return unit != nullptr ? Pet{entry, unit} : Pet{};
}

/// An enemy frame whose unit resolves but is hidden from this client.
bool is_stealthed(const FrameView& view, FrameSubject subject) {
    if (subject.kind != FrameKind::Zizor) {
        return false;
    }
    const std::optional<std::uint16_t> unit = view.resolve(subject);
    // A missing snapshot counts as hidden as well, as long as the subject resolves to a unit.
    return unit && (view.newest == nullptr || view.unit(*unit) == nullptr);
}

// A Target frame shows the target by definition, so marking it would say nothing; TargetOfTarget
// is left out as well. The flash follows the same rule.
bool shows_ring_for(FrameKind kind) {
    return kind != FrameKind::Target && kind != FrameKind::TargetOfTarget;
}

/// Same kind and, for teammates and enemies, the same index.
bool same_frame(FrameSubject a, FrameSubject b) {
    if (a.kind != b.kind) {
        return false;
    }
    // The index tells frames apart only among Party and Zizor; for other kinds it is ignored, so
    // differing values still match.
    return (a.kind != FrameKind::Party && a.kind != FrameKind::Zizor) || a.index == b.index;
}

}  // namespace

// Without a pet the bar is hidden, while its fill and name keep their last values underneath.
void update_pet_bars(NonSend<online::NetState> net, Res<Target> target, Res<Focus> focus,
                     Query<const PetBar&, Visibility&> bars,
                     Query<const PetBarFill&, ui::Node&, ui::BackgroundColor&> fills,
                     Query<const PetBarName&, ui::Text&> names) {
    const session::GameSession* session = session_of(*net);
    if (session == nullptr) {
        return;
    }
    const FrameView view = frame_view(session, target->unit, focus->unit);
    for (auto [bar, visibility] : bars) {
        show(visibility, pet_in_play(view, bar.subject).unit != nullptr);
    }
    for (auto [fill, node, background] : fills) {
        const Pet pet = pet_in_play(view, fill.subject);
        if (pet.unit == nullptr) {
            continue;
        }
        // Health 150 of 600 gives 25 percent. The lower bound of 1 keeps a maximum of 0 from
        // dividing by zero.
        const ui::Val width =
            ui::percent(static_cast<float>(pet.unit->health) * 100.0f /
                        static_cast<float>(std::max<std::uint16_t>(pet.unit->max_health, 1)));
        if (node.get().width != width) {
            node->width = width;
        }
        background.set_if_neq(ui::BackgroundColor{side_health_color(view, pet.entry)});
    }
    for (auto [name, text] : names) {
        const Pet pet = pet_in_play(view, name.subject);
        if (pet.unit == nullptr) {
            continue;
        }
        const protocol::RosterEntry* listed = view.entry(pet.unit->id);
        // A unit with id 7 and no roster entry reads "Unit 7", or "Unit 7 (dead)" at zero health.
        const std::string base =
            listed != nullptr ? listed->name : fmt::format("Unit {}", pet.unit->id);
        text.set_if_neq(
            ui::Text{pet.unit->health == 0 ? fmt::format("{} (dead)", base) : base});
    }
}

void update_frame_shades(NonSend<online::NetState> net, Res<Target> target, Res<Focus> focus,
                         Res<Time> time, Query<const FrameRoot&, const ui::Interaction*> roots,
                         Query<FrameShade&, ui::BackgroundColor&> shades,
                         Query<const FrameShadeLabel&, ui::Text&> labels,
                         Query<const FrameRing&, Visibility&> rings) {
    const session::GameSession* session = session_of(*net);
    if (session == nullptr) {
        return;
    }
    const FrameView view = frame_view(session, target->unit, focus->unit);
    const float dt = time->delta_secs();
    // The target is tested first because two empty optionals compare equal: without that, every
    // unresolved frame would count as the target's when nothing is targeted.
    const auto is_target_frame = [&](FrameSubject subject) {
        return shows_ring_for(subject.kind) && view.target &&
               view.resolve(subject) == view.target;
    };
    for (auto [shade, background] : shades) {
        const FrameSubject subject = shade.get().subject;
        float goal = 0.0f;
        // Stealth is tested first because a hidden unit may have no record, and the health test
        // below needs one.
        if (is_stealthed(view, subject)) {
            goal = shade_look::stealth;
        } else if (const protocol::UnitState* unit = view.unit_of(subject);
                   unit != nullptr && unit->health == 0) {
            goal = shade_look::dead;
        }
        FrameShade next = shade.get();
        // A constant rate that covers the full stealth opacity in ease_secs. Clamping the
        // difference to one step lands exactly on the goal instead of swinging past it.
        const float step = shade_look::stealth * dt / shade_look::ease_secs;
        next.level += std::clamp(goal - next.level, -step, step);
        if (is_target_frame(subject)) {
            // Starts one flash per target; later runs with the same target only let it fade.
            if (next.flashed_for != view.target) {
                next.flash = 1.0f;
            }
            next.flashed_for = view.target;
        } else {
            // Forgetting the target here lets the frame flash again when the same unit is targeted
            // anew.
            next.flashed_for.reset();
        }
        // Fades evenly: a quarter of flash_secs after the start, flash is 0.75. This continues
        // under a dark shade, where the flash is not drawn.
        next.flash = std::max(next.flash - dt / shade_look::flash_secs, 0.0f);
        shade.set_if_neq(next);

        bool is_hovered = false;
        // The hover state sits on the frame root, a different entity from the shade, so the two
        // are matched by subject. A root without an Interaction counts as not hovered.
        for (auto [root, interaction] : roots) {
            if (same_frame(root.subject, subject) && interaction != nullptr &&
                *interaction != ui::Interaction::None) {
                is_hovered = true;
                break;
            }
        }
        ui::Color color;
        // A visible shade replaces the flash and the hover tint. Below the threshold the two add
        // up: flash 0.5 on a hovered frame gives 0.15 + 0.07 = 0.22 alpha.
        if (next.level > 0.01f) {
            color = ui::srgba(0.0f, 0.0f, 0.0f, next.level);
        } else {
            color = shade_look::flash;
            color.a = 0.3f * next.flash + (is_hovered ? 0.07f : 0.0f);
        }
        background.set_if_neq(ui::BackgroundColor{color});
    }
    for (auto [label, text] : labels) {
        // Writes an empty text when the unit is not hidden, which clears the label. A dead unit
        // gets a shade but no label.
        text.set_if_neq(
            ui::Text{is_stealthed(view, label.subject) ? std::string("Stealth") : std::string()});
    }
    for (auto [ring, visibility] : rings) {
        show(visibility, is_target_frame(ring.subject));
    }
}

void link_frame_casts(NonSend<online::NetState> net, Res<Target> target, Res<Focus> focus,
                      Query<const FrameCast&, CastOf&> bars) {
    const session::GameSession* session = session_of(*net);
    if (session == nullptr) {
        return;
    }
    const FrameView view = frame_view(session, target->unit, focus->unit);
    for (auto [link, cast_of] : bars) {
        // The player's own unit is taken out below, so a frame that shows it leaves its cast bar
        // without a unit.
        std::optional<std::uint16_t> unit = view.resolve(link.subject);
        if (unit && view.own && *unit == *view.own) {
            unit.reset();
        }
        // A pending link is rewritten even when the unit is the same, since this write is what
        // clears the flag.
        if (cast_of.get().pending || cast_of.get().unit != unit) {
            cast_of.set_if_neq(CastOf{unit, false});
        }
    }
}

}  // namespace vornhall::play
