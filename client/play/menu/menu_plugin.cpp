// `MenuPlugin`: the menu's resources and their resets, the menu windows of the lobby and the
// world, the lobby's Escape, the twice-placed menu systems, the one-shot systems other screens
// run, and the tooltips' key texts.

#include <memory>

#include "engine/input/keyboard.hpp"

#include "client/account/session.hpp"
#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/menu/menu.hpp"
#include "client/play/menu/menu_keys.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/tip_sources.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/window.hpp"

namespace vornhall::play::menu {

using namespace vornhall::ecs;

namespace {

/// The bindings the tooltips' key texts are read from, shared with `SettingsKeyTexts`
/// (resource).
struct KeyTexts {
    std::shared_ptr<KeyBindings> keys = std::make_shared<KeyBindings>();
};

void reset_menu_state(ResMut<toolkit::menu::MenuState> state);
void reset_pressed(ResMut<Pressed> pressed);
void reset_sliding(ResMut<Sliding> sliding);
void reset_quick_bind_note(ResMut<QuickBindNote> note);
void reset_world_dialog(ResMut<WorldDialog> dialog);
void reset_sheet_panel(ResMut<SheetPanel> sheet);
void spawn_world_menu(Res<State<AppState>> app_state, OptRes<account::Session> session,
                      Commands cmds);
void spawn_lobby_menu(Commands cmds);
void reset_menu_after_lobby(ResMut<toolkit::menu::MenuState> state, ResMut<Pressed> pressed,
                            ResMut<Sliding> sliding);
void toggle_menu_on_escape(Res<input::InputState> input, ResMut<toolkit::menu::MenuState> state);
void refresh_key_texts(Res<Settings> settings, Res<KeyTexts> texts);

/// The key settings' part of the tooltip sources: the player's binding of an action, as
/// of the last refresh.
class SettingsKeyTexts final : public KeyTextTipPart {
public:
    explicit SettingsKeyTexts(std::shared_ptr<const KeyBindings> keys) : keys_(std::move(keys)) {}
    [[nodiscard]] std::string binding_text(const tip::BoundAction& action) const override;

private:
    std::shared_ptr<const KeyBindings> keys_;
};

void add_key_texts(App& app);

}  // namespace

void MenuPlugin::build(App& app) const {
    app.init_resource<toolkit::menu::MenuState>()
        .add_systems(OnExit{InWorld{}}, reset_menu_state)
        .init_resource<Pressed>()
        .add_systems(OnExit{InWorld{}}, reset_pressed)
        .init_resource<Sliding>()
        .add_systems(OnExit{InWorld{}}, reset_sliding)
        .init_resource<QuickBindNote>()
        .add_systems(OnExit{InWorld{}}, reset_quick_bind_note)
        .init_resource<WorldDialog>()
        .add_systems(OnExit{InWorld{}}, reset_world_dialog)
        .init_resource<SheetPanel>()
        .add_systems(OnExit{InWorld{}}, reset_sheet_panel)
        .init_resource<MenuClock>()
        .add_systems(OnEnter{InWorld{}},
                     systems(spawn_world_menu, spawn_layout_bar, spawn_quick_bind_bar))
        .add_systems(OnEnter{AppState::Lobby}, spawn_lobby_menu)
        .add_systems(OnExit{AppState::Lobby}, reset_menu_after_lobby);
    // NOTE: the Present phase and the lobby condition never hold in the same frame, so each of
    // the systems added twice runs at most once a frame, each instance with its own change
    // ticks.
    // NOTE: Escape in the world comes after the window keys, so a topmost dismissable window
    // takes the press first.
    app.add_systems(Update, chain(bind_captured_action, quick_bind_hovered, handle_world_escape)
                                .in_set(PlaySet::Input)
                                .in_set(MenuSet::Escape)
                                .after(WindowSet::Keys))
        .add_systems(Update, systems(apply_pressed_actions, drag_sliders, refresh_menu_widgets)
                                 .in_set(PlaySet::Present))
        .add_systems(Update, system(show_button_labels).in_set(PlaySet::Present))
        .add_systems(Update, system(toggle_menu_on_escape)
                                 .in_set(MenuSet::Escape)
                                 .run_if(in_state(AppState::Lobby)))
        .add_systems(Update, systems(bind_captured_action, apply_pressed_actions, drag_sliders,
                                     refresh_menu_widgets)
                                 .run_if(in_state(AppState::Lobby)))
        .add_systems(Update, system(show_button_labels).run_if(in_state(AppState::Lobby)));
    add_key_texts(app);
}

void toggle_menu(ResMut<toolkit::menu::MenuState> state) {
    state->capturing.reset();
    state->open = !state.get().open;
}

void open_settings(ResMut<toolkit::menu::MenuState> state) { state->open = true; }

namespace {

void reset_menu_state(ResMut<toolkit::menu::MenuState> state) {
    state.set_if_neq(toolkit::menu::MenuState{});
}

void reset_pressed(ResMut<Pressed> pressed) { pressed.set_if_neq(Pressed{}); }

void reset_sliding(ResMut<Sliding> sliding) { sliding.set_if_neq(Sliding{}); }

void reset_quick_bind_note(ResMut<QuickBindNote> note) { note.set_if_neq(QuickBindNote{}); }

void reset_world_dialog(ResMut<WorldDialog> dialog) { dialog.set_if_neq(WorldDialog{}); }

void reset_sheet_panel(ResMut<SheetPanel> sheet) { sheet.set_if_neq(SheetPanel{}); }

void spawn_world_menu(Res<State<AppState>> app_state, OptRes<account::Session> session,
                      Commands cmds) {
    const bool in_town = app_state->get() == AppState::Town;
    const bool guest = session && !session->account.email.has_value();
    spawn_menu_in(cmds, MenuPlace{in_town}, guest);
}

void spawn_lobby_menu(Commands cmds) { spawn_menu_in(cmds, std::nullopt, false); }

void reset_menu_after_lobby(ResMut<toolkit::menu::MenuState> state, ResMut<Pressed> pressed,
                            ResMut<Sliding> sliding) {
    reset_menu_state(std::move(state));
    reset_pressed(std::move(pressed));
    reset_sliding(std::move(sliding));
}

void toggle_menu_on_escape(Res<input::InputState> input, ResMut<toolkit::menu::MenuState> state) {
    if (!input->keys.just_pressed(input::KeyCode::Escape)) {
        return;
    }
    // NOTE: the chat or a staff dialog takes the key while it holds the keyboard.
    if (state.get().chat_typing || state.get().moderating) {
        return;
    }
    if (state.get().capturing) {
        state->capturing.reset();
        return;
    }
    state->open = !state.get().open;
}

void refresh_key_texts(Res<Settings> settings, Res<KeyTexts> texts) {
    if (*texts->keys != settings->keys) {
        *texts->keys = settings->keys;
    }
}

std::string SettingsKeyTexts::binding_text(const tip::BoundAction& action) const {
    constexpr auto last_kind = static_cast<std::uint16_t>(BoundKind::SocialPanel);
    if (action.action > last_kind) {
        return {};
    }
    const BoundAction bound{static_cast<BoundKind>(action.action), action.slot};
    return describe_binding(action_binding(*keys_, bound));
}

void add_key_texts(App& app) {
    World& world = app.world();
    KeyTexts texts;
    if (const Settings* settings = world.get_resource<Settings>()) {
        *texts.keys = settings->keys;
    }
    const TipParts& parts = world.init_resource<TipParts>();
    parts.slots->key_texts = std::make_shared<const SettingsKeyTexts>(texts.keys);
    if (!world.has_resource<TipContext>()) {
        const Content* content = world.get_resource<Content>();
        world.insert_resource(TipContext{std::make_shared<const PlayTipSources>(
            content != nullptr ? content->pack : nullptr, parts.slots)});
    }
    world.insert_resource(std::move(texts));
    app.add_systems(Update, system(refresh_key_texts).run_if(resource_changed<Settings>()));
}

}  // namespace
}  // namespace vornhall::play::menu
