/*
 * Fills the rows of aura icons on the unit frames. `list_frame_auras` turns a unit's auras into
 * the ordered list that a row shows, and a cell stands for one slot of that list, not for one
 * aura. `grow_aura_lines` adds cells when a list outgrows its row, `update_aura_icons` shows,
 * sizes and colours them, and `update_aura_overlays` writes sweep, countdown and stack count. All
 * of them derive their lists by the same rules, which is what keeps a slot number meaning the same
 * aura everywhere, including in the press handler that cancels a buff.
 */
#include "client/play/frames/frame_auras.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/frames/frame_tree.hpp"
#include "client/toolkit/cooldown_sweep.hpp"
#include "client/toolkit/ui.hpp"
#include "content/ticks.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

bool pops_on(FrameKind kind, bool harmful) noexcept;
bool hides_when_empty(FrameKind kind) noexcept;
float cell_size(FrameKind kind) noexcept;
float text_size(FrameKind kind) noexcept;
ui::Color border_of(const content::AuraEntry* entry, bool harmful) noexcept;
void spawn_aura_cell(Commands& cmds, Entity row, const AuraLine& line, std::size_t slot);
// Null both when the resource is absent and when it holds no pack yet, so callers have a single
// case to handle.
const content::Pack* pack_of(const OptRes<Content>& content) noexcept {
    return content && content->pack ? content->pack.get() : nullptr;
}
// `aura_look::never` as the end marks an aura without a time limit. Test this before doing
// arithmetic with `end`, which is then no real tick.
bool is_expiring(const protocol::UnitAura& aura) noexcept { return aura.end != aura_look::never; }

}  // namespace

// --- Lists ---

std::vector<protocol::UnitAura> frame_aura_list(const content::Pack& pack,
                                                const protocol::UnitState* unit, FrameKind kind,
                                                bool harmful, std::optional<std::uint16_t> own,
                                                UnknownContent* unknown) {
    // Allocates a new vector per call, which suits a single press; the systems that run each frame
    // use `list_frame_auras` with a kept vector instead.
    std::vector<protocol::UnitAura> listed;
    list_frame_auras(pack, unit, kind, harmful, own, unknown, listed);
    return listed;
}

void list_frame_auras(const content::Pack& pack, const protocol::UnitState* unit,
                      FrameKind kind, bool harmful, std::optional<std::uint16_t> own,
                      UnknownContent* unknown, std::vector<protocol::UnitAura>& listed) {
    // Clearing first keeps the vector's storage and makes a missing unit give an empty list rather
    // than the previous one.
    listed.clear();
    if (unit == nullptr) {
        return;
    }
    // An aura the pack has no entry for is dropped like a hidden one, so an id that appears in a
    // finished list had an entry in this pack.
    const auto is_listed = [&](const protocol::UnitAura& aura) {
        const content::AuraEntry* entry = checked_aura(pack, aura.aura, unknown);
        return entry != nullptr && !entry->hidden && entry->harmful == harmful;
    };
    // Decides which debuffs lead the row: on the player's frame those whose entry has a `dr`
    // value, on the others those cast by the local unit. Without a local unit nothing leads there,
    // and the server's order stands.
    const auto is_first = [&](const protocol::UnitAura& aura) {
        if (kind == FrameKind::Player) {
            const content::AuraEntry* entry = checked_aura(pack, aura.aura, nullptr);
            return entry != nullptr && entry->dr.has_value();
        }
        return own.has_value() && aura.source == *own;
    };
    // Only debuffs on these three frames are grouped; buffs and the other frames keep the server's
    // order.
    const bool is_sorted = harmful && (kind == FrameKind::Player || kind == FrameKind::Target ||
                                       kind == FrameKind::Focus);
    // NOTE: two passes keep each group in the server's order without a sort's buffer.
    for (const int pass : {0, 1}) {
        // Example for the target's debuffs with `own` = 1 and sources 2, 1, 3, 1: pass 0 takes the
        // second and fourth, pass 1 the first and third.
        for (const protocol::UnitAura& aura : unit->auras) {
            if (is_sorted && is_first(aura) != (pass == 0)) {
                continue;
            }
            // An unsorted list is complete after the first pass; going on would list its auras
            // twice.
            if (!is_sorted && pass == 1) {
                break;
            }
            if (is_listed(aura)) {
                listed.push_back(aura);
            }
        }
    }
}

