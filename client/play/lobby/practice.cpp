/*
 * Runs the town's practice dialog, where the player picks a bracket, the foes' classes and an
 * arena for a fight against bots. The choices live in the PracticeDialog resource: option buttons
 * write to it, and show_practice_dialog makes the window follow it. The window is built in two
 * stages, a shell with an empty column and then the column's content, which is rebuilt whenever
 * the resource changes. start turns the choices into settings, hands them to the live session and
 * records that the player is joining.
 */
#include "client/play/lobby/practice.hpp"

#include <algorithm>

#include "engine/ui/decoration.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/text.hpp"

#include "client/base/states.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/menu/menu.hpp"
#include "client/play/shared/class_color.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"
#include "client/toolkit/window.hpp"
#include "protocol/texts.hpp"
#include "session/requests.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace ecs;
using protocol::Bracket;

namespace practice {

namespace {

namespace look {
inline constexpr ui::Color panel = ui::srgba(0.035f, 0.035f, 0.045f, 1.0f);
inline constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
inline constexpr ui::Color section = ui::srgba(0.85f, 0.83f, 0.76f, 1.0f);
inline constexpr ui::Color host_title = ui::srgba(0.8f, 0.88f, 0.8f, 1.0f);
inline constexpr ui::Color selected_fill = ui::srgba(0.3f, 0.24f, 0.05f, 0.9f);
inline constexpr ui::Color selected_border = ui::srgba(0.62f, 0.5f, 0.25f, 1.0f);
inline constexpr ui::Color option_fill = ui::srgba(0.12f, 0.1f, 0.08f, 0.95f);
inline constexpr ui::Color option_border = ui::srgba(0.5f, 0.48f, 0.42f, 1.0f);
}  // namespace look

constexpr std::string_view speech =
    "My bots don't tire and don't hold grudges. Pick a fight, and we'll see what you've "
    "learned.";

/// An option button (bracket, foe or arena) of `width` (none: at least 56 px) under `parent`,
/// with its label; `on_press` writes the choice.
template <class F>
Entity spawn_option(Commands& cmds, Entity parent, std::string_view label, ui::Color color,
                    bool selected, std::optional<float> width, F on_press) {
    ui::Node node;
    node.min_width = ui::px(56);
    if (width) {
        node.width = ui::px(*width);
    }
    node.padding = ui::UiRect::axes(ui::px(14), ui::px(7));
    node.border = ui::UiRect::all(ui::px(1));
    node.justify_content = ui::JustifyContent::Center;
    node.align_items = ui::AlignItems::Center;
    const Entity button =
        cmds.spawn(node, UiButton{}, Carved{selected},
                   ui::BackgroundColor{selected ? look::selected_fill : look::option_fill},
                   ui::BorderColor::all(selected ? look::selected_border : look::option_border))
            .set_parent(parent)
            .observe([on_press](Trigger<Clicked>, ResMut<PracticeDialog> dialog) mutable {
                // The mutable dereference marks the dialog changed even if the same option is
                // pressed again, so the column is rebuilt and this button replaced. Callers
                // capture by value, as `on_press` outlives the call that spawned it.
                on_press(*dialog);
            })
            .id();
    spawn_label(cmds, button, label, 15.0f, color);
    return button;
}

void spawn_shell(Commands& cmds, const PracticeDialog& dialog);
void spawn_content(Commands& cmds, Entity column, const PracticeDialog& dialog,
                   const content::Pack& pack);

}  // namespace

// --- Plugin ---

void PracticePlugin::build(App& app) const {
    app.init_resource<PracticeDialog>();
    app.add_systems(OnEnter{AppState::Town}, reset_practice_dialog);
    // Start is spawned without a refusal, so the queue check is chained after the window's system
    // to set one.
    app.add_systems(Update, chain(show_practice_dialog, block_start_while_queued)
                                .run_if(in_state(AppState::Town)));
}

// --- Operations ---

std::size_t foe_slots(Bracket bracket) noexcept {
    // The cases give the number of entries of `foes` in use, counted from the front. The return
    // after the switch is reached just by a value matching none of the cases.
    switch (bracket) {
    case Bracket::OneVsOne:
        return 1;
    case Bracket::TwoVsTwo:
        return 2;
    case Bracket::ThreeVsThree:
        return 3;
    case Bracket::SoloShuffle:
        return 2;
    }
    return 2;
}

// Callers take remainders by this count and keep it in a byte. An empty pack therefore gives 1,
// not 0, and 300 classes give 255, where a plain cast would give 44.
std::uint8_t clamped_class_count(const content::Pack& pack) noexcept {
    return static_cast<std::uint8_t>(std::clamp<std::size_t>(pack.classes.size(), 1, 255));
}

std::uint8_t next_class(std::uint8_t value, std::uint8_t count) noexcept {
    // The remainder first pulls an out-of-range value back, then the step wraps: with 3 classes, 1
    // goes to 2, 2 goes to 0, and 7 counts as 1 and goes to 2.
    const unsigned n = std::max<unsigned>(count, 1);
    const unsigned next = value % n + 1;
    return static_cast<std::uint8_t>(next == n ? 0 : next);
}

std::uint8_t previous_class(std::uint8_t value, std::uint8_t count) noexcept {
    const unsigned n = std::max<unsigned>(count, 1);
    // Tests for 0 before subtracting, since an unsigned 0 - 1 would wrap: with 3 classes, 0 goes
    // to 2 and 7 counts as 1 and goes to 0.
    const unsigned at = value % n;
    return static_cast<std::uint8_t>(at == 0 ? n - 1 : at - 1);
}

// Takes the same remainder as spawn_content, so the foes sent are the ones displayed. With 4
// classes, a two-slot bracket and foes starting 5, 2, the picks are 1, 2; a third choice stays in
// the dialog unsent.
PracticeSettings practice_settings(const PracticeDialog& dialog, std::uint8_t hero,
                                   std::uint8_t class_count) {
    const unsigned n = std::max<unsigned>(class_count, 1);
    PracticeSettings settings;
    settings.bracket = dialog.bracket;
    for (std::size_t slot = 0; slot < foe_slots(dialog.bracket); ++slot) {
        settings.picks.push_back(static_cast<std::uint8_t>(dialog.foes[slot] % n));
    }
    settings.hero = hero;
    if (dialog.zizor != random_arena) {
        settings.map = protocol::MapIndex{dialog.zizor};
    }
    return settings;
}

// --- Systems ---

void reset_practice_dialog(ResMut<PracticeDialog> dialog) { dialog->shown = false; }

void show_practice_dialog(ResMut<PracticeDialog> dialog, Res<Content> content,
                          Query<Entity, With<Dialog>> roots,
                          Query<Entity, const Children*, With<Fields>> fields, Commands cmds) {
    if (content.get().pack == nullptr) {
        return;
    }
    // Reads through get() so that drawing doesn't mark the dialog changed, which would make the
    // column rebuild on every run.
    show_practice_window(cmds, dialog.get(), dialog.is_changed(), *content.get().pack, roots,
                         fields);
}

void block_start_while_queued(Res<QueueState> queue,
                              Query<const Parent&, With<StartLabel>> labels,
                              Query<UiButton&> buttons) {
    const std::optional<std::string_view> refusal =
        queue.get().is_idle() ? std::nullopt : std::optional{leave_queue_first};
    // Comparing before the mutable access keeps a button whose refusal is already right from being
    // marked changed each frame.
    for (const Parent& parent : labels) {
        if (Maybe<Mut<UiButton>> button = buttons.get(parent.entity);
            button && button->get().disabled != refusal) {
            (*button)->disabled = refusal;
        }
    }
}

// Brings the window into line with the dialog over several runs: hidden removes it, no window
// spawns the shell, an empty column gets its content, and a filled one is rebuilt just when
// `changed` is set.
void show_practice_window(Commands& cmds, const PracticeDialog& dialog, bool changed,
                          const content::Pack& pack, const Query<Entity, With<Dialog>>& roots,
                          const Query<Entity, const Children*, With<Fields>>& fields) {
    if (!dialog.shown) {
        for (const Entity root : roots) {
            cmds.entity(root).despawn();
        }
        return;
    }
    std::optional<std::pair<Entity, const Children*>> column;
    std::size_t columns = 0;
    for (auto [entity, children] : fields) {
        column = std::pair{entity, children};
        ++columns;
    }
    // Spawns are queued, so a new shell's column can't be found in this same call; a later run
    // fills it. Testing the roots avoids a second window meanwhile.
    if (columns != 1) {
        if (roots.is_empty()) {
            spawn_shell(cmds, dialog);
        }
        return;
    }
    const auto [entity, children] = *column;
    // An empty column is filled regardless of `changed`, because the change that opened the window
    // may have been seen on the earlier run that spawned the shell.
    const bool filled = children != nullptr && !children->empty();
    if (filled && !changed) {
        return;
    }
    cmds.entity(entity).despawn_descendants();
    spawn_content(cmds, entity, dialog, pack);
}

// --- One-shot actions ---

void open(ResMut<PracticeDialog> dialog) {
    // Acts as a toggle, so running it with the window up closes it. Dropping the host gives the
    // plain "Practice" title on the next opening.
    dialog->shown = !dialog.get().shown;
    dialog->host.reset();
}

void open_for(In<PracticeHost> host, ResMut<PracticeDialog> dialog) {
    dialog->shown = true;
    dialog->host = std::move(*host);
}

void cancel(ResMut<PracticeDialog> dialog, ResMut<menu::WorldDialog> world_dialog) {
    dialog->shown = false;
    // With a host, the world dialog is asked to close as well. The host itself stays in the
    // resource until open drops it or open_for replaces it.
    if (dialog.get().host) {
        world_dialog->close_request = 1;
    }
}

void close_hosted(ResMut<PracticeDialog> dialog) {
    // Leaves a window opened without a host alone, and the test of `shown` avoids marking an
    // already hidden dialog as changed.
    if (dialog.get().host && dialog.get().shown) {
        dialog->shown = false;
    }
}

void start(NonSendMut<online::NetState> net, OptRes<account::Session> session,
           OptRes<Roster> roster, Res<Content> content, PracticeDialogs dialogs,
           PracticeSteps steps) {
    // Checked here as well as by the disabled button, which covers just the queue. A refused start
    // changes nothing, so the window stays open.
    if (steps.joining.get().kind || !steps.queue.get().is_idle() || content.get().pack == nullptr) {
        return;
    }
    const content::Pack& pack = *content.get().pack;
    const auto hero = find_hero_to_play(as_pointer(session), as_pointer(roster), pack);
    if (!hero) {
        return;
    }
    // Bypasses change detection so that a failed attempt doesn't mark the network state changed;
    // set_changed below does so once practice has been requested.
    session::GameSession* live = online::live_session(net.bypass_change_detection());
    if (live == nullptr || !live->welcome) {
        return;
    }
    session::start_practice(
        *live, practice_settings(dialogs.dialog.get(), hero->second, clamped_class_count(pack)));
    net.set_changed();
    steps.playing_as->class_name = hero->first;
    steps.not_let_in->text.reset();
    steps.joining->kind = JoinKind::Practice;
    // Hides the window but leaves the choices in place, so the next opening offers the same fight.
    dialogs.dialog->shown = false;
    if (dialogs.dialog.get().host) {
        dialogs.world_dialog->close_request = 1;
    }
}

namespace {

void spawn_shell(Commands& cmds, const PracticeDialog& dialog) {
    // Ignoring the pointer lets clicks beside the panel through to what lies beneath. Leaving the
    // town removes the window with its root.
    const Entity root = cmds.spawn(town_dialog_root_node(), Dialog{}, ui::GlobalZIndex{30},
                                   ui::Pickable::ignore(), DespawnOnExit<AppState>{AppState::Town},
                                   Name{"practice window"})
                            .id();

    ui::Node panel_node;
    panel_node.flex_direction = ui::FlexDirection::Column;
    panel_node.align_items = ui::AlignItems::Center;
    panel_node.min_width = ui::px(400);
    panel_node.padding = ui::UiRect{ui::px(28), ui::px(28), ui::px(30), ui::px(18)};
    const Entity panel = cmds.spawn(panel_node, ui::BackgroundColor{look::panel}, Backdrop{30.0f},
                                    Appear::scale(0.97f, 0.12f, 0.08f),
                                    Name{"practice window panel"})
                             .set_parent(root)
                             .id();
    cmds.entity(spawn_close_button(cmds, panel, "close practice window"))
        .observe([](Trigger<Clicked>, Commands queue) { queue.run_system_cached(cancel); });
    spawn_dialog_frame(ChildSpawner{panel, cmds}, dialog.host ? dialog.host->name : "Practice");
    if (dialog.host && dialog.host->portrait) {
        spawn_gold_frame(panel, cmds, *dialog.host->portrait);
    }
    ui::Node column_node;
    column_node.flex_direction = ui::FlexDirection::Column;
    column_node.align_items = ui::AlignItems::Center;
    column_node.row_gap = ui::px(10);
    // Spawned empty: show_practice_window finds the column by `Fields` and fills it on a later
    // run. Title and portrait lie outside it and aren't redrawn with the choices.
    cmds.spawn(column_node, Fields{}, Name{"practice fields"}).set_parent(panel);
}

void spawn_host_lines(Commands& cmds, Entity column, const PracticeHost& host) {
    spawn_label(cmds, column, host.title, 13.0f, look::host_title);
    ui::Node holder_node;
    holder_node.max_width = ui::px(420);
    const Entity holder = cmds.spawn(holder_node).set_parent(column).id();
    spawn_parchment(cmds, holder, speech, "practice speech");
}

void spawn_content(Commands& cmds, Entity column, const PracticeDialog& dialog,
                   const content::Pack& pack) {
    if (dialog.host) {
        spawn_host_lines(cmds, column, *dialog.host);
    }

    ui::Node bracket_row_node;
    // Minus one lets neighbouring 1 px borders overlap, so the three buttons share single lines
    // between them.
    bracket_row_node.column_gap = ui::px(-1);
    const Entity bracket_row = cmds.spawn(bracket_row_node).set_parent(column).id();
    for (const Bracket bracket : {Bracket::OneVsOne, Bracket::TwoVsTwo, Bracket::ThreeVsThree}) {
        spawn_option(cmds, bracket_row, protocol::bracket_name(bracket), look::gold,
                     dialog.bracket == bracket, 84.0f,
                     [bracket](PracticeDialog& d) { d.bracket = bracket; });
    }

    spawn_label(cmds, column, "Against", 13.0f, look::section);
    ui::Node foes_node;
    foes_node.flex_direction = ui::FlexDirection::Column;
    foes_node.row_gap = ui::px(4);
    const Entity foes = cmds.spawn(foes_node).set_parent(column).id();
    const std::uint8_t n = clamped_class_count(pack);
    for (std::size_t slot = 0; slot < foe_slots(dialog.bracket); ++slot) {
        ui::Node row_node;
        row_node.column_gap = ui::px(6);
        const Entity row = cmds.spawn(row_node).set_parent(foes).id();
        // The remainder is below `n`, so `entry` is null just for a pack without classes: n is
        // then 1, the index 0, and the slot shows "?".
        const std::size_t index = dialog.foes[slot] % n;
        const content::ClassEntry* entry =
            index < pack.classes.size() ? &pack.classes[index] : nullptr;
        const auto step_back = [slot, n](PracticeDialog& d) {
            d.foes[slot] = previous_class(d.foes[slot], n);
        };
        const auto step_on = [slot, n](PracticeDialog& d) {
            d.foes[slot] = next_class(d.foes[slot], n);
        };
        spawn_option(cmds, row, "\u2039", look::gold, false, std::nullopt, step_back);
        spawn_option(cmds, row, entry != nullptr ? std::string_view(entry->name) : "?",
                     entry != nullptr ? class_color(entry->id) : look::section, false, 150.0f,
                     step_on);
        spawn_option(cmds, row, "\u203a", look::gold, false, std::nullopt, step_on);
    }

    spawn_label(cmds, column, "Zizor", 13.0f, look::section);
    ui::Node grid_node;
    grid_node.flex_wrap = ui::FlexWrap::Wrap;
    // NOTE: a definite width, so the wrapped lines are measured at the width they take.
    grid_node.width = ui::px(516);
    // Three options of 168 px and two gaps of 6 px come to 504 + 12 = 516, so a line holds exactly
    // three.
    grid_node.row_gap = ui::px(6);
    grid_node.column_gap = ui::px(6);
    grid_node.justify_content = ui::JustifyContent::Center;
    const Entity grid = cmds.spawn(grid_node).set_parent(column).id();
    spawn_option(cmds, grid, "Random", look::gold, dialog.zizor == random_arena, 168.0f,
                 [](PracticeDialog& d) { d.zizor = random_arena; });
    for (const std::uint8_t arena : offered_arenas) {
        // Offered arenas are indices into the pack's maps; one the pack lacks is left out, so a
        // pack with 4 maps can show indices 0 to 3.
        if (arena >= pack.maps.size()) {
            continue;
        }
        spawn_option(cmds, grid, pack.maps[arena].name, look::gold, dialog.zizor == arena, 168.0f,
                     [arena](PracticeDialog& d) { d.zizor = arena; });
    }

    ui::Node bottom_node;
    bottom_node.column_gap = ui::px(6);
    const Entity bottom = cmds.spawn(bottom_node).set_parent(column).id();
    ui::Node start_node;
    start_node.padding = ui::UiRect::axes(ui::px(22), ui::px(8));
    start_node.border = ui::UiRect::all(ui::px(1));
    start_node.justify_content = ui::JustifyContent::Center;
    start_node.align_items = ui::AlignItems::Center;
    const Entity start_button =
        cmds.spawn(start_node, UiButton{}, Carved{true}, ui::BackgroundColor{look::option_fill},
                   ui::BorderColor::all(look::selected_border), Name{"start practice"})
            .set_parent(bottom)
            .observe([](Trigger<Clicked>, Commands queue) { queue.run_system_cached(start); })
            .id();
    // The marker lets block_start_while_queued find the button through this label's parent, so the
    // label must stay a direct child of it.
    spawn_label(cmds, start_button, "Start Practice", 16.0f, look::gold).insert(StartLabel{});
}

}  // namespace

}  // namespace practice

}  // namespace vornhall::play
