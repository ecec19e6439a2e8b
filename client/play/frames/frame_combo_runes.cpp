/*
 * Turns the newest snapshot into the look of the combo pips and the rune rows. `update_combo_pips`
 * and `update_runes` both get their snapshot and pack through `timed_view`, ask the rule functions
 * for plain numbers, and write those to the widgets. Pips carry state from frame to frame in
 * `PipGlow`, which is what lets them pop and fade; runes are worked out afresh from the snapshot
 * and the server clock. Components are read through `get()` and written where the value differs,
 * so that a widget at rest is not marked as changed.
 */
#include "client/play/frames/frame_combo_runes.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include <glm/common.hpp>

#include "client/online/net_state.hpp"
#include "client/toolkit/cooldown_sweep.hpp"
#include "content/pack/modifier.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using transform::Visibility;

namespace {

// Borrows the pack, which the `Content` resource goes on owning; null when the resource is absent
// or holds no pack.
const content::Pack* pack_of(const OptRes<Content>& content) noexcept {
    return content && content->pack ? content->pack.get() : nullptr;
}
std::size_t rune_look_index(const protocol::Rune& rune) noexcept;
void show(Mut<Visibility>& visibility, bool is_shown);

/// How a rune cell looks: the rune's texture and colour index and whether it is ready.
struct RuneLook {
    // Indexes both `rune_look::textures` and `rune_look::colors`, so the two arrays must keep the
    // same order.
    std::size_t index = 0;
    bool is_ready = false;
};
void paint_rune(RuneLook look, const ImageAnswer* texture, const SharpImages* sharp,
                Mut<ui::BackgroundColor>& background, Mut<ui::ImageNode>& image);

}  // namespace

// --- Rules ---

std::uint8_t shown_combo_points(const content::Pack& pack, const protocol::Snapshot& newest,
                                std::optional<std::uint16_t> own,
                                std::optional<std::uint16_t> target, UnknownContent* unknown) {
    // Without a target the answer is 0 even for points that an aura would carry; this test also
    // makes the `*target` below valid.
    if (!newest.own || !newest.own->fourteenth || !target) {
        return 0;
    }
    // A pair: the unit the points lie on, then their number.
    const protocol::OwnExtra& points = *newest.own->fourteenth;
    if (points.first == *target) {
        return points.second;
    }
    const protocol::UnitState* mine = own ? protocol::find_snapshot_unit(newest, *own) : nullptr;
    if (mine == nullptr) {
        return 0;
    }
    // The points lie on another unit, so they count only through an aura of the own unit. With 4
    // points on unit 7 and unit 9 targeted, the result is 4 with a `CarriesPoints` aura and 0
    // without one.
    for (const protocol::UnitAura& on : mine->auras) {
        const content::AuraEntry* entry = checked_aura(pack, on.aura, unknown);
        if (entry != nullptr &&
            std::ranges::any_of(entry->modifiers, [](const content::Modifier& modifier) {
                return std::holds_alternative<content::checked_modifier::CarriesPoints>(modifier);
            })) {
            return points.second;
        }
    }
    return 0;
}

std::uint32_t rune_refresh_ticks(const content::Pack& pack) noexcept {
    for (const content::ClassEntry& entry : pack.classes) {
        if (entry.runes) {
            // A refresh of 0 in the pack becomes 1, so the result can be divided by.
            return std::max<std::uint32_t>(entry.runes->first, 1);
        }
    }
    return rune_look::default_refresh;
}

float rune_fraction(const protocol::Rune& rune, double now, std::uint32_t refresh) noexcept {
    // `third` is the server tick at which the rune is back. With `third` 1000, `now` 940 and a
    // refresh of 240, 60 ticks are left and the share is 0.25; from tick 1000 on it is 0, and more
    // than 240 ticks left still gives 1.
    const double left = std::max(static_cast<double>(rune.third) - now, 0.0);
    return static_cast<float>(
        std::min(left / static_cast<double>(std::max<std::uint32_t>(refresh, 1)), 1.0));
}

// --- Systems ---