// The most cells a row may grow to. Zero means that `grow_aura_lines` never spawns a cell for that
// frame.
std::size_t aura_row_capacity(FrameKind kind) noexcept {
    switch (kind) {
        case FrameKind::TargetOfTarget:
            return 0;
        case FrameKind::Focus:
        case FrameKind::Pet:
            return 12;
        default:
            return 24;
    }
}

// Shrinks the icons so that `count` of them fit in one row, counting the 2 px right margin set in
// `spawn_aura_cell`. With 28 px cells, 9 icons and a row 200 px wide, (200 - 18) / 252 of 28 is
// 20.2, floored to 20, and 9 * 22 = 198 fits. The cap at 1 keeps short rows at full size, and the
// lower bound on the divisor covers a count of 0.
float aura_icon_size(FrameKind kind, std::size_t count) noexcept {
    const float size = cell_size(kind);
    const float n = static_cast<float>(count);
    const float width = frame_sizes(kind).row_width();
    const float share = std::min(1.0f, (width - 2.0f * n) / std::max(size * n, 1.0f));
    return std::floor(share * size);
}

// Must run before the first `get` of a system run, or that run would be handed the auras of the
// one before. Entries are only marked stale, not removed, so their vectors keep their storage.
void AuraLists::begin_run() noexcept {
    for (Entry& entry : entries_) {
        entry.is_fresh = false;
    }
}

// Builds the list for a subject and side on the first request in a run and returns the same one to
// the other cells of that row. The key is the frame's subject rather than a unit, so a change of
// target is picked up by the next run's refill.
const std::vector<protocol::UnitAura>& AuraLists::get(const FrameView& view,
                                                      const content::Pack& pack,
                                                      FrameSubject subject, bool harmful,
                                                      UnknownContent* unknown) {
    auto found = std::ranges::find_if(entries_, [&](const Entry& entry) {
        return entry.subject == subject && entry.harmful == harmful;
    });
    if (found == entries_.end()) {
        entries_.push_back(Entry{subject, harmful, false, {}});
        found = std::prev(entries_.end());
    }
    if (!found->is_fresh) {
        // NOTE: written into the kept vector, whose storage is reused from run to run.
        list_frame_auras(pack, view.unit_of(subject), subject.kind, harmful, view.own, unknown,
                         found->auras);
        found->is_fresh = true;
    }
    return found->auras;
}

// --- Systems ---

void grow_aura_lines(NonSend<online::NetState> net, Res<Target> target, Res<Focus> focus,
                     OptRes<Content> content, ResMut<UnknownContent> unknown, Commands cmds,
                     Local<std::vector<protocol::UnitAura>> listed,
                     Query<Entity, AuraLine&, ui::Node&> lines) {
    // Without a timed view the rows are left as they are, neither hidden nor emptied.
    const std::optional<TimedView> timed =
        timed_view(*net, target->unit, focus->unit, pack_of(content));
    if (!timed) {
        return;
    }
    const FrameView& view = timed->view;
    for (auto [row, line, node] : lines) {
        const FrameSubject subject = line.get().subject;
        list_frame_auras(*timed->pack, view.unit_of(subject), subject.kind, line.get().harmful,
                         view.own, &unknown.bypass_change_detection(), *listed);
        const std::size_t count = listed->size();
        // Rows of the other frames are not touched here and keep the display they were given.
        if (hides_when_empty(subject.kind)) {
            const ui::Display display = count == 0 ? ui::Display::None : ui::Display::Flex;
            // The comparison reads through `get()`, and only a real change goes through `->`,
            // which marks the node as changed and would otherwise do so in each frame.
            if (node.get().display != display) {
                node->display = display;
            }
        }
        // A row only grows. With 5 auras and then 8, slots 5, 6 and 7 are added; back at 5, the
        // eight cells remain and `update_aura_icons` hides the last three. A list of 30 on the
        // player's frame stops at 24 cells.
        const std::size_t wanted = std::min(count, aura_row_capacity(subject.kind));
        if (wanted <= line.get().cells) {
            continue;
        }
        for (std::size_t slot = line.get().cells; slot < wanted; ++slot) {
            spawn_aura_cell(cmds, row, line.get(), slot);
        }
        // Recorded at once, because the spawns are only queued commands; the next run continues
        // from this count and does not add the same slots again.
        line->cells = wanted;
    }
}

