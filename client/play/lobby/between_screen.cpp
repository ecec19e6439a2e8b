/*
 * Builds the lobby state's waiting screen on entry and then redraws it from the connection's
 * state. `open_between_screen` spawns the widgets with marker components and stamps the root with
 * its opening time. `update_between_screen` gathers the facts, lets `between_shown` and
 * `describe_between_line` decide what they mean, and applies the result to the widgets found by
 * marker. Button clicks queue their actions as cached one-shot systems, `reconnect` among them.
 * The camera and the root carry `DespawnOnExit`, which ties them to the state.
 */
#include "client/play/lobby/between_screen.hpp"

#include <optional>
#include <string_view>
#include <variant>

#include "engine/render/camera.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/style.hpp"

#include "client/base/states.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/login_line.hpp"
#include "client/play/menu/menu.hpp"
#include "client/play/shared/account_actions.hpp"
#include "client/play/shared/clock.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/screen_halves.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

/// The screen's clear colour, sRGB (0.05, 0.06, 0.08), as the camera's linear colour.
constexpr ui::Color clear_srgb = ui::srgba(0.05f, 0.06f, 0.08f, 1.0f);

// Declared ahead because the systems call these helpers before their definitions at the end. Both
// unnamed namespace blocks are the same namespace within this source, so the signatures must stay
// alike.
Entity spawn_half(Commands& cmds, Entity root, bool is_upper);
template <class Marker, class Action>
void spawn_screen_button(Commands& cmds, Entity row, std::string_view label, Action action);
void set_display(Query<ui::Node&>& nodes, Entity entity, bool is_shown);

}  // namespace

// --- Rules ---

BetweenShown between_shown(const BetweenFacts& facts) {
    // A failure turns on Reconnect, Settings and Sign Out at once, with no wait.
    const bool is_lingering = facts.is_failed || facts.is_lingering;
    BetweenShown shown;
    shown.reconnect = facts.is_failed;
    shown.line_controls = facts.is_in_line && !facts.is_failed;
    // Settings gives way to the line controls: after 5 s in the login line, Leave Line and Sign
    // Out show but Settings does not.
    shown.settings = !shown.line_controls && is_lingering;
    shown.sign_out = is_lingering;
    return shown;
}

std::string describe_between_line(const online::NetState& net, const NotLetIn& not_let_in,
                                  const Joining& joining, const InLine& in_line,
                                  const base::LaunchOptions* options, bool is_signed_in,
                                  net::Clock::time_point now) {
    // The order of these checks is the rule. Connection trouble comes first, so no later progress
    // text can hide it.
    if (const std::optional<std::string_view> lost = online::lost_connection_text(net.status)) {
        return std::string(*lost);
    }
    if (std::holds_alternative<online::status::Idle>(net.status)) {
        return "Not connected";
    }
    if (std::holds_alternative<online::status::Replaying>(net.status)) {
        return "Loading the replay\u2026";
    }
    // A refusal outranks the progress texts below, so it stays readable while the connection goes
    // on; it shows until `text` is cleared.
    if (not_let_in.text) {
        return *not_let_in.text;
    }
    if (options != nullptr && options->autoplay && joining.kind) {
        return "Joining a match\u2026";
    }
    const session::GameSession* live = online::live_session(net);
    // A welcomed session is past the login line. If its world is known, the world itself tells
    // town from arena; before that, being signed in decides the wording.
    if (live != nullptr && live->welcome) {
        if (live->match.world) {
            return live->match.world->town ? "Entering the town\u2026"
                                           : "Preparing the arena\u2026";
        }
        return is_signed_in ? "Entering the town\u2026" : "Entering the world\u2026";
    }
    // Covers no live session as well as one whose place in line has not arrived. The last return
    // dereferences `place`, so this check has to come before it.
    if (live == nullptr || !live->login_line || !in_line.place) {
        return "Connecting\u2026";
    }
    return describe_login_line(in_line.place->line, in_line.place->at, now);
}

// --- Systems ---

