#pragma once
// Inspecting another player's hero: the inspect key (or the unit menu's "Inspect") asks the
// game server for the target's hero, the answer is resolved against the content pack and kept
// in `Inspecting::shown`, and the inspect window, a centred panel over the world, shows it as
// a build card (name, title, ratings, spec, talents, spells and action bar) with "Import
// Build", "Link in Chat" and "Close". While the window shows an inspected hero the server is
// asked again, quietly, every two seconds; the window is rebuilt only when the answer
// differs. The same window shows a build opened from a chat link (`BuildSubject` `Linked`).
// `Inspecting` also holds the unit menu's state, which the inspect window's closing obeys.
//
// Sections: Plugin -- Components -- Operations -- Systems (the state: `shared/inspecting.hpp`)

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_state.hpp"

#include "client/online/net_plugin.hpp"
#include "client/play/moderation/moderation.hpp"
#include "client/play/shared/build_links.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/frame_subject.hpp"
#include "client/play/shared/inspecting.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/settings/settings.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/toolkit/ui.hpp"
#include "content/ids.hpp"
#include "content/talents/hero_build.hpp"
#include "content/visuals/visuals.hpp"
#include "protocol/client_messages.hpp"

namespace vornhall::toolkit {
namespace menu {
struct MenuState;
}  // namespace menu
}  // namespace vornhall::toolkit

namespace vornhall::play {

namespace scoreboard {
struct ClassColors;
}  // namespace scoreboard

// --- Plugin ---

/// Adds `Inspecting`, `ImportBuild` and `LinkToChat` (each unless present), the inspect key in
/// `PlaySet::Input`, the answers and the refresh between `Session` and `Present` while in the
/// world, the window in `Present`, the reset on leaving the world, and the inspected hero's
/// part of the tooltips.
struct InspectPlugin {
    void build(ecs::App& app) const;
};

// --- Components ---

/// The inspect window's root (marker); at most one exists.
struct InspectWindow {};

// --- Operations ---

/// Seconds between the quiet refreshes of a shown hero.
inline constexpr float refresh_every = 2.0f;

/// The shown record without its resolved build: what the window compares.
[[nodiscard]] std::optional<ShownBuild> shown_record(const Inspecting& inspecting);

/// Whether two records show the same thing: the same subject (for a live hero its unit, name,
/// title text and colour and the four ratings; for a link who linked it), class, build and bar
/// in order. The resolved builds are not compared.
[[nodiscard]] bool same_inspect_subject(const ShownBuild& a, const ShownBuild& b);

/// The card's "Close" (one-shot system): `close_top_inspect_layer`.
void close_top_layer(ecs::ResMut<Inspecting> inspecting);

/// The window's close button (one-shot system): `close_inspect_window`.
void close_window(ecs::ResMut<Inspecting> inspecting);

/// "Import Build" (one-shot system): the shown hero into `ImportBuild` (none when nothing is
/// shown).
void import_shown_build(ecs::Res<Inspecting> inspecting, ecs::ResMut<ImportBuild> target);

/// "Link in Chat" (one-shot system): the shown hero into `LinkToChat` (none when nothing is
/// shown).
void link_shown_build(ecs::Res<Inspecting> inspecting, ecs::ResMut<LinkToChat> target);

/// The shown record for an answer, or why it doesn't resolve: its class must be in the pack,
/// its bar's spells too, and its build (when it has one) must be of its class and apply.
[[nodiscard]] std::optional<std::shared_ptr<const content::ResolvedBuild>> resolve_inspected(
    const content::Pack& pack, const protocol::Inspected& answer);

// --- Systems ---

/// The inspect key (unless a menu holds the keyboard): without a target "You have no target";
/// on a target that the window doesn't show, a request (with a session); on the shown hero,
/// `close_top_inspect_layer`.
void inspect_on_key(ecs::Res<input::InputState> input, ecs::Res<Wheel> wheel,
                    ecs::Res<Settings> settings, ecs::OptRes<toolkit::menu::MenuState> menu,
                    ecs::Res<Target> target, ecs::NonSendMut<online::NetState> net,
                    ecs::ResMut<Inspecting> inspecting, ecs::ResMut<CastFeedback> feedback);

/// Applies the answers and refusals for the pending unit (others are ignored): an answer that
/// resolves replaces `shown` (its title from the match roster), one that doesn't is logged and
/// changes nothing shown; a refusal shows its text unless quiet and closes the window on that
/// hero.
void receive_inspections(ecs::MessageReader<online::ServerEvent> events, ecs::Res<Content> content,
                         ecs::NonSend<online::NetState> net, ecs::ResMut<Inspecting> inspecting,
                         ecs::ResMut<CastFeedback> feedback);

/// While an inspected hero is shown: closes the window once the hero has left the match roster
/// (or is no hero there) and, every 2 s of frame time with nothing pending, asks again quietly.
void refresh_inspection(ecs::Res<ecs::Time> time, ecs::NonSendMut<online::NetState> net,
                        ecs::ResMut<Inspecting> inspecting, ecs::Local<float> timer);

/// Keeps the inspect window in step with `shown`: rebuilt when the record differs from the one
/// it was built from, or while one of its images is still on its way.
struct WindowMemory {
    std::optional<ShownBuild> built;
    bool is_loading = false;
};

/// What the window is drawn with: icons, their sources and the class colours.
struct InspectArt : ecs::ParamGroup {
    ecs::OptResMut<Icons> icons;
    ecs::OptRes<IconSource> source;
    ecs::OptRes<content::visuals::Visuals> visuals;
    ecs::OptRes<scoreboard::ClassColors> colours;
};

void show_inspect_window(ecs::Res<Inspecting> inspecting, ecs::Res<Content> content, InspectArt art,
                         ecs::Query<ecs::Entity, ecs::With<InspectWindow>> windows,
                         ecs::Local<WindowMemory> memory, ecs::Commands cmds);

/// Puts back the default `Inspecting` (on leaving the world).
void reset_inspecting(ecs::Commands cmds);

}  // namespace vornhall::play