void update_aura_icons(NonSend<online::NetState> net, Res<Target> target, Res<Focus> focus,
                       IconArt art, Res<Time> time, Commands cmds, Local<AuraLists> lists,
                       Query<Entity, const AuraIcon&, AuraShown&, Tip&, ui::Node&, ui::BorderColor&,
                             ui::ImageNode&, ui::UiTransform*>
                           cells) {
    const std::optional<TimedView> timed =
        timed_view(*net, target->unit, focus->unit, pack_of(art.content));
    if (!timed) {
        return;
    }
    const FrameView& view = timed->view;
    const content::Pack& pack = *timed->pack;
    const double now = timed->now;
    lists->begin_run();
    // NOTE: the image cache is a memo nobody watches.
    Icons& cache = art.icons.bypass_change_detection();
    const float dt = time->delta_secs();
    for (auto [cell, icon, shown, tip, node, border, image, transform] : cells) {
        const std::vector<protocol::UnitAura>& list = lists->get(
            view, pack, icon.subject, icon.harmful, &art.unknown.bypass_change_detection());
        const protocol::UnitAura* aura = icon.slot < list.size() ? &list[icon.slot] : nullptr;
        const content::AuraEntry* entry =
            aura != nullptr ? checked_aura(pack, aura->aura, nullptr) : nullptr;
        const bool is_own_buff = icon.subject.kind == FrameKind::Player && !icon.harmful;

        // The slot lies past the end of the list. Clearing `is_shown` matters beyond hiding the
        // cell: whatever aura lands here next then counts as new, even if it is the same one.
        if (aura == nullptr) {
            if (!tip.get().is_empty()) {
                tip.set_if_neq(Tip{});
            }
            if (node.get().display != ui::Display::None) {
                node->display = ui::Display::None;
            }
            if (shown.get().is_shown) {
                shown->is_shown = false;
            }
            continue;
        }
        const bool expires = is_expiring(*aura);
        // The tip offers cancelling under the conditions that `press_aura_icon` checks: a buff on
        // the player's own frame that is cancellable and has a time limit. Keep the two in step.
        tip.set_if_neq(Tip{tip::Aura{aura->aura,
                                     is_own_buff && entry != nullptr && entry->cancellable &&
                                         expires,
                                     expires ? std::optional(aura->end) : std::nullopt}});
        if (node.get().display != ui::Display::Flex) {
            node->display = ui::Display::Flex;
        }
        // Sized by the length of the whole list, so one aura more or less can resize all the shown
        // cells of the row.
        const ui::Val size = ui::px(aura_icon_size(icon.subject.kind, list.size()));
        if (node.get().width != size || node.get().height != size) {
            node->width = size;
            node->height = size;
        }
        border.set_if_neq(ui::BorderColor::all(border_of(entry, icon.harmful)));
        if (art.visuals) {
            const ImageAnswer answer =
                aura_icon_image(cache, as_pointer(art.source), *art.visuals, aura->aura);
            // Until the picture is ready the cell keeps the image it has; a later run asks again.
            if (answer.state == ArtState::Ready &&
                !shows_image(as_pointer(art.sharp), image.get().image, answer.image)) {
                image->image = answer.image;
            }
        }

        AuraShown next = shown.get();
        // A changed end counts as new, so refreshing an aura makes it pop again. The same goes for
        // a different aura that moves into this slot when the list shifts.
        const bool is_new =
            !next.is_shown || next.aura != aura->aura || next.ends != aura->end;
        next.is_shown = true;
        next.aura = aura->aura;
        next.ends = aura->end;
        if (is_new && pops_on(icon.subject.kind, icon.harmful)) {
            next.pop = aura_look::pop_secs;
        }
        // Runs in the same frame that started the pop, so the first drawn scale is already
        // slightly below the peak. The floor at 0 keeps the scale from falling under 1.
        next.pop = std::max(next.pop - dt, 0.0f);
        shown.set_if_neq(next);
        // Falls from 1.3 at the start of a pop to 1.0 at its end; halfway through it is 1.15.
        const float scale = 1.0f + 0.3f * next.pop / aura_look::pop_secs;
        const ui::UiTransform wanted{{}, glm::vec2(scale), 0.0f};
        if (transform) {
            transform.set_if_neq(wanted);
        } else if (next.pop > 0.0f) {
            cmds.entity(cell).insert(wanted);
        }

        float alpha = 1.0f;
        // `end` and `now` are in ticks, so the difference is divided to compare seconds. The
        // absolute cosine gives four pulses a second between 0.55 and 1: at 0 s the alpha is 1, at
        // 0.125 s it is 0.55, at 0.25 s it is 1 again.
        if (expires && (static_cast<double>(aura->end) - now) / content::ticks_per_second <
                           aura_look::blink_below_secs) {
            alpha = static_cast<float>(
                std::abs(std::cos(4.0 * std::numbers::pi * now / content::ticks_per_second)) *
                    0.45 +
                0.55);
        }
        // The small tolerance skips changes nobody could see and spares the image a write.
        if (std::abs(image.get().color.a - alpha) > 0.01f) {
            image->color.a = alpha;
        }
    }
}