void open_between_screen(ResMut<Joining> joining, ResMut<NotLetIn> not_let_in,
                         NonSend<online::NetState> net, OptRes<account::Session> session,
                         Commands cmds) {
    // Left over from an earlier attempt, a refusal would outrank the new attempt's progress texts,
    // and a join kind would make an autoplay launch claim that it is joining a match.
    joining->kind.reset();
    not_let_in->text.reset();

    render::Camera camera;
    camera.kind = render::CameraKind::Ui2d;
    camera.clear = render::ClearKind::Custom;
    camera.clear_color = ui::to_linear(clear_srgb);
    // The camera is not a child of the screen's root, so it needs its own `DespawnOnExit`.
    cmds.spawn(camera, Name{"between camera"}, DespawnOnExit<AppState>{AppState::Lobby});

    ui::Node root_node;
    root_node.width = ui::percent(100);
    root_node.height = ui::percent(100);
    root_node.flex_direction = ui::FlexDirection::Column;
    root_node.align_items = ui::AlignItems::Center;
    const Entity root =
        cmds.spawn(root_node, BetweenScreen{clock_now(net.get())}, Name{"between screen"},
                   ui::Pickable::ignore(), DespawnOnExit<AppState>{AppState::Lobby})
            .id();
    // The column lays its children out in the order they are added: upper half, line, lower half.
    // Spawning the line before or after both halves would move it out of the middle.
    spawn_half(cmds, root, true);
    // The text starts empty and is filled in by `update_between_screen`.
    cmds.spawn(ui::Text{}, ui::TextFont{{}, 17.0f, ui::FontWeight::Normal},
               ui::TextColor{ui::srgba(0.92f, 0.92f, 0.92f, 1.0f)},
               ui::TextLayout{ui::Justify::Center, ui::LineBreak::WordBoundary}, interface_shadow(),
               ui::Pickable::ignore(), BetweenLine{})
        .set_parent(root);
    const Entity lower = spawn_half(cmds, root, false);

    // Starts hidden, so the note does not flash up before the first update has decided whether the
    // player is in line.
    ui::Node note_node;
    note_node.display = ui::Display::None;
    spawn_label(cmds, lower, "Supporters skip the line and come straight in.", 13.0f,
                ui::srgba(0.58f, 0.59f, 0.62f, 1.0f))
        .insert(note_node, SupporterNote{});

    ui::Node row_node;
    row_node.column_gap = ui::px(12);
    const Entity row = cmds.spawn(row_node).set_parent(lower).id();
    // The click only queues the action, which then runs as a system with its own parameters. That
    // is how `reconnect` gets the network state without the observer asking for it.
    spawn_screen_button<ReconnectButton>(
        cmds, row, "Reconnect",
        [](Trigger<Clicked>, Commands queue) { queue.run_system_cached(reconnect); });
    spawn_screen_button<LeaveLineButton>(
        cmds, row, "Leave Line",
        [](Trigger<Clicked>, Commands queue) { queue.run_system_cached(login_line::leave_line); });
    ui::Node discord_node;
    discord_node.display = ui::Display::None;
    discord_node.padding = ui::UiRect::axes(ui::px(16), ui::px(5));
    discord_node.justify_content = ui::JustifyContent::Center;
    discord_node.align_items = ui::AlignItems::Center;
    // Unlike the other buttons, the marker goes on the button itself, so the update hides this
    // entity directly, together with the supporter note, without a step to the parent.
    const Entity discord = spawn_dark_button(cmds, row, discord_node, lobby_look::bronze)
                               .insert(DiscordButton{})
                               .observe(press_discord)
                               .id();
    spawn_label(cmds, discord, "Join our Discord", 14.0f, lobby_look::gold);
    spawn_screen_button<BetweenSettingsButton>(
        cmds, row, "Settings",
        [](Trigger<Clicked>, Commands queue) { queue.run_system_cached(menu::open_settings); });
    // Decided once, on entry; later updates show or hide this button but never create it.
    if (session) {
        spawn_screen_button<BetweenSignOutButton>(
            cmds, row, "Sign Out",
            [](Trigger<Clicked>, Commands queue) { queue.run_system_cached(sign_out); });
    }
}

