/*
 * Tracks the player's staff rank, adds staff rows to player menus and runs the dialog that asks
 * for a length and a reason before a mute or ban. Server messages set `StaffRank`, from which
 * `staff_actions_for` picks the actions. A click on a row either sends a simple action over the
 * live session or fills `StaffDialog::open`. The dialog hangs on that optional: the key system may
 * empty it, then the widgets are built or removed to match it, then their looks are refreshed. The
 * confirm button and Enter both end in `confirm_staff_dialog`, which empties the optional before
 * it sends.
 */
#include "client/play/moderation/moderation.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/unicode.hpp"
#include "engine/input/input_state.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/focus.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text_input.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/ui.hpp"
#include "client/toolkit/window.hpp"
#include "session/requests.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

/// The reason fields with their editing state (the composition not yet committed).
using ReasonFields = Query<const ui::TextInput&, With<ReasonField>>;

void track_staff_rank(MessageReader<online::ServerEvent> events, ResMut<StaffRank> rank);
void staff_dialog_keys(ResMut<input::InputState> input, ResMut<StaffDialog> dialog,
                       OptResMut<toolkit::menu::MenuState> menu, NonSendMut<online::NetState> net,
                       ReasonFields fields);
void show_staff_dialog(Res<StaffDialog> dialog, Query<Entity, With<DialogRoot>> roots,
                       Local<std::optional<std::pair<std::string, StaffDialogKind>>> built,
                       Commands cmds);
void update_staff_dialog(Res<StaffDialog> dialog,
                         Query<const LengthChoice&, ui::BackgroundColor&> lengths,
                         Query<transform::Visibility&, With<ReasonHint>> hints,
                         Query<ui::TextColor&, const Parent&, With<ConfirmLabel>> labels,
                         Query<UiButton&> buttons, ReasonFields fields);
void close_staff_dialog(ResMut<StaffDialog> dialog, Query<Entity, With<DialogRoot>> roots,
                        Commands cmds);

/// A staff row: the player it acts on, its action and how its menu closes.
struct StaffRow {
    // An owned copy, because the row lives on after the view passed to `spawn_staff_actions` may
    // have ended.
    std::string name;
    StaffAction action = StaffAction::Info;
    // Null means that there is no menu to close; `run_staff_action` checks for it before queueing.
    CloseMenu close = nullptr;
};

/// A dialog button: the confirm button or "Cancel".
struct DialogButton {
    bool is_confirm = false;
};

void run_staff_action(Trigger<ui::Pointer<ui::Click>> click, Query<const StaffRow&> rows,
                      NonSendMut<online::NetState> net, ResMut<StaffDialog> dialog,
                      Commands cmds);
void keep_reason_focus(Trigger<ui::FocusedInput<input::KeyboardInput>> key,
                       Query<Entity, With<ReasonField>> fields, ResMut<ui::InputFocus> focus);
void choose_length(Trigger<ui::Pointer<ui::Click>> click, Query<const LengthChoice&> lengths,
                   ResMut<StaffDialog> dialog);
void press_dialog_button(Trigger<Clicked> pressed, Query<const DialogButton&> buttons,
                         ResMut<StaffDialog> dialog, NonSendMut<online::NetState> net,
                         ReasonFields fields);

void spawn_dialog(Commands& cmds, const OpenStaffDialog& open);
void spawn_dialog_button(Commands& cmds, Entity row, std::string_view label, bool is_confirm);
std::string reason_text(ReasonFields& fields);
void confirm_dialog_with(ResMut<StaffDialog>& dialog, std::string_view reason,
                         NonSendMut<online::NetState>& net);
bool is_escape_pressed(const input::InputState& input) noexcept;
bool is_enter_pressed(const input::InputState& input) noexcept;

}  // namespace

void ModerationPlugin::build(App& app) const {
    app.init_resource<StaffRank>().init_resource<StaffDialog>();
    // NOTE: the dialog takes Escape and Enter before the window keys and the game menu see
    // them, and its flag keeps them away from the chat input line.
    app.configure_sets(Update, sets(ModerationSet::Dialog)
                                   .before(WindowSet::Keys)
                                   .run_if(in_state(AppState::Lobby) || state_exists<InWorld>()));
    app.add_systems(Update, track_staff_rank)
        .add_systems(Update, chain(staff_dialog_keys, show_staff_dialog, update_staff_dialog)
                                 .in_set(ModerationSet::Dialog))
        .add_systems(OnExit{AppState::Lobby}, close_staff_dialog)
        .add_systems(OnExit{InWorld{}}, close_staff_dialog);
}