void update_aura_overlays(NonSend<online::NetState> net, Res<Target> target, Res<Focus> focus,
                          OptRes<Content> content, ResMut<UnknownContent> unknown,
                          Local<AuraLists> lists, AuraOverlayWidgets widgets) {
    const std::optional<TimedView> timed =
        timed_view(*net, target->unit, focus->unit, pack_of(content));
    if (!timed) {
        return;
    }
    const FrameView& view = timed->view;
    const content::Pack& pack = *timed->pack;
    const double now = timed->now;
    lists->begin_run();
    UnknownContent* unknowns = &unknown.bypass_change_detection();
    // Null when the slot has no aura, which the three loops below treat as nothing to show. The
    // lists are this system's own, separate from those of `update_aura_icons`.
    const auto aura_at = [&](FrameSubject subject, bool harmful,
                             std::size_t slot) -> const protocol::UnitAura* {
        const std::vector<protocol::UnitAura>& list =
            lists->get(view, pack, subject, harmful, unknowns);
        return slot < list.size() ? &list[slot] : nullptr;
    };
    for (auto [sweep, gradient] : widgets.sweeps) {
        const protocol::UnitAura* aura = aura_at(sweep.subject, sweep.harmful, sweep.slot);
        float fraction = 0.0f;
        if (aura != nullptr && is_expiring(*aura)) {
            // The share of the duration still left, so the sweep shrinks to nothing. From tick
            // 1000 to 1300 at tick 1225 it is 75 / 300 = 0.25. A span of at least 1 avoids
            // dividing by zero when start and end coincide.
            const double span = std::max(static_cast<double>(aura->end) - aura->start, 1.0);
            fraction = static_cast<float>(
                std::clamp((static_cast<double>(aura->end) - now) / span, 0.0, 1.0));
        }
        if (!is_cooldown_sweep(gradient.get().gradients, fraction, sweep_look::dark_tint)) {
            write_cooldown_sweep(gradient->gradients, fraction, sweep_look::dark_tint);
        }
    }
    for (auto [time, text] : widgets.times) {
        const protocol::UnitAura* aura = aura_at(time.subject, time.harmful, time.slot);
        // Stays empty for a free slot or an aura without a time limit, which wipes a countdown
        // left by the slot's former aura. Time past the end reads as 0 until the server drops the
        // aura.
        std::string wanted;
        if (aura != nullptr && is_expiring(*aura)) {
            wanted = format_countdown(static_cast<float>(
                std::max((static_cast<double>(aura->end) - now) / content::ticks_per_second, 0.0)));
        }
        if (text.get().value != wanted) {
            text->value = std::move(wanted);
        }
    }
    for (auto [count, text] : widgets.stacks) {
        const protocol::UnitAura* aura = aura_at(count.subject, count.harmful, count.slot);
        // A single application shows no number. The string is only built when the digits differ,
        // so a steady count needs no new one.
        if (aura != nullptr && aura->stacks >= 2) {
            char digits[4];
            const auto written = fmt::format_to_n(digits, sizeof digits, "{}", aura->stacks);
            const std::string_view wanted(digits, written.size);
            if (text.get().value != wanted) {
                text->value = std::string(wanted);
            }
        } else if (!text.get().value.empty()) {
            text->value.clear();
        }
    }
}

