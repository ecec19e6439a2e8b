/*
 * Puts up a column of three texts once, hidden, and afterwards changes only its visibility,
 * wording and alpha. Marker components join the two halves: the spawn attaches them, and the
 * per-frame system finds its nodes through them. That system first decides from the time of death
 * and the newest snapshot whether to show anything, then derives the fade, the hint and the recap
 * from shared state that it only reads. The hint's wording comes from a plain function that
 * touches no UI.
 */
#include "client/play/death/death_notice.hpp"

#include <algorithm>
#include <cstdint>
#include <variant>

#include <fmt/format.h>

#include "engine/ui/color.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"

#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/death/death.hpp"
#include "client/play/death/recap.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "protocol/snapshot.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace ecs;
using Mode = transform::Visibility::Mode;

namespace {

// The alpha in the three text colours holds only until the first shown frame, because `faded`
// replaces it. The shadow's 0.9 is set at the spawn and is not written again here.
constexpr ui::Color title_colour = ui::srgba(0.9f, 0.12f, 0.08f, 1.0f);
constexpr ui::Color hint_colour = ui::srgba(1.0f, 1.0f, 1.0f, 1.0f);
constexpr ui::Color recap_colour = ui::srgba(0.85f, 0.83f, 0.78f, 1.0f);
constexpr ui::Color shadow_colour = ui::srgba(0.0f, 0.0f, 0.0f, 0.9f);

bool is_fight_over(const session::GameSession& session);
ui::Color faded(ui::Color colour, float alpha) noexcept;
std::string recap_text(const Recap* recap);
std::string watching_line(std::string_view name);

}  // namespace

std::string death_hint(const session::GameSession* session, std::optional<std::uint16_t> watched) {
    if (!watched) {
        // Picking a teammate is suggested only while at least one is alive to be picked; without a
        // session the short line is used.
        if (session != nullptr && !living_teammates(*session).empty()) {
            return "You walk as a ghost. Press a party frame to watch a teammate.";
        }
        return "You walk as a ghost.";
    }
    const protocol::RosterEntry* entry =
        session != nullptr ? detail::roster_entry(*session, *watched) : nullptr;
    if (entry != nullptr) {
        return watching_line(entry->name);
    }
    // An id with no roster entry, or a missing session, still gets a name: watching 12 reads
    // "Watching Unit 12. Move to walk as a ghost again."
    return watching_line(fmt::format("Unit {}", *watched));
}

void spawn_death_notice(Commands cmds) {
    ui::Node root;
    root.position_type = ui::PositionType::Absolute;
    root.top = ui::percent(30);
    // The root spans the whole width so that centring its children centres them on the screen. A
    // strip that wide would lie over other UI, hence the ignored picking on it and on each text.
    root.width = ui::percent(100);
    root.flex_direction = ui::FlexDirection::Column;
    root.align_items = ui::AlignItems::Center;
    root.row_gap = ui::px(6);
    const Entity notice = cmds.spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{"death notice"},
                                     root, DeathNotice{}, transform::Visibility{Mode::Hidden},
                                     ui::Pickable::ignore())
                              .id();
    cmds.spawn(Name{"death title"}, DeathTitle{}, ui::Text{"You died"},
               ui::TextFont{{}, 52.0f, ui::FontWeight::Normal}, ui::TextColor{title_colour},
               ui::TextShadow{shadow_colour, {3.0f, 3.0f}}, ui::Pickable::ignore())
        .set_parent(notice);
    cmds.spawn(Name{"death hint"}, DeathHint{}, ui::Text{},
               ui::TextFont{{}, 15.0f, ui::FontWeight::Normal}, ui::TextColor{hint_colour},
               ui::TextShadow{shadow_colour, {1.0f, 1.0f}}, ui::Pickable::ignore())
        .set_parent(notice);
    ui::Node recap_node;
    recap_node.margin.top = ui::px(10);
    cmds.spawn(Name{"death recap"}, DeathRecap{}, recap_node, ui::Text{},
               ui::TextFont{{}, 13.0f, ui::FontWeight::Normal}, ui::TextColor{recap_colour},
               ui::TextLayout{ui::Justify::Center, ui::LineBreak::WordBoundary},
               ui::TextShadow{shadow_colour, {1.0f, 1.0f}}, ui::Pickable::ignore())
        .set_parent(notice);
}