// --- Staff rank ---

StaffRank staff_rank_from(std::optional<bool> staff) noexcept {
    if (!staff) {
        return StaffRank{};
    }
    // False still means staff, with the limited actions. Only a missing value gives the default
    // rank, so the two must not be folded together.
    return StaffRank{*staff ? StaffRank::Level::Full : StaffRank::Level::Limited};
}

// --- Staff actions section ---

std::string_view staff_action_label(StaffAction action) noexcept {
    // The labels ending in dots belong to the actions that open the dialog, the same three for
    // which `simple_staff_action` returns nothing.
    switch (action) {
        case StaffAction::Info:
            return "Info";
        case StaffAction::Kick:
            return "Kick";
        case StaffAction::Mute:
            return "Mute...";
        case StaffAction::Unmute:
            return "Unmute";
        case StaffAction::Ban:
            return "Ban...";
        case StaffAction::BanWithIp:
            return "Ban with IP...";
        case StaffAction::GrantSupporter:
            return "Grant Supporter";
        case StaffAction::RevokeSupporter:
            return "Revoke Supporter";
    }
    return "";
}

// The spans point into static arrays, so callers may keep them. The order of the entries is the
// order of the rows in the menu.
std::span<const StaffAction> staff_actions_for(StaffRank rank) noexcept {
    using enum StaffAction;
    static constexpr std::array<StaffAction, 4> limited = {Mute, Unmute, GrantSupporter,
                                                           RevokeSupporter};
    static constexpr std::array<StaffAction, 8> full = {
        Info, Kick, Mute, Unmute, Ban, BanWithIp, GrantSupporter, RevokeSupporter};
    switch (rank.level) {
        case StaffRank::Level::Limited:
            return limited;
        case StaffRank::Level::Full:
            return full;
        case StaffRank::Level::None:
            break;
    }
    return {};
}

// An empty result tells `run_staff_action` that the action needs a length and a reason, and so the
// dialog. An action added to the enum has to be placed in one of the two groups here.
std::optional<protocol::StaffAction> simple_staff_action(StaffAction action) {
    namespace staff = protocol::staff;
    switch (action) {
        case StaffAction::Info:
            return staff::Info{};
        case StaffAction::Kick:
            return staff::Kick{};
        case StaffAction::Unmute:
            return staff::Unmute{};
        case StaffAction::GrantSupporter:
            return staff::GrantSupporter{};
        case StaffAction::RevokeSupporter:
            return staff::RevokeSupporter{};
        case StaffAction::Mute:
        case StaffAction::Ban:
        case StaffAction::BanWithIp:
            break;
    }
    return std::nullopt;
}

void spawn_staff_actions(Commands& cmds, Entity panel, std::string_view name,
                         std::span<const StaffAction> actions, CloseMenu close) {
    // Without this a player with no staff actions would see the separator and the "Moderation"
    // heading with nothing under them.
    if (actions.empty()) {
        return;
    }
    ui::Node separator;
    separator.height = ui::px(1);
    separator.margin = ui::UiRect::axes(ui::px(0), ui::px(2));
    cmds.spawn(separator, ui::BackgroundColor{menu_row_look::separator}, ui::Pickable::ignore(),
               Name{"moderation separator"})
        .set_parent(panel);
    spawn_label(cmds, panel, "Moderation", 11.0f, menu_row_look::header);
    for (const StaffAction action : actions) {
        spawn_menu_row_node(cmds, panel, staff_action_label(action))
            .insert(StaffRow{std::string(name), action, close})
            .observe(run_staff_action);
    }
}

void highlight_menu_row(Trigger<ui::Pointer<ui::Over>> over, Query<ui::BackgroundColor&> rows) {
    if (auto row = rows.get(over.target())) {
        // Written only when the colour differs, so a repeated event does not mark the background
        // as changed.
        row->set_if_neq(ui::BackgroundColor{menu_row_look::hovered});
    }
}