void press_aura_icon(Trigger<ui::Pointer<ui::Press>> press, std::size_t slot,
                     NonSend<online::NetState> net, OptRes<Content> content,
                     OptResMut<online::PlayerIntent> intent) {
    // Comes before the checks, so a press with another button, or one that cancels nothing, does
    // not travel on to the row and frame behind the icon either.
    press.propagate(false);
    const session::GameSession* session = session_of(*net);
    if (press->event.button != ui::PointerButton::Secondary || session == nullptr || !content ||
        !content->pack || !intent) {
        return;
    }
    // Target and focus are left out because only the local unit's own buffs matter here.
    const FrameView view = frame_view(session, std::nullopt, std::nullopt);
    if (!view.own) {
        return;
    }
    // Must use the same frame kind and side as the icon's row, since the slot is only meaningful
    // in that list. It is rebuilt at the press, so the slot refers to the auras as they are now.
    const std::vector<protocol::UnitAura> buffs = frame_aura_list(
        *content->pack, view.unit(*view.own), FrameKind::Player, false, view.own, nullptr);
    if (slot >= buffs.size() || !is_expiring(buffs[slot])) {
        return;
    }
    const content::AuraEntry* entry = checked_aura(*content->pack, buffs[slot].aura, nullptr);
    if (entry == nullptr || !entry->cancellable) {
        return;
    }
    // The request names the aura's id, not its slot, which has no meaning outside this row.
    intent->action = protocol::Action{protocol::action::CancelAura{buffs[slot].aura}};
}

