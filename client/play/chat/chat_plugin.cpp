#include <optional>
#include <string>

#include "engine/core/unicode.hpp"

#include "client/base/config_files.hpp"
#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/play/shared/build_links.hpp"
#include "client/play/chat/chat.hpp"
#include "client/play/chat/chat_internal.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/shared/floating_labels.hpp"

namespace vornhall::play {

using namespace ecs;

void ChatPlugin::build(App& app) const {
    // NOTE: each owner of a floating label brings their settling; the first one adds it.
    if (!app.is_plugin_added<FloatingLabelsPlugin>()) {
        app.add_plugins(FloatingLabelsPlugin{});
    }
    World& world = app.world();
    app.init_resource<ChatLog>()
        .init_resource<PinnedGm>()
        .init_resource<Typing>()
        .init_resource<LastWhisper>()
        .init_resource<ChatMode>()
        .init_resource<ChatTab>();
    // NOTE: the build sheet writes `LinkToChat`; the input line takes it.
    app.init_resource<LinkToChat>().init_resource<PendingLinks>();
    app.init_resource<ChatScroll>()
        .init_resource<ChatLinesRoom>()
        .init_resource<ChatHover>()
        .init_resource<KeptDraft>()
        .init_resource<SentLines>();
    // NOTE: a value already in the world is kept, and its file is then not read.
    if (!world.has_resource<Timestamps>()) {
        app.insert_resource(
            Timestamps{timestamps_from_text(base::read_config_file(timestamps_file))});
    }
    if (!world.has_resource<Ignored>()) {
        app.insert_resource(load_ignore_list());
    }
    // NOTE: the player menu takes `ChatMenu` and fills `ChatDraft`; the chat hands them over.
    app.init_resource<ChatMenu>().init_resource<ChatDraft>();
    app.init_resource<Bubbles>()
        .add_systems(OnExit{InWorld{}}, clear_bubbles)
        .add_message<NpcSays>()
        .add_message<ShowLine>()
        .add_systems(OnEnter{InWorld{}}, spawn_chat_window)
        .add_systems(OnExit{InWorld{}}, reset_chat_state);

    // NOTE: the Lobby test comes first; in the lobby it decides alone.
    app.configure_sets(
           Update,
           sets(ChatSet::Lines).run_if(in_state(AppState::Lobby) || state_exists<InWorld>()))
        .configure_sets(Update, sets(ChatSet::Window)
                                    .after(ChatSet::Lines)
                                    .after(PlaySet::Input)
                                    .run_if(state_exists<InWorld>()))
        .configure_sets(Update, sets(ChatSet::Bubbles)
                                    .after(PlaySet::Present)
                                    .after(CameraPlaced{})
                                    .run_if(state_exists<InWorld>()));
    app.add_systems(Update, system(take_chat_lines).in_set(ChatSet::Lines))
        .add_systems(Update,
                     chain(track_chat_hover, run_chat_input, keep_chat_below, keep_chat_off_bars,
                           measure_chat_lines, scroll_chat, show_chat_lines, fade_chat_lines,
                           show_jump_to_newest, show_gm_pin, color_tab_buttons)
                         .in_set(ChatSet::Window))
        .add_systems(Update, chain(bubble_npc_says, place_bubbles).in_set(ChatSet::Bubbles));
}

bool timestamps_from_text(std::optional<std::string_view> text) {
    return text && trim_white_space(*text) == "on";
}

}  // namespace vornhall::play