void unhighlight_menu_row(Trigger<ui::Pointer<ui::Out>> out, Query<ui::BackgroundColor&> rows) {
    if (auto row = rows.get(out.target())) {
        row->set_if_neq(ui::BackgroundColor{menu_row_look::plain});
    }
}

// Observed on the dialog's root, so a click inside the dialog or on its shade goes no further up.
void stop_click(Trigger<ui::Pointer<ui::Click>> click) { click.propagate(false); }

// Makes a row with its label and hover colours but no action. The returned commands let the caller
// add one, as `spawn_staff_actions` does with `StaffRow` and `run_staff_action`.
EntityCommands spawn_menu_row_node(Commands& cmds, Entity panel, std::string_view label) {
    ui::Node row_node;
    row_node.padding = ui::UiRect::axes(ui::px(6), ui::px(2));
    EntityCommands row = cmds.spawn(row_node, ui::BackgroundColor{menu_row_look::plain},
                                    Name{std::string(label)});
    row.set_parent(panel).observe(highlight_menu_row).observe(unhighlight_menu_row);
    spawn_label(cmds, row.id(), label, menu_row_look::label_size, ui::white);
    return row;
}

// --- Staff dialog ---

std::span<const LengthOption> lengths_of(StaffDialogKind kind) noexcept {
    // Both kinds of ban share one table. An index is only meaningful together with its kind: the
    // same number picks another length in the mute table.
    if (kind == StaffDialogKind::Mute) {
        return MUTE_LENGTHS;
    }
    return BAN_LENGTHS;
}

std::string_view dialog_label(StaffDialogKind kind) noexcept {
    switch (kind) {
        case StaffDialogKind::Mute:
            return "Mute";
        case StaffDialogKind::Ban:
            return "Ban";
        case StaffDialogKind::BanWithIp:
            return "Ban with IP";
    }
    return "";
}

std::string_view dialog_description(StaffDialogKind kind) noexcept {
    switch (kind) {
        case StaffDialogKind::Mute:
            return "No chatting; they still play.";
        case StaffDialogKind::Ban:
            return "Off the server, and no signing in (a guest's network too).";
        case StaffDialogKind::BanWithIp:
            return "As a ban, and nobody plays from their network.";
    }
    return "";
}

// Both bans become one message that differs in its last flag. For example `BanWithIp` with 3600
// and "spam" gives `Ban{3600, "spam", true}`, while `Ban` gives false there. An empty duration
// means permanent.
protocol::StaffAction dialog_action(StaffDialogKind kind, std::optional<std::uint64_t> duration,
                                    std::string reason) {
    if (kind == StaffDialogKind::Mute) {
        return protocol::staff::Mute{duration, std::move(reason)};
    }
    return protocol::staff::Ban{duration, std::move(reason), kind == StaffDialogKind::BanWithIp};
}

// The order of the checks decides what happens to the dialog. A blank reason returns first and
// leaves it open; after that it closes in any case, even when there is no live session and nothing
// is sent.
void confirm_staff_dialog(StaffDialog& dialog, std::string_view reason, online::NetState& net) {
    const std::string_view trimmed = trim_white_space(reason);
    if (trimmed.empty()) {
        return;
    }
    // Takes the dialog's contents and closes it in one step, so a second confirm, say Enter and a
    // click in the same frame, finds nothing open and sends nothing.
    const std::optional<OpenStaffDialog> open = std::exchange(dialog.open, std::nullopt);
    if (!open) {
        return;
    }
    const std::span<const LengthOption> lengths = lengths_of(open->kind);
    // NOTE: a length outside the table (set by hand) counts as permanent, as the last entry is.
    const std::optional<std::uint64_t> duration =
        open->length < lengths.size() ? lengths[open->length].seconds : std::nullopt;
    session::GameSession* live = online::live_session(net);
    if (live == nullptr) {
        return;
    }
    // `trimmed` only views the caller's text, so a string is made for the message; the spaces
    // around the reason are not sent.
    session::send_staff_action(*live, open->player,
                               dialog_action(open->kind, duration, std::string(trimmed)));
}