// `Without<DeathHint>` keeps the hint and recap queries apart: both write text and colour, so they
// must not be able to match the same entity.
void show_death_notice(
    NonSend<online::NetState> net, Res<RealTime> real, Res<Spectating> spectating,
    OptRes<Recap> recap, Query<transform::Visibility&, With<DeathNotice>> roots,
    Query<ui::TextColor&, With<DeathTitle>> titles,
    Query<ui::Text&, ui::TextColor&, With<DeathHint>> hints,
    Query<ui::Text&, ui::TextColor&, With<DeathRecap>, Without<DeathHint>> recaps) {
    const session::GameSession* session = net->session ? &*net->session : nullptr;
    // A missing session does not hide the notice; only a missing death time or a snapshot that
    // says the fight is over does.
    const bool show =
        spectating->died_at && !(session != nullptr && is_fight_over(*session));
    for (Mut<transform::Visibility> visibility : roots) {
        visibility.set_if_neq(transform::Visibility{show ? Mode::Inherited : Mode::Hidden});
    }
    // Leaving here also protects the fade below, which reads `died_at` unchecked. The hidden texts
    // keep their last wording and alpha.
    if (!show) {
        return;
    }
    // The fade is linear: a death at 10.0 s seen at 10.6 s gives 0.6 / 1.2 = 0.5. From 1.2 s on it
    // stays at 1, so the colours stop changing.
    const float a = std::clamp(
        static_cast<float>((real->elapsed_secs() - *spectating->died_at) / notice_fade_seconds),
        0.0f, 1.0f);
    for (Mut<ui::TextColor> colour : titles) {
        colour.set_if_neq(ui::TextColor{faded(title_colour, a)});
    }
    if (!hints.is_empty()) {
        const std::string hint = death_hint(session, spectating->watched);
        for (auto [text, colour] : hints) {
            // The old text is read through `get()` and written through `->` only on a difference,
            // the same rule `set_if_neq` follows for the colours.
            if (text.get().value != hint) {
                text->value = hint;
            }
            colour.set_if_neq(ui::TextColor{faded(hint_colour, a)});
        }
    }
    if (!recaps.is_empty()) {
        const std::string lines = recap_text(recap ? &recap.get() : nullptr);
        for (auto [text, colour] : recaps) {
            if (text.get().value != lines) {
                text->value = lines;
            }
            colour.set_if_neq(ui::TextColor{faded(recap_colour, a)});
        }
    }
}

namespace {

/// The latest snapshot says the fight is over (phase 2).
bool is_fight_over(const session::GameSession& session) {
    const protocol::Snapshot* latest = session::newest_snapshot(session);
    // The order of the tests matters: the snapshot may be null and its phase may be absent, and
    // either case counts as not over.
    return latest != nullptr && latest->phase &&
           std::holds_alternative<protocol::phase::Over>(*latest->phase);
}

// Works on a copy and replaces the alpha instead of scaling it, so the constants stay intact and
// repeated fades do not add up.
ui::Color faded(ui::Color colour, float alpha) noexcept {
    colour.a = alpha;
    return colour;
}

/// The recap's lines, front first, one to a line.
std::string recap_text(const Recap* recap) {
    std::string text;
    if (recap == nullptr) {
        return text;
    }
    for (std::size_t i = 0; i < recap->lines.size(); ++i) {
        // The break goes before each line but the first, so the text does not end in an empty
        // line.
        if (i > 0) {
            text += '\n';
        }
        text += recap->lines[i].text;
    }
    return text;
}

std::string watching_line(std::string_view name) {
    return fmt::format("Watching {}. Move to walk as a ghost again.", name);
}

}  // namespace

}  // namespace vornhall::play