void update_between_screen(NonSend<online::NetState> net, BetweenStates steps,
                           BetweenWidgets widgets) {
    const online::NetState& state = net.get();
    // One reading of the clock serves both the status line and the linger check, so they agree
    // within a frame.
    const net::Clock::time_point now = clock_now(state);
    const std::string line = describe_between_line(
        state, steps.not_let_in.get(), steps.joining.get(), steps.in_line.get(),
        as_pointer(steps.options), static_cast<bool>(steps.session), now);
    for (Mut<ui::Text> text : widgets.lines) {
        if (text.get().value != line) {
            text->value = line;
        }
    }

    BetweenFacts facts;
    // Idle counts as failed: there is no connection to wait for, so Reconnect has to be offered.
    facts.is_failed = std::holds_alternative<online::status::Failed>(state.status) ||
                      std::holds_alternative<online::status::Idle>(state.status);
    const session::GameSession* live = online::live_session(state);
    facts.is_in_line =
        live != nullptr && !live->welcome && live->login_line && steps.in_line.get().place;
    // Skipped after a failure, since `between_shown` treats that as lingering anyway. With no
    // screen spawned the flag stays false; otherwise 1.9 s leaves it false and 2.0 s sets it.
    if (!facts.is_failed) {
        for (const BetweenScreen& screen : widgets.screens) {
            const std::chrono::duration<double> open_for = now - screen.opened_at;
            facts.is_lingering = facts.is_lingering || static_cast<float>(open_for.count()) >=
                                                           static_cast<float>(linger_time.count());
        }
    }
    const BetweenShown shown = between_shown(facts);
    for (auto [parent, is_reconnect, is_leave_line, is_settings] : widgets.labels) {
        // The query's filter admits only labels with one of the four button markers, so a label
        // with none of the three flags is Sign Out's. A fifth marker added to the filter would
        // need its own flag here.
        const bool is_shown = is_reconnect    ? shown.reconnect
                              : is_leave_line ? shown.line_controls
                              : is_settings   ? shown.settings
                                              : shown.sign_out;
        // Acts on the label's parent, the button: hiding the label alone would leave an empty
        // button in the row.
        set_display(widgets.nodes, parent.entity, is_shown);
    }
    for (const Entity part : widgets.line_parts) {
        set_display(widgets.nodes, part, shown.line_controls);
    }
}

// --- Actions ---

void reconnect(NonSendMut<online::NetState> net, Res<base::LaunchOptions> options,
               Res<online::NetContent> content, OptRes<account::Session> session) {
    const online::ConnectionStatus& status = net.get().status;
    // In any other state a press does nothing, so a connection under way or a live session is not
    // replaced by a new one.
    if (!std::holds_alternative<online::status::Failed>(status) &&
        !std::holds_alternative<online::status::Idle>(status)) {
        return;
    }
    // The session pointer is null for a player who is not signed in.
    online::start_game_connection(*net, options.get(), content.get(), as_pointer(session));
}

namespace {

/// An empty half of the screen that grows to balance the other, so the line sits in the
/// middle; the upper packs its children at its bottom, the lower at its top.
Entity spawn_half(Commands& cmds, Entity root, bool is_upper) {
    return cmds.spawn(screen_half_node(is_upper), ui::Pickable::ignore()).set_parent(root).id();
}

/// A carved text button, hidden until the screen's first update decides, whose label carries
/// `Marker` and whose click runs `action`.
template <class Marker, class Action>
void spawn_screen_button(Commands& cmds, Entity row, std::string_view label, Action action) {
    const LabelledButton made = spawn_carved_button(cmds, row, label, 14.0f, ui::Display::None);
    // The click handler belongs on the button and the marker on its label; `update_between_screen`
    // relies on this split when it goes from label to parent.
    cmds.entity(made.button).observe(std::move(action));
    cmds.entity(made.label).insert(Marker{});
}

void set_display(Query<ui::Node&>& nodes, Entity entity, bool is_shown) {
    const ui::Display display = is_shown ? ui::Display::Flex : ui::Display::None;
    // An entity without a node is ignored, and an unchanged display is not written again.
    if (Maybe<Mut<ui::Node>> node = nodes.get(entity); node && node->get().display != display) {
        (*node)->display = display;
    }
}

}  // namespace

}  // namespace vornhall::play