void update_combo_pips(NonSend<online::NetState> net, Res<Target> target, Res<Focus> focus,
                       ComboArt art, Res<Time> time, ComboWidgets widgets) {
    // Stays 0 when there is no view, and the loop below still runs, so pips that were lit go on
    // fading.
    std::uint8_t shown = 0;
    if (const std::optional<TimedView> timed =
            timed_view(*net, target->unit, focus->unit, pack_of(art.content));
        timed && timed->view.newest != nullptr) {
        shown = shown_combo_points(*timed->pack, *timed->view.newest, timed->view.own, target->unit,
                                   &art.unknown.bypass_change_detection());
    }
    // Taken once for the whole loop, so that the pips swell and shrink together.
    const float pulse = std::sin(4.0f * static_cast<float>(time->elapsed_secs())) * 0.06f;
    const float dt = time->delta_secs();
    // NOTE: the image cache is a memo nobody watches.
    const ImageAnswer knob = load_cached_image(art.icons.bypass_change_detection(),
                                               as_pointer(art.source), combo_look::knob);
    bool is_any_lit = false;
    for (auto [pip, glow, transform, background, image] : widgets.pips) {
        PipGlow next = glow.get();
        // Pip indices count from 0: 3 points light pips 0, 1 and 2.
        const bool is_lit = pip.index < shown;
        if (is_lit) {
            // A fill below 1 means the pip was not fully lit last frame, so the point is new or
            // came back during the fade. This must be tested before the fill is set to 1, or the
            // pop would never start.
            if (next.fill < 1.0f) {
                next.pop = combo_look::pop_secs;
            }
            next.fill = 1.0f;
        } else {
            // A frame of 0.05 s takes 0.05 / 0.2 = 0.25 off the fill, so a full pip is gone after
            // four such frames.
            next.fill = std::max(next.fill - dt / combo_look::fade_secs, 0.0f);
        }
        // Runs in the frame that starts the pop too: with a 0.02 s frame 0.10 s remain, and the
        // first size drawn is 1 + 0.4 * 0.10 / 0.12, about 1.33.
        next.pop = std::max(next.pop - dt, 0.0f);
        glow.set_if_neq(next);
        // Counts fading pips as well, which keeps the row on screen until the last one is out.
        is_any_lit = is_any_lit || next.fill > 0.0f;

        float scale = 1.0f + 0.4f * next.pop / combo_look::pop_secs;
        if (is_lit && shown >= combo_look::pulse_from) {
            scale += pulse;
        }
        transform.set_if_neq(ui::UiTransform{{}, glm::vec2(scale), 0.0f});

        if (knob.state == ArtState::Ready) {
            // Clears the plain colour, which would otherwise show behind the knob.
            background.set_if_neq(ui::BackgroundColor{ui::transparent});
            if (!shows_image(as_pointer(art.sharp), image.get().image, knob.image)) {
                image->image = knob.image;
            }
            // The same fill drives the knob's tint and the plain colour, so art that arrives in
            // the middle of a fade carries on from the same point.
            const ui::Color tint = glm::mix(combo_look::knob_unlit, ui::white, next.fill);
            if (image.get().color != tint) {
                image->color = tint;
            }
        } else {
            background.set_if_neq(ui::BackgroundColor{
                glm::mix(combo_look::plain_unlit, combo_look::plain_lit, next.fill)});
        }
    }
    // Has to follow the pip loop, which settles `is_any_lit` for this frame.
    for (auto [row, visibility] : widgets.rows) {
        show(visibility, shown > 0 || is_any_lit);
    }
}

