/*
 * Runs the fades of `Appear` elements as three chained systems that work together through the
 * component's fields. The first turns a changed visibility into a direction (`shown`) and puts a
 * root that still has something to fade out back to visible. The second advances `progress`,
 * writes the pose and alphas derived from it, and ends by settling or hiding the root. The third
 * takes hidden shrinking elements out of the layout. Features and the chain write the same
 * visibility, so `own_write` marks the chain's own values.
 */
#include "client/toolkit/appear.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/app/time.hpp"

namespace vornhall::toolkit {

using namespace vornhall::ecs;
using Mode = transform::Visibility::Mode;

namespace {

void track_appear_visibility(
    Query<Appear&, transform::Visibility&, Changed<transform::Visibility>> appears);
void animate_appear(Res<RealTime> time,
                    Query<Entity, Appear&, transform::Visibility&, ui::UiTransform*> appears,
                    FadedColors colors, Hierarchy hierarchy, Commands cmds,
                    Local<std::vector<Entity>> subtree);
void collapse_hidden_pops(Query<Entity, const Appear&, const transform::Visibility&, ui::Node&,
                                const LaidOut*, Changed<transform::Visibility>>
                              pops,
                          Commands cmds);

float eased(const Appear& appear);
ui::UiTransform pose_of(const AppearKind& kind, float e);
void fade_subtree(Entity root, float e, const Hierarchy& hierarchy, FadedColors& colors,
                  Commands& cmds, std::vector<Entity>& subtree);

}  // namespace

void AppearPlugin::build(App& app) const {
    // Propagation has to wait for the chain: a root just set to Hidden is put back to visible for
    // its fade-out, and propagating in between would blank the panel for a frame.
    // `collapse_hidden_pops` goes last so that it judges the visibility the other two leave
    // behind.
    app.configure_sets(PostUpdate, sets(AppearSystems::Animate)
                                       .before(transform::VisibilitySystems::Propagate)
                                       .before(ui::UiSystems::Layout))
        .add_systems(PostUpdate,
                     chain(track_appear_visibility, animate_appear, collapse_hidden_pops)
                         .in_set(AppearSystems::Animate));
}

// --- Colours ---

namespace {

float alpha_of(const ui::BackgroundColor& c) { return c.color.a; }
float alpha_of(const ui::ImageNode& c) { return c.color.a; }
float alpha_of(const ui::TextColor& c) { return c.color.a; }
float alpha_of(const ui::TextShadow& c) { return c.color.a; }
float alpha_of(const ui::BorderColor& c) { return c.top.a; }

void set_alpha(ui::BackgroundColor& c, float a) { c.color.a = a; }
void set_alpha(ui::ImageNode& c, float a) { c.color.a = a; }
void set_alpha(ui::TextColor& c, float a) { c.color.a = a; }
void set_alpha(ui::TextShadow& c, float a) { c.color.a = a; }
void set_alpha(ui::BorderColor& c, float a) {
    c.left.a = a;
    c.right.a = a;
    c.top.a = a;
    c.bottom.a = a;
}

/// Whether `alpha` is still the one the fade wrote into `slot`'s colour.
bool holds_written(const FadedSlot& slot, float alpha) {
    return slot.recorded && std::abs(alpha - slot.written) <= faded_alpha_tolerance;
}

template <class C>
void restore_slot(Mut<C>& colour, const FadedSlot& slot) {
    if (!colour) {
        return;
    }
    const float current = alpha_of(colour.get());
    set_alpha(*colour, holds_written(slot, current) ? slot.base : current);
}

/// Fades one colour to `e` times its own alpha; an alpha its owner changed since the last
/// write becomes the new own alpha.
template <class C>
void fade_slot(Mut<C>& colour, FadedSlot& slot, float e) {
    if (!colour) {
        return;
    }
    const float current = alpha_of(colour.get());
    // Each step starts from the own alpha, not the faded one, or the steps would multiply up: own
    // alpha 0.8 is written as 0.4 at `e` 0.5 and must become 0.6 at `e` 0.75, where 0.4 as the
    // base would give 0.3.
    const float base = holds_written(slot, current) ? slot.base : current;
    const float wanted = base * e;
    set_alpha(*colour, wanted);
    slot = FadedSlot{true, base, wanted};
}

}  // namespace

void show_appearing(Mut<transform::Visibility>& visibility, const Appear* appear,
                    bool is_wanted) {
    using Mode = transform::Visibility::Mode;
    const Mode mode = visibility.get().mode;
    const bool is_fading_out = appear != nullptr && !appear->shown && mode != Mode::Hidden;
    if (!is_wanted) {
        if (mode != Mode::Hidden && !is_fading_out) {
            visibility->mode = Mode::Hidden;
        }
        return;
    }
    if (mode == Mode::Hidden) {
        visibility->mode = Mode::Inherited;
    } else if (is_fading_out) {
        // The root already holds `show_as` here, and writing that again could pass for the chain's
        // own write in `track_appear_visibility`. With `show_as` Inherited this writes Visible,
        // which is read as a new request and becomes the next `show_as`.
        visibility->mode = appear->show_as == Mode::Visible ? Mode::Inherited : Mode::Visible;
    }
}

void restore_faded_colors(Entity root, const Hierarchy& hierarchy, FadedColors& colors,
                          Commands& cmds) {
    const auto restore = [&](Entity e) {
        auto found = colors.get(e);
        if (!found) {
            return;
        }
        auto [background, image, text, shadow, border, faded] = *found;
        if (!faded) {
            return;
        }
        const Faded& records = faded.get();
        restore_slot(background, records.background);
        restore_slot(image, records.image);
        restore_slot(text, records.text);
        restore_slot(shadow, records.shadow);
        restore_slot(border, records.border);
        // With the record gone, the next fade reads each colour's own alpha afresh.
        cmds.entity(e).remove<Faded>();
    };
    restore(root);
    for (Entity e : hierarchy.descendants(root)) {
        restore(e);
    }
}

// --- Systems ---

namespace {

void track_appear_visibility(
    Query<Appear&, transform::Visibility&, Changed<transform::Visibility>> appears) {
    for (auto [appear, visibility] : appears) {
        // NOTE: the visibility an element arrives with is its starting pose, not a request:
        // one spawned hidden settles unseen.
        if (appear.is_added()) {
            continue;
        }
        Appear next = appear.get();
        const std::optional<Mode> own = next.own_write;
        // The note is spent on the first change seen, whatever its value, so an old one cannot
        // swallow a later request.
        next.own_write.reset();
        const Mode mode = visibility.get().mode;
        // Without this test, the visible mode written below to keep a fading element on screen
        // would return as a request to show it and turn the fade-out round.
        if (own == mode) {
            appear.set_if_neq(next);
            continue;
        }
        if (mode == Mode::Hidden) {
            next.settled = false;
            next.shown = false;
            if (next.progress > 0.0f && next.fade_out > 0.0f) {
                // NOTE: kept visible while it fades out; the fade hides it at the end.
                next.own_write = next.show_as;
                visibility->mode = next.show_as;
            } else {
                // A root that has not begun to appear, or has no fade-out time, simply stays
                // Hidden, and progress 0 makes its next showing start from the beginning.
                next.progress = 0.0f;
            }
        } else {
            next.show_as = mode;
            // `progress` is kept, so a fade-out caught at 0.4 turns into a fade-in from 0.4. For a
            // root already shown, a change between Inherited and Visible only updates `show_as`.
            if (!next.shown) {
                next.shown = true;
                next.settled = false;
            }
        }
        appear.set_if_neq(next);
    }
}

void animate_appear(Res<RealTime> time,
                    Query<Entity, Appear&, transform::Visibility&, ui::UiTransform*> appears,
                    FadedColors colors, Hierarchy hierarchy, Commands cmds,
                    Local<std::vector<Entity>> subtree) {
    const float dt = time->delta_secs();
    for (auto [entity, appear, visibility, transform] : appears) {
        const Appear& now = appear.get();
        // A hidden root whose `shown` is still true passes this check: that is how one spawned
        // hidden runs up to progress 1 and settles. One from `animated_from_hidden` is skipped and
        // waits at progress 0.
        if (now.settled || (visibility.get().mode == Mode::Hidden && !now.shown)) {
            continue;
        }
        Appear next = now;
        if (next.shown) {
            // Settling comes one frame after progress reaches 1, once the full pose and alphas
            // have been written. With a 0.12 s fade-in and 16 ms frames, progress gains about
            // 0.133 a frame, reaches 1 in the eighth and settles in the ninth.
            if (next.progress >= 1.0f) {
                next.settled = true;
                appear.set_if_neq(next);
                restore_faded_colors(entity, hierarchy, colors, cmds);
                // For Scale and Slide the chain owns the root's `UiTransform`; a value set
                // elsewhere is replaced by the pose and ends as the default here.
                if (transform && !std::holds_alternative<appear_kind::Fade>(next.kind)) {
                    transform.set_if_neq(ui::UiTransform{});
                }
                continue;
            }
            const float step = next.fade_in > 0.0f ? dt / next.fade_in : 1.0f;
            next.progress = std::min(next.progress + step, 1.0f);
        } else {
            const float step = next.fade_out > 0.0f ? dt / next.fade_out : 1.0f;
            next.progress = std::max(next.progress - step, 0.0f);
            if (next.progress <= 0.0f) {
                // The note is stored along with the write so that `track_appear_visibility` knows
                // this Hidden as the chain's. The colours regain their full alphas only now that
                // the root is Hidden, so the restored panel does not flash up.
                next.own_write = Mode::Hidden;
                appear.set_if_neq(next);
                visibility.set_if_neq(transform::Visibility{Mode::Hidden});
                restore_faded_colors(entity, hierarchy, colors, cmds);
                continue;
            }
        }
        appear.set_if_neq(next);
        const float e = eased(next);
        if (!std::holds_alternative<appear_kind::Fade>(next.kind)) {
            const ui::UiTransform wanted = pose_of(next.kind, e);
            if (transform) {
                transform.set_if_neq(wanted);
            } else {
                cmds.entity(entity).insert(wanted);
            }
        }
        fade_subtree(entity, e, hierarchy, colors, cmds, *subtree);
    }
}

void collapse_hidden_pops(Query<Entity, const Appear&, const transform::Visibility&, ui::Node&,
                                const LaidOut*, Changed<transform::Visibility>>
                              pops,
                          Commands cmds) {
    for (auto [entity, appear, visibility, node, laid_out] : pops) {
        const auto* scale = std::get_if<appear_kind::Scale>(&appear.kind);
        if (scale == nullptr || !(scale->from < 1.0f)) {
            continue;
        }
        const bool is_hidden = visibility.mode == Mode::Hidden;
        // A `LaidOut` already present means the element is collapsed; recording again would store
        // None as the display to return to.
        if (is_hidden && laid_out == nullptr) {
            cmds.entity(entity).insert(LaidOut{node.get().display});
            if (node.get().display != ui::Display::None) {
                node->display = ui::Display::None;
            }
        } else if (!is_hidden && laid_out != nullptr) {
            // A display other than None was set while the element was hidden and is kept.
            if (node.get().display == ui::Display::None) {
                node->display = laid_out->display;
            }
            cmds.entity(entity).remove<LaidOut>();
        }
    }
}

// --- Helpers ---

/// Eases out cubically while appearing and in quadratically while disappearing.
float eased(const Appear& appear) {
    // Both curves run from 0 to 1, but at progress 0.5 the result is 0.875 on the way in and 0.25
    // on the way out.
    const float x = std::clamp(appear.progress, 0.0f, 1.0f);
    if (appear.shown) {
        const float rest = 1.0f - x;
        return 1.0f - rest * rest * rest;
    }
    return x * x;
}

/// The transform of a `Scale` or `Slide` element at eased value `e`.
ui::UiTransform pose_of(const AppearKind& kind, float e) {
    // A `from` of 0.96 gives scale 0.98 at `e` 0.5; an offset of 8 gives 6 pixels at `e` 0.25.
    float scale = 1.0f;
    float offset = 0.0f;
    if (const auto* grow = std::get_if<appear_kind::Scale>(&kind)) {
        scale = e * (1.0f - grow->from) + grow->from;
    } else if (const auto* slide = std::get_if<appear_kind::Slide>(&kind)) {
        offset = (1.0f - e) * slide->offset;
    }
    ui::UiTransform pose;
    pose.translation = ui::Val2{ui::px(0.0f), ui::px(offset)};
    pose.scale = glm::vec2(scale);
    return pose;
}

/// Fades `root` and its descendants, breadth-first, recording each colour in its `Faded`
/// (inserted where missing, also on entities without any colour).
void fade_subtree(Entity root, float e, const Hierarchy& hierarchy, FadedColors& colors,
                  Commands& cmds, std::vector<Entity>& subtree) {
    subtree.clear();
    subtree.push_back(root);
    // Indexing is needed because the loop appends to the vector it walks, and a reallocation would
    // invalidate iterators.
    for (std::size_t i = 0; i < subtree.size(); ++i) {
        for (Entity child : hierarchy.children(subtree[i])) {
            subtree.push_back(child);
        }
    }
    for (Entity e_id : subtree) {
        auto found = colors.get(e_id);
        if (!found) {
            continue;
        }
        auto [background, image, text, shadow, border, faded] = *found;
        Faded records = faded ? faded.get() : Faded{};
        fade_slot(background, records.background, e);
        fade_slot(image, records.image, e);
        fade_slot(text, records.text, e);
        fade_slot(shadow, records.shadow, e);
        fade_slot(border, records.border, e);
        if (faded) {
            faded.set_if_neq(records);
        } else {
            cmds.entity(e_id).insert(records);
        }
    }
}

}  // namespace
}  // namespace vornhall::toolkit