namespace {

void track_staff_rank(MessageReader<online::ServerEvent> events, ResMut<StaffRank> rank) {
    // Only the last relevant event of the batch counts. Titles followed by a close end in the
    // default rank, and a close followed by titles ends in the new session's rank.
    std::optional<StaffRank> newest;
    for (const online::ServerEvent& message : events.read()) {
        const session::SessionEvent& event = message.event;
        if (event.kind == session::event_kind::closed) {
            // A rank belongs to its session, so it falls back to the default when that session
            // closes.
            newest = StaffRank{};
            continue;
        }
        const auto* server = std::get_if<protocol::ServerMessage>(&event.payload);
        const auto* titles = server != nullptr ? std::get_if<protocol::Titles>(server) : nullptr;
        if (titles != nullptr) {
            newest = staff_rank_from(titles->staff);
        }
    }
    // Without news the rank stays as it was, and an equal rank is not written, so change detection
    // fires only for a real change.
    if (newest) {
        rank.set_if_neq(*newest);
    }
}

void staff_dialog_keys(ResMut<input::InputState> input, ResMut<StaffDialog> dialog,
                       OptResMut<toolkit::menu::MenuState> menu, NonSendMut<online::NetState> net,
                       ReasonFields fields) {
    const bool is_open = dialog.get().open.has_value();
    // Mirrored before the early return, so that the flag is also cleared on the first run after
    // the dialog has closed. When a key closes the dialog further down, the flag stays set for the
    // rest of that frame. It is written only when it differs.
    if (menu && menu.get().moderating != is_open) {
        menu->moderating = is_open;
    }
    if (!is_open) {
        return;
    }
    // NOTE: read through `get()` first, so that a frame without the keys marks nothing changed.
    if (is_escape_pressed(input.get())) {
        consume_key_press(*input, input::KeyCode::Escape, input::NamedKey::Escape);
        if (is_enter_pressed(input.get())) {
            consume_key_press(*input, input::KeyCode::Enter, input::NamedKey::Enter);
            consume_key_press(*input, input::KeyCode::NumpadEnter, input::NamedKey::Enter);
        }
        dialog->open.reset();
        return;
    }
    if (!is_enter_pressed(input.get())) {
        return;
    }
    // Both Enter keys are taken before the reason is looked at, so Enter on a blank reason leaves
    // the dialog open and still does not reach the systems after it.
    consume_key_press(*input, input::KeyCode::Enter, input::NamedKey::Enter);
    consume_key_press(*input, input::KeyCode::NumpadEnter, input::NamedKey::Enter);
    confirm_dialog_with(dialog, reason_text(fields), net);
}

void show_staff_dialog(Res<StaffDialog> dialog, Query<Entity, With<DialogRoot>> roots,
                       Local<std::optional<std::pair<std::string, StaffDialogKind>>> built,
                       Commands cmds) {
    // The key holds the player and the kind but not the length. Picking another length therefore
    // does not rebuild the widgets, which would throw away the reason typed so far.
    std::optional<std::pair<std::string, StaffDialogKind>> key;
    if (dialog->open) {
        key.emplace(dialog->open->player, dialog->open->kind);
    }
    // NOTE: widgets removed by `close_staff_dialog` while the key stayed are built again.
    const bool is_built = !roots.is_empty();
    // Nothing to do if the key is unchanged and either no dialog is wanted or its root is there. A
    // change from one player to another falls through: the old root goes and a new one is spawned.
    if (key == *built && (!key || is_built)) {
        return;
    }
    for (Entity root : roots) {
        cmds.entity(root).despawn();
    }
    *built = std::move(key);
    if (dialog->open) {
        spawn_dialog(cmds, *dialog->open);
    }
}

void update_staff_dialog(Res<StaffDialog> dialog,
                         Query<const LengthChoice&, ui::BackgroundColor&> lengths,
                         Query<transform::Visibility&, With<ReasonHint>> hints,
                         Query<ui::TextColor&, const Parent&, With<ConfirmLabel>> labels,
                         Query<UiButton&> buttons, ReasonFields fields) {
    if (!dialog->open) {
        return;
    }
    for (auto [choice, background] : lengths) {
        // The chosen look is worked out from `length` on each run, so `choose_length` only has to
        // store the index, and a preset length is highlighted without a click.
        const bool is_chosen = choice.index == dialog->open->length;
        background.set_if_neq(ui::BackgroundColor{is_chosen ? staff_dialog_look::chosen
                                                            : staff_dialog_look::unchosen});
    }
    // Trimmed as in `confirm_staff_dialog`, so a reason of spaces alone keeps the confirm button
    // disabled just as it would be refused there.
    const bool has_reason = !trim_white_space(reason_text(fields)).empty();
    using Mode = transform::Visibility::Mode;
    for (Mut<transform::Visibility> visibility : hints) {
        visibility.set_if_neq(transform::Visibility{has_reason ? Mode::Hidden : Mode::Inherited});
    }
    for (auto [colour, parent] : labels) {
        colour.set_if_neq(
            ui::TextColor{has_reason ? staff_dialog_look::gold : staff_dialog_look::grey});
        // The label sits directly under its button, so its parent is the button to enable or
        // disable. The "Cancel" label carries no `ConfirmLabel`, so that button stays usable
        // without a reason.
        if (auto button = buttons.get(parent.entity)) {
            // Edits a copy and compares it, so the button is marked changed only when its disabled
            // state really flips.
            UiButton next = button->get();
            next.disabled = has_reason ? std::nullopt : std::optional(no_reason_tip);
            button->set_if_neq(next);
        }
    }
}

void close_staff_dialog(ResMut<StaffDialog> dialog, Query<Entity, With<DialogRoot>> roots,
                        Commands cmds) {
    // Read through `get()` first, so that leaving a state with no dialog open does not mark the
    // resource changed.
    if (dialog.get().open) {
        dialog->open.reset();
    }
    for (Entity root : roots) {
        cmds.entity(root).despawn();
    }
}

/// A staff row's click: stopped for every button; the primary one closes the menu, then sends
/// the simple action (with a session) or opens the dialog with the kind's preset length.
void run_staff_action(Trigger<ui::Pointer<ui::Click>> click, Query<const StaffRow&> rows,
                      NonSendMut<online::NetState> net, ResMut<StaffDialog> dialog,
                      Commands cmds) {
    click.propagate(false);
    auto row = rows.get(click.target());
    if (!row || click->event.button != ui::PointerButton::Primary) {
        return;
    }
    if (row->close != nullptr) {
        // Queued rather than run on the spot, so the row can still be read below even if closing
        // the menu removes it.
        cmds.queue(row->close);
    }
    if (const std::optional<protocol::StaffAction> simple = simple_staff_action(row->action)) {
        // The lookup needs mutable access to the network state, which would mark it changed on
        // each click. The bypass avoids that, and the mark is set by hand only after something was
        // sent.
        if (session::GameSession* live = online::live_session(net.bypass_change_detection())) {
            session::send_staff_action(*live, row->name, *simple);
            net.set_changed();
        }
        return;
    }
    // Only the three dialog kinds get this far, so what is neither ban is a mute. The second value
    // is a zero-based index into `lengths_of` for the kind: 1 is the second entry, 3 the fourth.
    // Reordering a length table changes these presets.
    OpenStaffDialog open{row->name, 1, StaffDialogKind::Mute};
    if (row->action == StaffAction::Ban) {
        open = OpenStaffDialog{row->name, 3, StaffDialogKind::Ban};
    } else if (row->action == StaffAction::BanWithIp) {
        open = OpenStaffDialog{row->name, 1, StaffDialogKind::BanWithIp};
    }
    dialog->open = std::move(open);
}

/// Keys that reach the root come from a widget of the dialog that took the focus from the
/// reason field (a press on a button or the shade); the field takes it back before the frame's
/// text is edited.
void keep_reason_focus(Trigger<ui::FocusedInput<input::KeyboardInput>> key,
                       Query<Entity, With<ReasonField>> fields, ResMut<ui::InputFocus> focus) {
    key.propagate(false);
    for (Entity field : fields) {
        if (focus.get().entity != field) {
            focus.set_if_neq(ui::InputFocus{field, false});
        }
        // The dialog has a single reason field, so the first one found is enough. If it already
        // has the focus, nothing is written.
        return;
    }
}

void choose_length(Trigger<ui::Pointer<ui::Click>> click, Query<const LengthChoice&> lengths,
                   ResMut<StaffDialog> dialog) {
    // A click may still arrive at a length button after the dialog has closed but before its
    // widgets are gone, so `open` is checked before it is used below.
    if (click->event.button != ui::PointerButton::Primary || !dialog.get().open) {
        return;
    }
    if (auto choice = lengths.get(click.target())) {
        // Clicking the length already chosen writes nothing, so the dialog is not marked changed.
        if (dialog.get().open->length != choice->index) {
            dialog->open->length = choice->index;
        }
    }
}

void press_dialog_button(Trigger<Clicked> pressed, Query<const DialogButton&> buttons,
                         ResMut<StaffDialog> dialog, NonSendMut<online::NetState> net,
                         ReasonFields fields) {
    auto button = buttons.get(pressed.target());
    if (!button) {
        return;
    }
    if (!button->is_confirm) {
        // Only the state is emptied here; `show_staff_dialog` sees it on its next run and removes
        // the widgets.
        dialog->open.reset();
        return;
    }
    confirm_dialog_with(dialog, reason_text(fields), net);
}

ui::Node length_button_node() {
    ui::Node node;
    node.padding = ui::UiRect::axes(ui::px(9), ui::px(3));
    node.border = ui::UiRect::all(ui::px(1));
    return node;
}

ui::Node reason_box_node() {
    ui::Node node;
    node.height = ui::px(28);
    node.padding = ui::UiRect::axes(ui::px(8), ui::px(4));
    node.border = ui::UiRect::all(ui::px(1));
    // Keeps a reason longer than the box from being drawn over the rest of the panel.
    node.overflow = ui::Overflow::clip();
    node.align_items = ui::AlignItems::Center;
    return node;
}

/// Queues the dialog's widgets: the shaded full-window root, the panel with the title, the
/// description, the length buttons, the reason box and the button row.
void spawn_dialog(Commands& cmds, const OpenStaffDialog& open) {
    // The root fills the window and only centres the panel. Its `DialogRoot` is what
    // `show_staff_dialog` and `close_staff_dialog` look for, so the widgets have to hang below it
    // to be removed with the dialog.
    ui::Node root_node = full_size_node();
    root_node.justify_content = ui::JustifyContent::Center;
    root_node.align_items = ui::AlignItems::Center;
    // NOTE: the root takes the focus on a press anywhere in the dialog outside the field, so
    // the keys typed next reach `keep_reason_focus`.
    const Entity root = cmds.spawn(root_node, DialogRoot{},
                                   ui::BackgroundColor{staff_dialog_look::shade},
                                   ui::GlobalZIndex{staff_dialog_look::z}, ui::TabIndex{-1},
                                   Name{"staff dialog"})
                            .observe(stop_click)
                            .observe(keep_reason_focus)
                            .id();
    ui::Node panel_node;
    panel_node.width = ui::px(340);
    panel_node.padding = ui::UiRect::all(ui::px(14));
    panel_node.flex_direction = ui::FlexDirection::Column;
    panel_node.row_gap = ui::px(8);
    const Entity panel =
        cmds.spawn(panel_node, ui::BackgroundColor{panel_art::fill}, Backdrop{22.0f},
                   Appear::scale(0.97f, 0.12f, 0.08f), Name{"staff dialog panel"})
            .set_parent(root)
            .id();
    spawn_label(cmds, panel, std::string(dialog_label(open.kind)) + " " + open.player, 16.0f,
                staff_dialog_look::gold);
    cmds.spawn(ui::Text{std::string(dialog_description(open.kind))},
               ui::TextFont{{}, 12.0f, ui::FontWeight::Normal},
               ui::TextColor{staff_dialog_look::muted}, ui::Pickable::ignore())
        .set_parent(panel);

    ui::Node row_node;
    row_node.flex_direction = ui::FlexDirection::Row;
    row_node.column_gap = ui::px(6);
    const Entity lengths = cmds.spawn(row_node, Name{"staff lengths"}).set_parent(panel).id();
    const std::span<const LengthOption> options = lengths_of(open.kind);
    // The index stored in `LengthChoice` is the position in the table. `confirm_staff_dialog`
    // later uses it to look up the seconds, so both have to use the same table for a kind.
    for (std::size_t index = 0; index < options.size(); ++index) {
        const Entity button =
            cmds.spawn(length_button_node(), ui::BackgroundColor{staff_dialog_look::unchosen},
                       ui::BorderColor::all(staff_dialog_look::border),
                       LengthChoice{static_cast<std::uint64_t>(index)},
                       Name{std::string(options[index].label)})
                .set_parent(lengths)
                .observe(choose_length)
                .id();
        spawn_label(cmds, button, options[index].label, 13.0f, ui::white);
    }

    const Entity box = cmds.spawn(reason_box_node(), ui::BackgroundColor{staff_dialog_look::field},
                                  ui::BorderColor::all(staff_dialog_look::field_border),
                                  Name{"staff reason box"})
                           .set_parent(panel)
                           .id();
    ui::Node hint_node;
    // Taken out of the row's layout, so the hint lies over the field without taking room from it.
    // The 8 pixels match the box's left padding, which lines the hint up with the typed text, and
    // presses pass through it to the field.
    hint_node.position_type = ui::PositionType::Absolute;
    hint_node.left = ui::px(8);
    cmds.spawn(hint_node, ui::Text{"Reason (they read it)"},
               ui::TextFont{{}, 14.0f, ui::FontWeight::Normal},
               ui::TextColor{staff_dialog_look::muted}, ui::Pickable::ignore(),
               transform::Visibility{}, ReasonHint{})
        .set_parent(box);
    ui::Node field_node;
    field_node.flex_grow = 1.0f;
    ui::TextInput field;
    field.max_chars = reason_limit;
    // `AutoFocus` lets the player type at once. `ReasonField` is the marker by which the reason is
    // read and the focus is brought back.
    cmds.spawn(field_node, std::move(field), ui::TextFont{{}, 14.0f, ui::FontWeight::Normal},
               ui::TextColor{ui::white}, ui::TabIndex{0}, ui::AutoFocus{}, ReasonField{},
               Name{"staff reason"})
        .set_parent(box);

    ui::Node buttons_node;
    buttons_node.flex_direction = ui::FlexDirection::Row;
    buttons_node.justify_content = ui::JustifyContent::End;
    buttons_node.column_gap = ui::px(8);
    const Entity buttons =
        cmds.spawn(buttons_node, Name{"staff buttons"}).set_parent(panel).id();
    spawn_dialog_button(cmds, buttons, dialog_label(open.kind), true);
    spawn_dialog_button(cmds, buttons, "Cancel", false);
}

void spawn_dialog_button(Commands& cmds, Entity row, std::string_view label, bool is_confirm) {
    ui::Node node;
    node.padding = ui::UiRect::axes(ui::px(16), ui::px(5));
    node.border = ui::UiRect::all(ui::px(1));
    node.justify_content = ui::JustifyContent::Center;
    const Entity button =
        cmds.spawn(node, UiButton{}, ui::BackgroundColor{staff_dialog_look::unchosen},
                   ui::BorderColor::all(staff_dialog_look::border), DialogButton{is_confirm},
                   Name{std::string(label)})
            .set_parent(row)
            .observe(press_dialog_button)
            .id();
    EntityCommands text = spawn_label(cmds, button, label, 14.0f, staff_dialog_look::gold);
    // This marker is what lets `update_staff_dialog` grey the label and disable its button;
    // "Cancel" goes without it.
    if (is_confirm) {
        text.insert(ConfirmLabel{});
    }
}

std::string reason_text(ReasonFields& fields) {
    // Returns from the first field found. With no field, for example when Enter comes before the
    // widgets of a newly opened dialog exist, the text is empty, which counts as a blank reason
    // and keeps the dialog open.
    for (const ui::TextInput& field : fields) {
        return field.value;
    }
    return {};
}

/// Confirms without marking the dialog or the network changed when a blank reason keeps the
/// dialog open.
void confirm_dialog_with(ResMut<StaffDialog>& dialog, std::string_view reason,
                         NonSendMut<online::NetState>& net) {
    // `confirm_staff_dialog` makes this check too, but by then the dereferences below have already
    // marked both resources changed.
    if (trim_white_space(reason).empty()) {
        return;
    }
    confirm_staff_dialog(*dialog, reason, *net);
}

bool is_escape_pressed(const input::InputState& input) noexcept {
    return input.keys.just_pressed(input::KeyCode::Escape);
}

bool is_enter_pressed(const input::InputState& input) noexcept {
    return input.keys.just_pressed(input::KeyCode::Enter) ||
           input.keys.just_pressed(input::KeyCode::NumpadEnter);
}

}  // namespace

}  // namespace vornhall::play