void update_runes(NonSend<online::NetState> net, Res<Target> target, Res<Focus> focus,
                  OptRes<Content> content, RuneArt art, RuneWidgets widgets) {
    const std::optional<TimedView> timed =
        timed_view(*net, target->unit, focus->unit, pack_of(content));
    if (!timed) {
        return;
    }
    const FrameView& view = timed->view;
    const double now = timed->now;
    const std::uint32_t refresh = rune_refresh_ticks(*timed->pack);
    // Null for an absent unit or an index past its runes. The pointer leads into the unit's own
    // list, so it is used within this call and not kept.
    const auto rune_of = [&](FrameSubject subject, std::size_t index) -> const protocol::Rune* {
        const protocol::UnitState* unit = view.unit_of(subject);
        return unit != nullptr && index < unit->runes.size() ? &unit->runes[index] : nullptr;
    };

    for (auto [row, node, visibility] : widgets.rows) {
        const protocol::UnitState* unit = view.unit_of(row.subject);
        const bool has_runes = unit != nullptr && !unit->runes.empty();
        // `None` also takes the row out of the layout, so a unit without runes leaves no gap;
        // visibility alone would keep the space.
        const ui::Display display = has_runes ? ui::Display::Flex : ui::Display::None;
        if (node.get().display != display) {
            node->display = display;
        }
        show(visibility, has_runes);
    }

    // NOTE: the image cache is a memo nobody watches; four lookups a frame.
    Icons& cache = art.icons.bypass_change_detection();
    std::array<ImageAnswer, rune_look::textures.size()> textures{};
    for (std::size_t i = 0; i < textures.size(); ++i) {
        textures[i] = load_cached_image(cache, as_pointer(art.source), rune_look::textures[i]);
    }
    for (auto [icon, background, image] : widgets.icons_of) {
        const protocol::Rune* rune = rune_of(icon.subject, icon.index);
        const RuneLook look =
            rune != nullptr
                ? RuneLook{rune_look_index(*rune), rune_fraction(*rune, now, refresh) <= 0.0f}
                : RuneLook{};
        // The null texture is what tells `paint_rune` that the cell has no rune; the default look
        // passed with it is not read.
        paint_rune(look, rune != nullptr ? &textures[look.index] : nullptr, as_pointer(art.sharp),
                   background, image);
    }

    for (auto [sweep, gradient] : widgets.sweeps) {
        // NOTE: the wire marks no rune as shown without a sweep, so every rune that comes
        // back sweeps.
        const protocol::Rune* rune = rune_of(sweep.subject, sweep.index);
        // A cell without a rune gets the fraction of a ready one, which clears a sweep left by the
        // unit shown before.
        const float fraction = rune != nullptr ? rune_fraction(*rune, now, refresh) : 0.0f;
        if (!is_cooldown_sweep(gradient.get().gradients, fraction, sweep_look::dark_tint)) {
            write_cooldown_sweep(gradient->gradients, fraction, sweep_look::dark_tint);
        }
    }
}

namespace {

/// The rune's texture and colour: its kind's, or the death rune's.
std::size_t rune_look_index(const protocol::Rune& rune) noexcept {
    // Tested before the kind: a rune turned into a death rune keeps its own kind, which would
    // otherwise pick the look.
    if (rune.second) {
        return 3;
    }
    switch (rune.kind) {
        case protocol::RuneKind::Blood:
            return 0;
        case protocol::RuneKind::Frost:
            return 1;
        case protocol::RuneKind::Unholy:
            break;
    }
    return 2;
}

/// Paints a rune cell: its texture when there is one (`texture` ready), else its plain colour;
/// a cell without a rune (`texture` null) is cleared, so a rune of the unit shown before does
/// not linger in it.
void paint_rune(RuneLook look, const ImageAnswer* texture, const SharpImages* sharp,
                Mut<ui::BackgroundColor>& background, Mut<ui::ImageNode>& image) {
    if (texture == nullptr) {
        background.set_if_neq(ui::BackgroundColor{ui::transparent});
        // Tested first, so that a cell already empty is not marked as changed each frame.
        if (image.get().image.is_valid()) {
            image->image = {};
        }
        return;
    }
    if (texture->state != ArtState::Ready) {
        ui::Color color = rune_look::colors[look.index];
        // The plain colour shows a recharging rune by its alpha, the texture further down by a
        // darker tint.
        color.a = look.is_ready ? 1.0f : rune_look::recharging_alpha;
        background.set_if_neq(ui::BackgroundColor{color});
        return;
    }
    background.set_if_neq(ui::BackgroundColor{ui::transparent});
    if (!shows_image(sharp, image.get().image, texture->image)) {
        image->image = texture->image;
    }
    const ui::Color tint = look.is_ready ? ui::white : rune_look::recharging;
    if (image.get().color != tint) {
        image->color = tint;
    }
}

void show(Mut<Visibility>& visibility, bool is_shown) {
    // `Inherited` rather than forced visible, so that a row stays hidden while the frame it sits
    // in is hidden.
    visibility.set_if_neq(
        Visibility{is_shown ? Visibility::Mode::Inherited : Visibility::Mode::Hidden});
}

}  // namespace

}  // namespace vornhall::play