namespace {

bool pops_on(FrameKind kind, bool harmful) noexcept {
    return harmful && (kind == FrameKind::Player || kind == FrameKind::Target);
}

bool hides_when_empty(FrameKind kind) noexcept {
    return kind == FrameKind::Player || kind == FrameKind::Target || kind == FrameKind::Focus;
}

/// Bit 1 of the kind's number marks the small cells: the target's target, focus and pet.
float cell_size(FrameKind kind) noexcept {
    // The result hangs on the enumerators' numeric values, so renumbering `FrameKind` changes
    // sizes without any compile error.
    return (static_cast<unsigned>(kind) & 2u) != 0 ? 21.0f : 28.0f;
}

// Tests the same bit as `cell_size`, so that small cells get the small text; change both together.
float text_size(FrameKind kind) noexcept {
    return (static_cast<unsigned>(kind) & 2u) != 0 ? 11.0f : 12.0f;
}

// The order decides when several apply: a curse that is also dispellable gets the curse colour. A
// missing entry falls through to the plain harmful one.
ui::Color border_of(const content::AuraEntry* entry, bool harmful) noexcept {
    if (!harmful) {
        return aura_look::helpful;
    }
    if (entry != nullptr && entry->curse) {
        return aura_look::curse;
    }
    if (entry != nullptr && entry->dispellable) {
        return aura_look::dispellable;
    }
    return aura_look::harmful;
}

// Builds one cell with its three overlays. Each overlay carries the subject, slot and side itself,
// so `update_aura_overlays` finds its aura without looking up the parent.
void spawn_aura_cell(Commands& cmds, Entity row, const AuraLine& line, std::size_t slot) {
    const FrameKind kind = line.subject.kind;
    const float size = cell_size(kind);
    ui::Node style;
    style.width = ui::px(size);
    style.height = ui::px(size);
    style.margin.right = ui::px(2);
    style.border = ui::UiRect::all(ui::px(1));
    // Hidden until `update_aura_icons` finds an aura for the slot, so an empty cell never shows;
    // size and border are starting values which that system also replaces.
    style.display = ui::Display::None;
    const ui::Color border = line.harmful ? aura_look::harmful : aura_look::helpful;
    auto cell = cmds.spawn(style, AuraIcon{line.subject, slot, line.harmful}, AuraShown{},
                           Tip{}, ui::RelativeCursorPosition{}, ui::ImageNode{},
                           ui::BorderColor::all(border));
    cell.set_parent(row);
    // Only the player's own buffs can be cancelled, so no other cell listens for presses. The slot
    // is captured by value because the handler outlives this call.
    if (kind == FrameKind::Player && !line.harmful) {
        cell.observe([slot](Trigger<ui::Pointer<ui::Press>> press, NonSend<online::NetState> net,
                            OptRes<Content> content, OptResMut<online::PlayerIntent> intent) {
            press_aura_icon(press, slot, net, content, intent);
        });
    }
    const Entity id = cell.id();

    ui::Node sweep_style = full_size_node();
    // The overlays ignore the pointer, so hovering and pressing reach the cell beneath, which
    // holds the tip and the handler.
    cmds.spawn(sweep_style, ui::BackgroundGradient{}, ui::Pickable::ignore(),
               AuraSweep{line.subject, slot, line.harmful})
        .set_parent(id);

    const float text = text_size(kind);
    const ui::TextShadow shadow{ui::srgba(0.0f, 0.0f, 0.0f, 0.9f), {1.0f, 1.0f}};
    ui::Node time_style;
    // Absolute placement keeps the text out of the cell's layout, and the full width is what lets
    // it centre under the icon, 2 px below the lower edge.
    time_style.position_type = ui::PositionType::Absolute;
    time_style.left = ui::px(0);
    time_style.bottom = ui::px(-2);
    time_style.width = ui::percent(100);
    cmds.spawn(time_style, ui::Text{std::string()},
               ui::TextFont{{}, text, ui::FontWeight::Normal}, ui::TextColor{ui::white}, shadow,
               ui::TextLayout{ui::Justify::Center, ui::LineBreak::NoWrap}, ui::Pickable::ignore(),
               AuraTime{line.subject, slot, line.harmful})
        .set_parent(id);

    ui::Node stack_style;
    stack_style.position_type = ui::PositionType::Absolute;
    stack_style.right = ui::px(1);
    stack_style.top = ui::px(-1);
    cmds.spawn(stack_style, ui::Text{std::string()},
               ui::TextFont{{}, text, ui::FontWeight::Normal}, ui::TextColor{ui::white}, shadow,
               ui::Pickable::ignore(), AuraStacks{line.subject, slot, line.harmful})
        .set_parent(id);
}


}  // namespace

}  // namespace vornhall::play
