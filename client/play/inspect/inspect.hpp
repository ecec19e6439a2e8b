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
// Sections: Plugin -- State -- Components -- Operations -- Systems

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
#include "client/play/chat/build_links.hpp"
#include "client/play/chat/moderation.hpp"
#include "client/play/shared/frame_subject.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/shared.hpp"
#include "client/settings/settings.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/toolkit/ui.hpp"
#include "content/ids.hpp"
#include "content/talents/hero_build.hpp"
#include "content/visuals/visuals.hpp"
#include "protocol/client_messages.hpp"

namespace vornhall::play {

namespace menu {
struct MenuState;
}  // namespace menu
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

// --- State ---

/// A player's title as the roster shows it.
struct Title {
    std::string text;
    /// sRGB bytes: red, green, blue.
    std::array<std::uint8_t, 3> colour{};
    bool operator==(const Title&) const = default;
};

/// Four optional ratings: 1v1, 2v2, 3v3, Solo Shuffle.
using BracketRatings = std::array<std::optional<std::uint16_t>, 4>;

namespace build_subject {
/// A hero of the current world inspected through the server.
struct Inspected {
    std::string name;
    std::optional<Title> title;
    BracketRatings ratings{};
    std::uint16_t unit = 0;
    bool operator==(const Inspected&) const = default;
};
/// A build opened from a chat link.
struct Linked {
    /// Who linked it; none for the player's own link.
    std::optional<std::string> by;
    bool operator==(const Linked&) const = default;
};
}  // namespace build_subject

/// Whose build the window shows.
using BuildSubject = std::variant<build_subject::Inspected, build_subject::Linked>;

/// The build the inspect window shows.
struct ShownBuild {
    /// The action bar's spells, as the answer or the link listed them.
    std::vector<content::SpellId> loadout;
    BuildSubject subject;
    /// None for a hero without a build.
    std::optional<protocol::HeroBuild> build;
    content::ClassId class_id = 0;
    /// The build resolved against the current pack; shared by every copy, never compared.
    std::shared_ptr<const content::ResolvedBuild> resolved;
};

/// Which friend entry the unit menu offers.
namespace friendship {
/// "Add Friend" for this unit.
struct NotFriend {
    std::uint16_t unit = 0;
    bool operator==(const NotFriend&) const = default;
};
/// "Remove Friend" for this friend id.
struct Befriended {
    std::uint64_t friend_id = 0;
    bool operator==(const Befriended&) const = default;
};
/// No friend entry.
struct Unrelated {
    bool operator==(const Unrelated&) const = default;
};
}  // namespace friendship
using Friendship =
    std::variant<friendship::NotFriend, friendship::Befriended, friendship::Unrelated>;

/// The open unit menu.
struct UnitMenu {
    /// The player's name, the menu's title.
    std::string name;
    Friendship friendship = friendship::Unrelated{};
    /// The "Moderation" section's rows, in order; empty for players without a staff rank.
    std::vector<StaffAction> staff_actions;
    /// The panel's top-left corner in interface units.
    std::array<float, 2> position{};
    /// The unit it was opened on; none from the friends list.
    std::optional<std::uint16_t> unit;
    bool can_invite = false;
    bool can_duel = false;
    bool operator==(const UnitMenu&) const = default;
};

/// A friend removal waiting for the player's confirmation.
struct Unfriend {
    std::uint64_t friend_id = 0;
    std::string name;
    bool operator==(const Unfriend&) const = default;
};

/// The inspect window's and the unit menu's state (resource; back to its default whenever the
/// world is left).
struct Inspecting {
    /// A friend row asked for the unit menu (a friend id).
    std::optional<std::uint64_t> friend_request;
    /// A unit frame asked for the unit menu (the frame's subject).
    std::optional<FrameSubject> frame_request;
    /// The open unit menu.
    std::optional<UnitMenu> menu;
    std::optional<Unfriend> unfriend;
    /// The build the window shows; none: no window.
    std::optional<ShownBuild> shown;
    /// The unit whose answer is awaited; set only together with a request sent.
    std::optional<std::uint16_t> pending;
    /// The pending request is a refresh: its refusal shows no text.
    bool quiet = false;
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

/// Closes the top inspect layer: the unit menu when it is open, else the window (a pending
/// request is dropped too). True when it closed the menu or a shown build.
bool close_top_inspect_layer(Inspecting& inspecting);

/// Closes the unit menu, drops the pending request and closes the window, all at once.
void close_inspect_window(Inspecting& inspecting);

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
                    ecs::Res<Settings> settings, ecs::OptRes<menu::MenuState> menu,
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
void show_inspect_window(ecs::Res<Inspecting> inspecting, ecs::Res<Content> content,
                         ecs::OptResMut<Icons> icons, ecs::OptRes<IconSource> source,
                         ecs::OptRes<content::visuals::Visuals> visuals,
                         ecs::OptRes<scoreboard::ClassColors> colours,
                         ecs::Query<ecs::Entity, ecs::With<InspectWindow>> windows,
                         ecs::Local<WindowMemory> memory, ecs::Commands cmds);

/// Puts back the default `Inspecting` (on leaving the world).
void reset_inspecting(ecs::Commands cmds);

}  // namespace vornhall::play
